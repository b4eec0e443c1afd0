// GetLDAPServerSettings: the LDAP server list dialog, modal.

#include "addressbook/manager/ldap/ldap_server_dialog.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/resource_scope.h"

namespace mfd::bookmgr {

void GetLDAPServerSettings() {
  const ResourceScope resources;
  CMNGRLDAPServerListDlg dialog;
  dialog.DoModal();
}

}  // namespace mfd::bookmgr
