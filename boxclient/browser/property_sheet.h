// CSHLIBPropertySheet, the modal sheet that shows the properties of a box,
// a folder, a document or pages (property_pages.h) with OK and Help alone:
// OK takes Cancel's place, and there is no Apply. F1 anywhere in the sheet
// and its Help button open the sheet's help, never the browser's as well;
// F1 notes that in SheetHelpShown.
//
// A page whose data cannot be fetched ends the sheet: DoModal answers 0.
#pragma once

#include <string>

#include "platform/ui/property_sheet.h"
#include "platform/win32/module.h"

// The help context of the property sheet.
inline constexpr DWORD kPropertyHelpContext = 0x4000;

class CSHLIBPropertySheet : public CPropertySheet {
 public:
  // `twain_mode` is the browser's mode (1 TWAIN, 0 stand-alone): it chooses
  // the help file. The caller adds the pages and runs DoModal.
  CSHLIBPropertySheet(std::string caption, int twain_mode, CWnd* parent, UINT first_page = 0);

  // The help file: in TWAIN mode the Windows folder's
  // "twain_32/qsrscan/" + text 348, else text 348 beside this library, as
  // the browser's Help has it. Empty without the language library.
  static std::string HelpFile(int twain_mode, HMODULE language);

 protected:
  BOOL OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnHelpButton();
  LRESULT OnHelpInfo(WPARAM, LPARAM);
  std::string Text(UINT id) const;
  void ReportSetupFault(UINT text);

  int twain_mode_;
  mfd::win32::Library language_;
};
