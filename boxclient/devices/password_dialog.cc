/*
 * Asks for the password of the selected box and lets the back end verify it before the dialog
 * closes. OK stays disabled until the edit field changes; pressing it runs CheckPassword, which
 * either stores the password in the back end's selection and ends with IDOK, or shows the error
 * and clears the field for another try. One particular error code, or an exception, ends the
 * dialog with kFailed instead.
 */
#include "boxclient/devices/password_dialog.h"

#include <exception>
#include <filesystem>
#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/devices/device_dialog_resources.h"
#include "boxclient/help_file.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace {

constexpr UINT kPasswordTitleText = 107;
constexpr UINT kPromptText = 108;
constexpr UINT kLabelText = 366;
constexpr UINT kPasswordOkText = 10;
constexpr UINT kPasswordCancelText = 3;
constexpr UINT kPasswordCaptionText = 355;
constexpr UINT kNoErrorText = 300;
constexpr int kPasswordLimit = 10;
constexpr DWORD kWrongPassword = 1216;
constexpr DWORD kEndsTheDialog = 1460;
// The DoModal result for a check that could not be completed; it differs from IDOK (1) and
// IDCANCEL (2), so the caller can tell the three apart.
constexpr int kFailed = 3;

// Gives an empty text when there is no module or its path cannot be read.
std::string FolderOf(HMODULE module) {
  char path[4096] = {};
  if (module == nullptr || GetModuleFileName(module, path, sizeof path) == 0) return {};
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

CSHLIBPasswordDialog::CSHLIBPasswordDialog(CWnd* parent, CSHLIBBackEndData* back_end,
                                           int browser_mode)
    : CLangDialog(kPasswordDialog, parent), back_end_(back_end), browser_mode_(browser_mode) {}

const MessageMap* CSHLIBPasswordDialog::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CSHLIBPasswordDialog>(CDialog::GetMessageMap())
          .OnControl(EN_CHANGE, kIdPasswordEdit, &CSHLIBPasswordDialog::OnPasswordChange)
          .OnMessage(WM_HELP, &CSHLIBPasswordDialog::OnHelpInfo);
  return &map;
}

CEdit* CSHLIBPasswordDialog::edit() const {
  return static_cast<CEdit*>(GetDlgItem(kIdPasswordEdit));
}

CButton* CSHLIBPasswordDialog::ok_button() const { return static_cast<CButton*>(GetDlgItem(IDOK)); }

BOOL CSHLIBPasswordDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (LoadLanguage()) {
    SetWindowText(LangText(kPasswordTitleText));
    const struct {
      int control;
      UINT text;
    } labels[] = {{IDOK, kPasswordOkText},
                  {IDCANCEL, kPasswordCancelText},
                  {kIdPasswordPrompt, kPromptText},
                  {kIdPasswordLabel, kLabelText}};
    for (const auto& label : labels) {
      SetDlgItemText(label.control, LangText(label.text));
    }
    edit()->LimitText(kPasswordLimit);
  }
  // Outside the language branch, so OK starts disabled even when the library is missing.
  ok_button()->EnableWindow(FALSE);
  return TRUE;
}

// Every character typed is part of the password; any change, even to an
// empty text, may be checked.
void CSHLIBPasswordDialog::OnPasswordChange() { ok_button()->EnableWindow(TRUE); }

// The order matters. Clear removes only the selected text, so everything is selected first;
// removing text raises EN_CHANGE, and OnPasswordChange then enables OK, so the button has to be
// disabled last.
void CSHLIBPasswordDialog::ClearPassword() {
  edit()->SetSel(0, -1);
  edit()->Clear();
  edit()->SetFocus();
  ok_button()->EnableWindow(FALSE);
}

// Exceptions stop here and do not travel out through the message dispatch; the dialog closes with
// kFailed and only a trace is left.
void CSHLIBPasswordDialog::OnOK() {
  try {
    CheckPassword();
  } catch (const std::exception& error) {
    mfd::Trace("CSHLIBPasswordDialog::OnOK: %s", error.what());
    EndDialog(kFailed);
  }
}

void CSHLIBPasswordDialog::CheckPassword() {
  CWaitCursor wait;
  const std::string password = CSHLIBBackEndData::LibraryText(edit()->GetWindowText());
  CSHLIBException error;
  // Only the result 1 means success. The password goes into the selection after that, so a
  // rejected one never replaces the stored password.
  if (back_end_->GetBoxProperty(back_end_->selection().box, password.c_str(), &error) == 1) {
    back_end_->selection().password = password;
    EndDialog(IDOK);
    return;
  }
  const std::string text = error.GetErrorText();
  const DWORD code = error.GetCode();
  const std::string caption = LangText(kPasswordCaptionText);
  // A popup's parent window is its owner here.
  if (error.IsNonFatal() == 0 && code != kWrongPassword && GetOwner() != nullptr) {
    // Sent when IsNonFatal gives 0 and the code is not kWrongPassword. SendMessage returns only
    // after the owner has handled it, so the owner knows before the error box opens.
    GetOwner()->SendMessage(WM_SHLIB_VIEW_NOTIFY, 3, 0);
  }
  // This code leaves no second try, and its box appears only when the error has a text. Any other
  // code shows a box, with text 300 standing in for an empty one, and keeps the dialog open.
  if (code == kEndsTheDialog) {
    if (!text.empty()) MessageBox(m_hWnd, text, caption.c_str(), MB_ICONERROR);
    EndDialog(kFailed);
    return;
  }
  MessageBox(m_hWnd, text.empty() ? LangText(kNoErrorText) : text, caption.c_str(),
             MB_ICONERROR);
  ClearPassword();
}

void CSHLIBPasswordDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CSHLIBPasswordDialog::OnHelpInfo(WPARAM, LPARAM) {
  // Stand-alone, the help file lies beside the language library.
  ShowHelpOf(m_hWnd, HelpFilePath(browser_mode_, FolderOf(language()), language()),
             mfd::boxlib::kBrowserHelpContext);
  // Reports the help request as handled.
  return TRUE;
}
