// The browser's keyboard (its pre-translation and F1) and the box context
// menu's property command (the folder row's is the list's).

#include <string>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/message_box.h"

namespace {

constexpr UINT kTwainEscapeText = 478;
constexpr UINT kTwainCaption = 35;

bool IsKeyDown(const MSG& msg, UINT key) { return msg.message == WM_KEYDOWN && msg.wParam == key; }

}  // namespace

// While a load runs nothing reaches the browser and Escape stops the load;
// otherwise the accelerators act and the message goes on, the menu key as
// a right-button press; Escape never closes the stand-alone browser.
BOOL CSHLIBSharedLibrary::PreTranslateMessage(MSG* msg) {
  if (loader_.loading()) {
    if (IsKeyDown(*msg, VK_ESCAPE)) CancelLoad();
    return TRUE;
  }
  if (m_hAccel != nullptr) TranslateAccelerator(m_hWnd, m_hAccel, msg);
  if (IsKeyDown(*msg, VK_APPS)) {
    msg->message = WM_RBUTTONDOWN;
    msg->wParam = MK_RBUTTON;
  }
  if (IsKeyDown(*msg, VK_ESCAPE)) {
    if (s_mode != 1) return TRUE;
    if (BrowserMessageBox(Text(kTwainEscapeText), kTwainCaption,
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
      return TRUE;
    }
    CloseBrowser();
  }
  return CDialog::PreTranslateMessage(msg);
}

// F1 anywhere in the browser: its help.
LRESULT CSHLIBSharedLibrary::OnHelpInfo(WPARAM, LPARAM) {
  OnHelp();
  return TRUE;
}

// The box is the one the box context menu made current.
void CSHLIBSharedLibrary::OnBoxProperties() {
  if (!HasLanguage()) return;
  RunPropertySheet(BrowserSheet::kBox);
}
