// The LDAP server list dialog (template 1005), run by
// GetLDAPServerSettings: the configured directories in a list, the server
// and options pages on a tab control to add (Add), change (Return, with a
// listed server loaded into the pages) and delete them. The
// registry is the only store (ldap_server_store.h); the list is read back
// from it after every change.
#pragma once

#include <cstdint>
#include <memory>

#include "addressbook/manager/language.h"
#include "addressbook/manager/ldap/ldap_server_pages.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/dialog.h"

class CListCtrl;
class CTabCtrl;

namespace mfd::bookmgr {

class CMNGRLDAPServerListDlg : public CDialog {
 public:
  CMNGRLDAPServerListDlg();
  ~CMNGRLDAPServerListDlg() override;

  std::uint8_t editFlag = 0;         // a listed server is loaded into the pages
  std::uint8_t deletingForEdit = 0;  // the list is being changed: no loading

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  // Return stores the pages into the listed server loaded into them.
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  // Add appends the pages as a new server, whatever server they were
  // loaded from.
  void OnAddServer();
  void OnDeleteServer();
  void OnCloseButton();
  void OnHelp();
  void OnClickList(NMHDR*, LRESULT*);
  void OnItemchangedList(NMHDR*, LRESULT*);
  void OnSelchangeTab(NMHDR*, LRESULT*);

  // Checks the pages and stores them: over server `replaced`, or as a new
  // server when it is 0.
  void StorePages(int replaced);
  void LoadSelectedServer();
  // Lists the servers of the registry; false when a key could not be read
  // (message 342 shown).
  bool ListServers(const Language& language);
  void ResetPages();
  void ShowPage(int index);
  int SelectedServer() const;
  CListCtrl* List() const;
  CTabCtrl* Tab() const;

  std::unique_ptr<CMNGRLDAPServerPage> serverPage_;
  std::unique_ptr<CMNGRLDAPOptionsPage> optionsPage_;
  std::unique_ptr<CImageList> images_;
  int loadedServer_ = 0;  // the server the pages were last loaded for
};

}  // namespace mfd::bookmgr
