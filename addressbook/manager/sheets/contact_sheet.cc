// The contact sheet's caption, help contexts (new or stored contact) and
// buttons.

#include "addressbook/manager/sheets/contact_sheet.h"

#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_app.h"

namespace mfd::bookmgr {
namespace {

// Builds the contact sheet from the application's shared state: bookKind decides the pages and the
// buttons, contactEditMode the help topic. Both must be set before the sheet is constructed, since
// the pages are added in the constructor.
constexpr DWORD kHelpNewContact = 1000;
constexpr DWORD kHelpStoredContact = 1002;

}  // namespace

CMNGRNewContact::CMNGRNewContact(std::string caption, CWnd* parent, UINT select_page)
    : CPropertySheet(std::move(caption), parent, select_page) {
  SetSheetFlags(PSH_NOAPPLYNOW | PSH_HASHELP);
  const int kind = TheApp().bookKind;
  AddPage(&personal);
  // A private or import book gets two pages, a device book three and any other book just the
  // personal page.
  if (kind == kPrivateBook || kind == kDeviceBook || kind == kImportBook) AddPage(&sendingOptions);
  if (kind == kDeviceBook) AddPage(&security);
}

BOOL CMNGRNewContact::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  if (!SetUpSheetButtons(*this, TheApp().bookKind != kPrivateBook)) return TRUE;
  // A stored contact is left out because EntryToSheet has already filled the page, and a reset
  // would discard those values.
  if (TheApp().contactEditMode != 1) sendingOptions.Reset();
  return TRUE;
}

void CMNGRNewContact::OnHelp() {
  ShowSheetHelp(m_hWnd, TheApp().contactEditMode == 0 ? kHelpNewContact : kHelpStoredContact);
}

const MessageMap* CMNGRNewContact::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CMNGRNewContact>(CPropertySheet::GetMessageMap())
                                    .OnCommand(IDHELP, &CMNGRNewContact::OnHelp);
  return &map;
}

}  // namespace mfd::bookmgr
