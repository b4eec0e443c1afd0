// The protocol dialog (1008): SNMP or FTP for fetching the device's
// address book, and the two FTP accounts. OK writes the choice; Cancel
// writes nothing.
#pragma once

#include <optional>

#include "addressbook/manager/settings/protocol_settings.h"
#include "addressbook/manager/sheets/field_checks.h"
#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

class CMNGRProtocolDlg : public CDialog {
 public:
  CMNGRProtocolDlg();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSnmp();
  void OnFtp();
  void OnHelp();
  void EnableAccounts(bool enable);
  void ShowStored(const StoredProtocol& stored);
  FtpAccounts TypedAccounts() const;
};

// The accounts' checks in their fixed order; the failure names the edit to
// focus.
std::optional<CheckFailure> CheckFtpAccounts(UINT code_page, const FtpAccounts& typed);

}  // namespace mfd::bookmgr
