// The group sheet's help contexts (new or stored group) and buttons.

#include "addressbook/manager/sheets/group_sheet.h"

#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/manager_app.h"

namespace mfd::bookmgr {
namespace {

// Wraps the single group page in a property sheet. The constructor sets the flags and adds the
// page, OnInitDialog prepares the buttons from the book kind, and Help opens the context chosen by
// the application's groupEditMode.
constexpr DWORD kHelpNewGroup = 1001;
constexpr DWORD kHelpStoredGroup = 1003;

}  // namespace

CMNGRNewGroup::CMNGRNewGroup(std::string caption, CWnd* parent, UINT select_page)
    : CPropertySheet(std::move(caption), parent, select_page) {
  SetSheetFlags(PSH_NOAPPLYNOW | PSH_HASHELP);
  // The sheet is given the address of its own member, so page and sheet share one lifetime.
  AddPage(&group);
}

BOOL CMNGRNewGroup::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  if (!SetUpSheetButtons(*this, TheApp().bookKind != kPrivateBook)) return TRUE;
  return TRUE;
}

void CMNGRNewGroup::OnHelp() {
  ShowSheetHelp(m_hWnd, TheApp().groupEditMode == 0 ? kHelpNewGroup : kHelpStoredGroup);
}

const MessageMap* CMNGRNewGroup::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CMNGRNewGroup>(CPropertySheet::GetMessageMap())
                                    .OnCommand(IDHELP, &CMNGRNewGroup::OnHelp);
  return &map;
}

}  // namespace mfd::bookmgr
