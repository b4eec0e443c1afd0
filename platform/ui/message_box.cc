// Message boxes as modal dialogs of this layer.

#include "platform/ui/message_box.h"

#include <atomic>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/ui_backend.h"

namespace {

std::atomic<int> g_beeps{0};

struct ButtonSpec {
  int id;
  const char* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

class CMessageBoxDialog final : public CDialog {
 public:
  CMessageBoxDialog(DialogTemplateBuilder& builder, UINT type, CWnd* owner)
      : CDialog(builder.get(), owner), type_(type) {
    set_window_kind(mfd::ui::WindowKind::kMessageBox);
  }

 protected:
  BOOL OnInitDialog() override {
    SetProp("mb_type", static_cast<LPARAM>(type_));
    std::vector<ButtonSpec> buttons = ButtonsOf(type_);
    std::size_t def = (type_ >> 8) & 0xF;
    if (def < buttons.size()) {
      SetDefID(static_cast<UINT>(buttons[def].id));
      if (CWnd* button = GetDlgItem(buttons[def].id)) button->SetFocus();
    }
    return FALSE;
  }
  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override {
    for (const ButtonSpec& b : ButtonsOf(type_)) {
      if (b.id == IDCANCEL) {
        EndDialog(IDCANCEL);
        return;
      }
    }
    if ((type_ & MB_TYPEMASK) == MB_OK) EndDialog(IDOK);
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    int id = LOWORD(wparam);
    if (id == IDYES || id == IDNO || id == IDABORT || id == IDRETRY || id == IDIGNORE) {
      EndDialog(id);
      return TRUE;
    }
    return CDialog::OnCommand(wparam, lparam);
  }

 private:
  UINT type_;
};

}  // namespace

int MessageBox(HWND owner, std::string_view text, const char* caption, UINT type) {
  std::vector<ButtonSpec> buttons = ButtonsOf(type);
  short width = static_cast<short>(std::max<std::size_t>(160, buttons.size() * 56 + 16));
  DialogTemplateBuilder builder(0, caption == nullptr ? "Error" : caption, width, 70,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  builder.Add(kMessageBoxTextId, "Static", std::string(text), 8, 8,
              static_cast<short>(width - 16), 32, WS_VISIBLE | SS_LEFT);
  short x = 8;
  for (const ButtonSpec& b : buttons) {
    builder.Add(b.id, "Button", b.text, x, 48, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    x = static_cast<short>(x + 56);
  }
  CWnd* owner_wnd = owner != nullptr ? CWnd::FromHandle(owner) : nullptr;

  // A task-modal box disables the thread's other top-level windows.
  std::vector<CWnd*> disabled;
  if ((type & MB_TASKMODAL) != 0) {
    for (HWND hwnd : mfd::ui::internal::TopLevelWindowsOfThread(
             mfd::ui::internal::CurrentThreadId())) {
      CWnd* wnd = CWnd::FromHandle(hwnd);
      if (wnd != nullptr && wnd != owner_wnd && wnd->IsWindowEnabled()) {
        wnd->EnableWindow(FALSE);
        disabled.push_back(wnd);
      }
    }
  }
  CMessageBoxDialog box(builder, type, owner_wnd);
  auto result = static_cast<int>(box.DoModal());
  for (CWnd* wnd : disabled) {
    if (wnd->m_hWnd != nullptr) wnd->EnableWindow(TRUE);
  }
  return result < 0 ? 0 : result;
}

int AfxMessageBox(std::string_view text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  std::string caption = app != nullptr ? app->m_pszAppName : std::string();
  CWnd* main = AfxGetMainWnd();
  HWND owner = nullptr;
  if (main != nullptr && CWnd::FromHandle(main->m_hWnd) == main) owner = main->m_hWnd;
  return MessageBox(owner, text, caption.c_str(), type);
}

BOOL MessageBeep(UINT type) {
  ++g_beeps;
  mfd::ui::Backend().Beep(type);
  return TRUE;
}

int BeepCount() { return g_beeps.load(); }
