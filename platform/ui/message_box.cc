// Message boxes as modal dialogs of this layer.

#include "platform/ui/message_box.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/internal/dialog_keys.h"
#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/screen_metrics.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_output.h"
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

// The system icon of a box's type, or 0 for none.
UINT IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

// The layout of a box in dialog units of its font, and in pixels where the
// pictures and the frame are pixels.
constexpr int kMarginDu = 7;        // around the contents
constexpr int kIconGapDu = 7;       // between the icon and the text
constexpr int kButtonWidthDu = 50;  // at least; wider for a long label
constexpr int kButtonHeightDu = 14;
constexpr int kButtonGapDu = 4;
constexpr int kButtonRowGapDu = 11;  // between the text and the buttons
constexpr int kIconPixels = 32;
// Long lines wrap at this many average characters (or the screen's width):
// a line much longer than that is hard to read.
constexpr int kMostCharsPerLine = 70;
// The caption's font is the window manager's, larger than the box's and
// bold, beside the caption's own buttons: the caption's width in the box's
// font grows by a quarter, and this much is kept for the buttons.
constexpr int kCaptionButtonsPixels = 96;

SIZE TextExtent(HDC dc, const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

std::string WithoutMnemonic(std::string label) {
  label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
  return label;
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
    if (UINT icon = IconOf(type_)) {
      if (auto* picture = dynamic_cast<CStatic*>(GetDlgItem(kMessageBoxIconId))) {
        picture->SetIcon(LoadIcon(nullptr, icon));
      }
    }
    LayOut();
    // An undefined default button means the first, as on Windows.
    std::vector<ButtonSpec> buttons = ButtonsOf(type_);
    std::size_t def = (type_ >> 8) & 0xF;
    if (def >= buttons.size()) def = 0;
    SetDefID(static_cast<UINT>(buttons[def].id));
    if (CWnd* button = GetDlgItem(buttons[def].id)) button->SetFocus();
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
  // Sizes the box to its text and caption, as Windows does: the icon at the
  // upper left, the text beside it (wrapped once a line grows too long,
  // centred on the icon when shorter), the buttons in a row at the lower
  // right; then centres it on its owner, else on the screen.
  void LayOut() {
    RECT du{kMarginDu, kButtonHeightDu, kButtonWidthDu, kButtonRowGapDu};
    MapDialogRect(&du);
    const int margin = du.left, button_height = du.top, button_width = du.right, row_gap = du.bottom;
    RECT gaps{kIconGapDu, kButtonGapDu, 0, 0};
    MapDialogRect(&gaps);
    const int icon_gap = gaps.left, button_gap = gaps.top;

    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, mfd::ui::GetWindowFont(m_hWnd));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);

    const bool has_icon = IconOf(type_) != 0;
    const int text_left = margin + (has_icon ? kIconPixels + icon_gap : 0);
    RECT area;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    const int widest_text = std::max<int>(
        metrics.tmAveCharWidth * 8,
        std::min<int>(metrics.tmAveCharWidth * kMostCharsPerLine, (area.right - area.left) - text_left - 3 * margin));
    const std::string text = GetDlgItemText(kMessageBoxTextId);
    RECT text_rect{0, 0, widest_text, 0};
    DrawText(dc, text.c_str(), -1, &text_rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // A little room over the measure, so a toolkit that draws the font a
    // pixel wider does not wrap a line more.
    const int text_width = text_rect.right + metrics.tmAveCharWidth;
    const int text_height = std::max<int>(text_rect.bottom, metrics.tmHeight);

    std::vector<int> widths;
    int row_width = 0;
    for (const ButtonSpec& b : ButtonsOf(type_)) {
      const int width = std::max<int>(button_width, TextExtent(dc, WithoutMnemonic(b.text)).cx + 4 * metrics.tmAveCharWidth);
      widths.push_back(width);
      row_width += width + (widths.size() > 1 ? button_gap : 0);
    }
    const int caption_width = TextExtent(dc, GetWindowText()).cx * 5 / 4 + kCaptionButtonsPixels;
    DeleteDC(dc);

    const int content_height = std::max(has_icon ? kIconPixels : 0, text_height);
    const int client_width = std::max({text_left + text_width + margin, row_width + 2 * margin, caption_width});
    const int buttons_top = margin + content_height + row_gap;
    const int client_height = buttons_top + button_height + margin;

    if (CWnd* picture = GetDlgItem(kMessageBoxIconId)) picture->MoveWindow(margin, margin, kIconPixels, kIconPixels);
    const int text_top = margin + (content_height - text_height) / 2;
    if (CWnd* label = GetDlgItem(kMessageBoxTextId)) label->MoveWindow(text_left, text_top, text_width, text_height);
    int x = client_width - margin - row_width;
    std::size_t i = 0;
    for (const ButtonSpec& b : ButtonsOf(type_)) {
      if (CWnd* button = GetDlgItem(b.id)) button->MoveWindow(x, buttons_top, widths[i], button_height);
      x += widths[i++] + button_gap;
    }
    SetWindowPos(nullptr, 0, 0, client_width, client_height, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
  }

  UINT type_;
};

}  // namespace

int MessageBox(HWND owner, std::string_view text, const char* caption, UINT type) {
  // Places and sizes come when the box starts (CMessageBoxDialog::LayOut).
  DialogTemplateBuilder builder(0, caption == nullptr ? "Error" : caption, 160, 70,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  if (IconOf(type) != 0) builder.Add(kMessageBoxIconId, "Static", "", 0, 0, 0, 0, WS_VISIBLE | SS_ICON);
  builder.Add(kMessageBoxTextId, "Static", std::string(text), 0, 0, 0, 0, WS_VISIBLE | SS_LEFT);
  for (const ButtonSpec& b : ButtonsOf(type)) {
    builder.Add(b.id, "Button", b.text, 0, 0, 0, 0, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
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
  const CWnd* focus = CWnd::GetFocus();
  const HWND focus_before = focus != nullptr ? focus->m_hWnd : nullptr;
  CMessageBoxDialog box(builder, type, owner_wnd);
  auto result = static_cast<int>(box.DoModal());
  for (CWnd* wnd : disabled) {
    if (wnd->m_hWnd != nullptr) wnd->EnableWindow(TRUE);
  }
  // The window the focus was in was still disabled as the box ended.
  if (!disabled.empty() && CWnd::GetFocus() == nullptr) {
    mfd::ui::internal::FocusBackAfterModal(owner_wnd, focus_before);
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
