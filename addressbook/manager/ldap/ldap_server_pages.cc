// The server and options pages: their fields and limits, the character-set
// list, and the keys they hand to the server list dialog.

#include "addressbook/manager/ldap/ldap_server_pages.h"

#include <charconv>

#include "addressbook/manager/dialog_kit/page_keys.h"
#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/resources/ldap_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"

namespace mfd::bookmgr {
namespace {

// Moves one LDAP server's settings between an LdapServerSettings and the controls of two dialog
// pages. OnInitDialog sets text limits, fills the page's list, puts in the labels and ends with
// Reset; after that Fill shows a stored server and Read collects the fields. The two Read methods
// write different members, so a complete record needs both pages run over the same struct. The
// controls hold all the state, and the click handlers keep dependent fields in step with their
// check box.
constexpr int kTextLimit = 64;
constexpr int kPortLimit = 8;
constexpr int kMatchesLimit = 4;
// Added to the list in this order. Read stores the row's displayed text, not its number, so Fill
// finds a saved character set only among the texts of the language now loaded.
constexpr UINT kCharsetTexts[] = {376, 371, 372, 373, 438, 460, 462};

constexpr Label kServerLabels[] = {
    {kIdLdapServerLabel, 159}, {kIdLdapLogon, 161}, {kIdLdapAccountLabel, 160},
    {kIdLdapPasswordLabel, 17}, {kIdLdapSecurePassword, 296}, {kIdLdapCharsetLabel, 374}};
constexpr Label kOptionsLabels[] = {
    {kIdLdapConnectionGroup, 297}, {kIdLdapPortLabel, 298}, {kIdLdapSsl, 299},
    {kIdLdapSearchGroup, 300}, {kIdLdapTimeoutLabel, 301}, {kIdLdapMatchesLabel, 302},
    {kIdLdapSearchBaseLabel, 162}};

// Null when the control is missing or is no combo box, so callers test the result before use.
CComboBox* Combo(const CWnd& page, int id) { return dynamic_cast<CComboBox*>(page.GetDlgItem(id)); }

bool Checked(const CWnd& page, int id) { return page.IsDlgButtonChecked(id) == BST_CHECKED; }

}  // namespace

BOOL CMNGRLDAPPage::PreTranslateMessage(MSG* msg) {
  // Comes before CDialog's own translation; TRUE marks the message as spent, so it is not
  // dispatched to the focused control as well.
  if (HandPageKeys(*this, *msg, kIdLdapAdd, kServerDialogMnemonics)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

// CDialog::OnOK is not called, as it would end this child page instead of the dialog around it.
void CMNGRLDAPPage::OnOK() { RequestDialogOk(*this); }

void CMNGRLDAPPage::OnCancel() { RequestDialogClose(*this); }

CMNGRLDAPServerPage::CMNGRLDAPServerPage() : CMNGRLDAPPage(kLdapServerPageTemplate) {}

BOOL CMNGRLDAPServerPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // EM_LIMITTEXT holds back typing and pasting only. Fill can still show a longer stored text,
  // since the store allows 255 bytes.
  for (int id : {kIdLdapServer, kIdLdapAccount, kIdLdapPassword}) {
    SendDlgItemMessage(id, EM_LIMITTEXT, kTextLimit);
  }
  const Language language(true);
  if (language) {
    SetLabels(*this, language, kServerLabels);
    if (CComboBox* list = Combo(*this, kIdLdapCharset)) {
      for (UINT id : kCharsetTexts) list->AddString(language.Text(id));
    }
  }
  // Must follow the filling of the list, because Reset selects row 0.
  Reset();
  return TRUE;
}

void CMNGRLDAPServerPage::Reset() {
  for (int id : {kIdLdapServer, kIdLdapAccount, kIdLdapPassword}) SetDlgItemText(id, "");
  CheckDlgButton(kIdLdapLogon, BST_UNCHECKED);
  CheckDlgButton(kIdLdapSecurePassword, BST_UNCHECKED);
  if (CComboBox* list = Combo(*this, kIdLdapCharset)) list->SetCurSel(0);
  EnableLogonFields(false);
}

// Reset and Fill call this themselves, because setting the check box from code sends no
// BN_CLICKED.
void CMNGRLDAPServerPage::EnableLogonFields(bool logon) {
  for (int id : {kIdLdapAccount, kIdLdapPassword, kIdLdapSecurePassword}) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(logon);
  }
}

void CMNGRLDAPServerPage::Fill(const LdapServerSettings& s) {
  SetDlgItemText(kIdLdapServer, s.server);
  // Only the value 1 counts as logon; with any other value the account and password stay blank.
  const bool logon = s.logon == 1;
  CheckDlgButton(kIdLdapLogon, logon ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(kIdLdapAccount, logon ? s.account : "");
  SetDlgItemText(kIdLdapPassword, logon ? s.password : "");
  CheckDlgButton(kIdLdapSecurePassword, logon && s.secure_password == 1 ? BST_CHECKED : BST_UNCHECKED);
  EnableLogonFields(logon);
  if (CComboBox* list = Combo(*this, kIdLdapCharset)) {
    // FindString looks for a row beginning with the text, ignoring case. No match gives -1, which
    // clears the selection.
    list->SetCurSel(list->FindString(-1, s.character_set));
  }
}

void CMNGRLDAPServerPage::Read(LdapServerSettings* s) const {
  s->server = GetDlgItemText(kIdLdapServer);
  // Set before the account, password and secure flag, which all depend on it.
  s->logon = Checked(*this, kIdLdapLogon) ? 1 : 0;
  s->account = s->logon == 1 ? GetDlgItemText(kIdLdapAccount) : "";
  s->password = s->logon == 1 ? GetDlgItemText(kIdLdapPassword) : "";
  s->secure_password = s->logon == 1 && Checked(*this, kIdLdapSecurePassword) ? 1 : 0;
  s->character_set = GetDlgItemText(kIdLdapCharset);
}

void CMNGRLDAPServerPage::OnServerLogon() {
  const bool logon = Checked(*this, kIdLdapLogon);
  // Unticking erases the entries, so ticking again starts with empty fields.
  if (!logon) {
    SetDlgItemText(kIdLdapAccount, "");
    SetDlgItemText(kIdLdapPassword, "");
    CheckDlgButton(kIdLdapSecurePassword, BST_UNCHECKED);
  }
  EnableLogonFields(logon);
}

const MessageMap* CMNGRLDAPServerPage::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CMNGRLDAPServerPage>(CDialog::GetMessageMap())
                                    .OnControl(BN_CLICKED, kIdLdapLogon, &CMNGRLDAPServerPage::OnServerLogon);
  return &map;
}

CMNGRLDAPOptionsPage::CMNGRLDAPOptionsPage() : CMNGRLDAPPage(kLdapOptionsPageTemplate) {}

BOOL CMNGRLDAPOptionsPage::OnInitDialog() {
  CDialog::OnInitDialog();
  SendDlgItemMessage(kIdLdapPort, EM_LIMITTEXT, kPortLimit);
  SendDlgItemMessage(kIdLdapMatches, EM_LIMITTEXT, kMatchesLimit);
  SendDlgItemMessage(kIdLdapSearchBase, EM_LIMITTEXT, kTextLimit);
  if (CComboBox* list = Combo(*this, kIdLdapTimeout)) {
    // Row position plus 1 is the time-out; Fill and Read both rely on this.
    for (int minutes = 1; minutes <= 5; ++minutes) list->AddString(std::to_string(minutes));
  }
  const Language language(true);
  if (language) SetLabels(*this, language, kOptionsLabels);
  Reset();
  return TRUE;
}

void CMNGRLDAPOptionsPage::Reset() {
  SetDlgItemText(kIdLdapPort, "389");
  CheckDlgButton(kIdLdapSsl, BST_UNCHECKED);
  if (CComboBox* list = Combo(*this, kIdLdapTimeout)) list->SetCurSel(0);
  SetDlgItemText(kIdLdapMatches, "100");
  SetDlgItemText(kIdLdapSearchBase, "");
}

void CMNGRLDAPOptionsPage::Fill(const LdapServerSettings& s) {
  SetDlgItemText(kIdLdapSearchBase, s.search_base);
  SetDlgItemText(kIdLdapPort, s.port);
  CheckDlgButton(kIdLdapSsl, s.ssl == 1 ? BST_CHECKED : BST_UNCHECKED);
  if (CComboBox* list = Combo(*this, kIdLdapTimeout)) {
    // A time-out of 3 selects row 2. 0 gives -1 and 6 gives row 5, past the end; both leave
    // nothing selected, which Read turns into 1.
    list->SetCurSel(static_cast<int>(s.search_timeout) - 1);
  }
  SetDlgItemText(kIdLdapMatches, std::to_string(s.matches_return));
}

void CMNGRLDAPOptionsPage::Read(LdapServerSettings* s) const {
  s->port = GetDlgItemText(kIdLdapPort);
  s->ssl = Checked(*this, kIdLdapSsl) ? 1 : 0;
  const CComboBox* list = Combo(*this, kIdLdapTimeout);
  const int position = list != nullptr ? list->GetCurSel() : -1;
  s->search_timeout = position < 0 ? 1 : static_cast<DWORD>(position + 1);
  const std::string matches = GetDlgItemText(kIdLdapMatches);
  unsigned value = 0;
  // Takes the leading digits: "25x" gives 25. Empty text, or text starting with a space or letter,
  // leaves 0.
  std::from_chars(matches.data(), matches.data() + matches.size(), value);
  s->matches_return = value;
  s->search_base = GetDlgItemText(kIdLdapSearchBase);
}

void CMNGRLDAPOptionsPage::OnSsl() {
  // A click replaces whatever port was typed. Fill does not pass through here, so a stored port of
  // its own survives.
  SetDlgItemText(kIdLdapPort, Checked(*this, kIdLdapSsl) ? "636" : "389");
}

const MessageMap* CMNGRLDAPOptionsPage::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CMNGRLDAPOptionsPage>(CDialog::GetMessageMap())
                                    .OnControl(BN_CLICKED, kIdLdapSsl, &CMNGRLDAPOptionsPage::OnSsl);
  return &map;
}

}  // namespace mfd::bookmgr
