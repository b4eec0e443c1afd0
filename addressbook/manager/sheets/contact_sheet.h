// The contact sheet: the personal page, the sending-options page (private,
// device and import books) and the security page (device book), without
// Apply, with Help. A contact of any book but the private one is shown
// read-only: no OK button, Cancel reads text 127.
#pragma once

#include <string>

#include "addressbook/manager/sheets/personal_page.h"
#include "addressbook/manager/sheets/security_page.h"
#include "addressbook/manager/sheets/sending_options_page.h"
#include "platform/ui/property_sheet.h"

namespace mfd::bookmgr {

class CMNGRNewContact : public CPropertySheet {
 public:
  explicit CMNGRNewContact(std::string caption, CWnd* parent = nullptr, UINT select_page = 0);

  CMNGRPersonal personal;
  CMNGRSendingOptions sendingOptions;
  CMNGRSecurity security;

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnHelp();
};

}  // namespace mfd::bookmgr
