// The two pages of the LDAP server list dialog, child dialogs of its tab
// control: the server page (template 1006: server, logon, account,
// password, secure password, character set) and the options page (1007:
// port, SSL, search time-out, matches returned, search base).
#pragma once

#include "addressbook/manager/language.h"
#include "addressbook/manager/ldap/ldap_server_store.h"
#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

// The texts of the server list dialog's buttons whose Alt keys the pages
// hand to the dialog.
inline constexpr UINT kServerDialogMnemonics[] = {164, 127, 359, 165};

// What both pages do alike: Tab and the dialog's Alt keys handed to the
// server list dialog, Return the dialog's OK, Cancel or Escape closing the
// dialog.
class CMNGRLDAPPage : public CDialog {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  using CDialog::CDialog;
  void OnOK() override;
  void OnCancel() override;
};

class CMNGRLDAPServerPage : public CMNGRLDAPPage {
 public:
  CMNGRLDAPServerPage();

  // The start values: empty texts, first character set, no logon.
  void Reset();
  void Fill(const LdapServerSettings& settings);
  // Server, logon, account, password, secure password and character set.
  void Read(LdapServerSettings* settings) const;

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnServerLogon();
  void EnableLogonFields(bool logon);
};

class CMNGRLDAPOptionsPage : public CMNGRLDAPPage {
 public:
  CMNGRLDAPOptionsPage();

  // The start values: port "389", no SSL, time-out "1", matches "100".
  void Reset();
  void Fill(const LdapServerSettings& settings);
  // Port, SSL, time-out, matches and search base.
  void Read(LdapServerSettings* settings) const;

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSsl();
};

}  // namespace mfd::bookmgr
