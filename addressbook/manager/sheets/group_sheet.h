// The group sheet: the group page alone, without Apply, with Help; a group
// of any book but the private one is shown read-only (no OK, Cancel reads
// text 127).
#pragma once

#include <string>

#include "addressbook/manager/sheets/group_page.h"
#include "platform/ui/property_sheet.h"

namespace mfd::bookmgr {

class CMNGRNewGroup : public CPropertySheet {
 public:
  explicit CMNGRNewGroup(std::string caption, CWnd* parent = nullptr, UINT select_page = 0);

  CMNGRGroup group;

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnHelp();
};

}  // namespace mfd::bookmgr
