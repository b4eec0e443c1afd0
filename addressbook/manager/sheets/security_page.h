// The contact sheet's security page (template 1001) of a device-book
// contact: three read-only texts.
#pragma once

#include <string>

#include "platform/ui/property_sheet.h"

namespace mfd::bookmgr {

class CMNGRSecurity : public CPropertyPage {
 public:
  CMNGRSecurity();

  std::string pageTitle;
  std::string securityText3;  // control 1066
  std::string securityText1;  // control 1063
  std::string securityText2;  // control 1034

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
};

}  // namespace mfd::bookmgr
