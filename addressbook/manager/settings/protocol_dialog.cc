// The protocol dialog: the stored choice shown, the FTP accounts checked
// before OK writes them, and the GetProtocolSettings body.

#include "addressbook/manager/settings/protocol_dialog.h"

#include <array>

#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/resource_scope.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "common/ansitext/ansi_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/help.h"
#include "platform/ui/message_map.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Lets the user pick SNMP or FTP, edit two FTP accounts and store the result with OK. OnInitDialog
// puts in the language texts and hands what ReadProtocolSettings found to ShowStored, and the
// radio handlers switch the account edits on and off. OnOK collects the texts through
// TypedAccounts, has CheckFtpAccounts judge them and passes them to WriteProtocolSettings. The
// class has no data members of its own, so between opening and OK the controls hold the state.
constexpr UINT kCaptionText = 393;
constexpr UINT kAccountTextLimit = 255;
constexpr std::array<int, 4> kAccountEdits = {kIdPrimaryUser, kIdPrimaryPassword,
                                              kIdSecondaryUser, kIdSecondaryPassword};
constexpr Label kTexts[] = {
    {kIdProtocolGroup, 390},          {kIdSnmp, 391},
    {kIdFtp, 392},                    {kIdFtpGroup, 394},
    {kIdPrimaryUserLabel, 395},       {kIdPrimaryPasswordLabel, 396},
    {kIdSecondaryUserLabel, 397},     {kIdSecondaryPasswordLabel, 398},
    {kIdProtocolHelp, 359},
};

bool Blank(UINT code_page, const std::string& text) {
  return ansitext::IsBlankText(code_page, win32::ToAnsi(text));
}

}  // namespace

// The first failing rule wins, so the order decides which message the user sees. With both user
// names empty and a primary password "x", the result is 399 on the primary user, not 430. The last
// member asks OnOK to empty the edit; it is true for the blank-text failures and false where the
// named edit is already empty.
std::optional<CheckFailure> CheckFtpAccounts(UINT code_page, const FtpAccounts& typed) {
  if (typed.primary_user.empty() && typed.secondary_user.empty()) {
    return CheckFailure{399, kIdPrimaryUser, false};
  }
  if (Blank(code_page, typed.primary_user)) return CheckFailure{400, kIdPrimaryUser, true};
  if (!typed.primary_password.empty() && typed.primary_user.empty()) {
    return CheckFailure{430, kIdPrimaryUser, false};
  }
  if (Blank(code_page, typed.primary_password)) return CheckFailure{401, kIdPrimaryPassword, true};
  if (Blank(code_page, typed.secondary_user)) return CheckFailure{402, kIdSecondaryUser, true};
  if (!typed.secondary_password.empty() && typed.secondary_user.empty()) {
    return CheckFailure{431, kIdSecondaryUser, false};
  }
  if (Blank(code_page, typed.secondary_password)) {
    return CheckFailure{403, kIdSecondaryPassword, true};
  }
  return std::nullopt;
}

CMNGRProtocolDlg::CMNGRProtocolDlg() : CDialog(kProtocolTemplate) {}

BOOL CMNGRProtocolDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const Language language;
  if (!language) return TRUE;
  SetWindowText(language.Text(kCaptionText));
  SetLabels(*this, language, kTexts);
  for (int id : kAccountEdits) {
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetLimitText(kAccountTextLimit);
  }
  // The edits must be off before ShowStored runs, because its SNMP branch returns without touching
  // them.
  EnableAccounts(false);
  const StoredProtocol stored = ReadProtocolSettings();
  if (!stored.readable) language.ShowError(kMsgSettingsNotWritten);
  ShowStored(stored);
  return TRUE;
}

void CMNGRProtocolDlg::ShowStored(const StoredProtocol& stored) {
  // ReadProtocolSettings leaves the protocol at SNMP whenever it sets ipx_only, so a disabled FTP
  // button is not the one checked below.
  if (stored.ipx_only) {
    if (CWnd* ftp = GetDlgItem(kIdFtp)) ftp->EnableWindow(FALSE);
  }
  if (stored.protocol == Protocol::kSnmp) {
    // The first two arguments give the id range of the radio group, and the third is the one
    // button left checked in it.
    CheckRadioButton(kIdSnmp, kIdFtp, kIdSnmp);
    return;
  }
  CheckRadioButton(kIdSnmp, kIdFtp, kIdFtp);
  EnableAccounts(true);
  SetDlgItemText(kIdPrimaryUser, stored.accounts.primary_user);
  SetDlgItemText(kIdPrimaryPassword, stored.accounts.primary_password);
  SetDlgItemText(kIdSecondaryUser, stored.accounts.secondary_user);
  SetDlgItemText(kIdSecondaryPassword, stored.accounts.secondary_password);
}

// Disabling an edit does not clear it, so accounts typed under FTP are still there after a switch
// to SNMP and back.
void CMNGRProtocolDlg::EnableAccounts(bool enable) {
  for (int id : kAccountEdits) {
    if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(enable ? TRUE : FALSE);
  }
}

void CMNGRProtocolDlg::OnSnmp() { EnableAccounts(false); }

void CMNGRProtocolDlg::OnFtp() { EnableAccounts(true); }

void CMNGRProtocolDlg::OnHelp() { ShowHelp(GetSafeHwnd(), HH_DISPLAY_INDEX, 0); }

FtpAccounts CMNGRProtocolDlg::TypedAccounts() const {
  return FtpAccounts{GetDlgItemText(kIdPrimaryUser), GetDlgItemText(kIdPrimaryPassword),
                     GetDlgItemText(kIdSecondaryUser), GetDlgItemText(kIdSecondaryPassword)};
}

void CMNGRProtocolDlg::OnOK() {
  const Language language;
  if (!language) return;
  // With SNMP chosen the accounts stay empty and unchecked, and the write below then replaces the
  // four stored texts with empty ones.
  const bool ftp = IsDlgButtonChecked(kIdFtp) == BST_CHECKED;
  FtpAccounts accounts;
  if (ftp) {
    accounts = TypedAccounts();
    if (const auto failure = CheckFtpAccounts(win32::AnsiCodePage(), accounts)) {
      // The warning comes before SetFocus, so the focus lands in the faulty edit after the message
      // has been closed.
      language.ShowWarning(failure->message);
      if (CWnd* edit = GetDlgItem(failure->field)) {
        edit->SetFocus();
        if (failure->clear) edit->SetWindowText("");
      }
      return;
    }
  }
  // A setting that could not be stored is said, and the dialog stays so the
  // user can try again or cancel.
  if (!WriteProtocolSettings(ftp ? Protocol::kFtp : Protocol::kSnmp, accounts)) {
    language.ShowError(kMsgSettingsNotWritten);
    return;
  }
  // Reached only after a successful write, so a result of IDOK means that the settings are stored.
  EndDialog(IDOK);
}

const MessageMap* CMNGRProtocolDlg::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CMNGRProtocolDlg>(CDialog::GetMessageMap())
                                    .OnCommand(kIdSnmp, &CMNGRProtocolDlg::OnSnmp)
                                    .OnCommand(kIdFtp, &CMNGRProtocolDlg::OnFtp)
                                    .OnCommand(kIdProtocolHelp, &CMNGRProtocolDlg::OnHelp);
  return &map;
}

void GetProtocolSettings() {
  // Declared before the dialog, so the scope is destroyed after it and covers its whole life. The
  // result of DoModal is not needed, since OnOK does the storing.
  const ResourceScope resources;
  CMNGRProtocolDlg dialog;
  dialog.DoModal();
}

}  // namespace mfd::bookmgr
