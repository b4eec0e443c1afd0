/*
 * Lets a plain dialog procedure drive framework windows, with CDialog and CPropertyPage still
 * supplying the default handling. Both window classes here pass a message to RunProc first and go
 * on to their base class only when it gives no answer. The window longs are properties of the
 * window, so a result the procedure stores with SetWindowLongPtrW is what RunProc reads back after
 * the call.
 */
#include "platform/ui/dialog_proc.h"

#include <optional>

#include "platform/win32/error.h"
#include "platform/win32/text.h"

namespace {

// The window longs live among the window's properties under names no
// caller uses.
constexpr char kMsgResultProp[] = "\x01" "DWL_MSGRESULT";
constexpr char kUserProp[] = "\x01" "DWL_USER";

const char* PropOf(int index) {
  switch (index) {
    case DWL_MSGRESULT: return kMsgResultProp;
    case DWL_USER: return kUserProp;
    default: return nullptr;
  }
}

// On nullptr the last error is already set, so callers just return 0. The index is checked before
// the window: a bad index on a bad handle reports ERROR_INVALID_INDEX.
CWnd* WindowOf(HWND hwnd, int index, const char** prop) {
  *prop = PropOf(index);
  if (*prop == nullptr) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  CWnd* wnd = CWnd::FromHandle(hwnd);
  if (wnd == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return wnd;
}

// Runs `proc` before the framework: the procedure's answer when it took
// the message, else nullopt.
std::optional<LRESULT> RunProc(DLGPROC proc, HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam) {
  if (proc == nullptr) return std::nullopt;
  // Cleared before the call, so a procedure that answers TRUE without storing a result yields 0
  // and not the value left by an earlier notification.
  if (message == WM_NOTIFY) SetWindowLongPtrW(hwnd, DWL_MSGRESULT, 0);
  const INT_PTR handled = proc(hwnd, message, wparam, lparam);
  // Must come before the FALSE test: here FALSE is itself an answer, and nullopt would let the
  // framework handle the message as well.
  if (message == WM_INITDIALOG) return handled;
  if (handled == FALSE) return std::nullopt;
  return message == WM_NOTIFY ? GetWindowLongPtrW(hwnd, DWL_MSGRESULT) : handled;
}

class CDialogProcDialog : public CDialog {
 public:
  CDialogProcDialog(HMODULE module, UINT id, CWnd* parent, DLGPROC proc, LPARAM init)
      : CDialog(id, parent), proc_(proc), init_(init) {
    SetResourceModule(module);
  }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_INITDIALOG) lparam = init_;
    // This tests whether there is an answer, not its value, so an answer of 0 is returned too.
    if (auto answer = RunProc(proc_, m_hWnd, message, wparam, lparam)) return *answer;
    return CDialog::WindowProc(message, wparam, lparam);
  }

 private:
  DLGPROC proc_;
  LPARAM init_;
};

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  const char* prop = nullptr;
  CWnd* wnd = WindowOf(hwnd, index, &prop);
  return wnd != nullptr ? wnd->GetProp(prop) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  const char* prop = nullptr;
  CWnd* wnd = WindowOf(hwnd, index, &prop);
  if (wnd == nullptr) return 0;
  const LONG_PTR previous = wnd->GetProp(prop);
  wnd->SetProp(prop, value);
  return previous;
}

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  CDialogProcDialog dialog(static_cast<HMODULE>(module), TemplateIdOf(name),
                           CWnd::FromHandle(parent), proc, init);
  return dialog.DoModal();
}

BOOL EndDialog(HWND hwnd, INT_PTR result) {
  // The dialog the window was made with, past any object that subclassed it.
  CDialog* dialog = nullptr;
  // There is no break at the first match: a later CDialog in the chain replaces an earlier one, so
  // the last one found is ended.
  for (CWnd* w = CWnd::FromHandle(hwnd); w != nullptr; w = w->passed_on_to()) {
    if (auto* found = dynamic_cast<CDialog*>(w)) dialog = found;
  }
  if (dialog == nullptr) return FALSE;
  dialog->EndDialog(static_cast<int>(result));
  return TRUE;
}

CDialogProcPage::CDialogProcPage(const PROPSHEETPAGEW& page)
    : CPropertyPage(TemplateIdOf(page.pszTemplate)), page_(page) {
  SetResourceModule(static_cast<HMODULE>(page.hInstance));
  if ((page.dwFlags & PSP_USETITLE) != 0 && page.pszTitle != nullptr) {
    SetTitle(mfd::win32::Utf16ToUtf8(page.pszTitle));
  }
}

LRESULT CDialogProcPage::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Only the procedure gets the pointer to the page's copy; the base class below is given the
  // original lparam.
  const LPARAM proc_lparam =
      message == WM_INITDIALOG ? reinterpret_cast<LPARAM>(&page_) : lparam;
  if (auto answer = RunProc(page_.pfnDlgProc, m_hWnd, message, wparam, proc_lparam)) {
    return *answer;
  }
  return CPropertyPage::WindowProc(message, wparam, lparam);
}
