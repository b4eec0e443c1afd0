/*
 * Fits a property sheet out with OK and Help alone and answers its help requests. OnInitDialog
 * loads the language library into language_, and from then on the button texts, the fault reports
 * and the help file depend on it. The Help button and F1 share OnHelpButton, so both lead to the
 * same file and context.
 */
#include "boxclient/browser/property_sheet.h"

#include <filesystem>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/help_file.h"
#include "boxclient/lang_text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/win32/module.h"

// Named, not anonymous: the library builds as one unity unit.
namespace property_sheet {

constexpr UINT kOkText = 10;
constexpr UINT kHelpText = 101;
constexpr UINT kNoCancelText = 87;
constexpr UINT kNoOkText = 267;

}  // namespace property_sheet

CSHLIBPropertySheet::CSHLIBPropertySheet(std::string caption, int twain_mode, CWnd* parent,
                                         UINT first_page)
    : CPropertySheet(std::move(caption), parent, first_page), twain_mode_(twain_mode) {
  SetSheetFlags(sheet_flags() | PSH_NOAPPLYNOW | PSH_HASHELP);
}

const MessageMap* CSHLIBPropertySheet::GetMessageMap() const {
  using Self = CSHLIBPropertySheet;
  static const MessageMap map = MessageMapBuilder<Self>(CPropertySheet::GetMessageMap())
                                    .OnCommand(IDHELP, &Self::OnHelpButton)
                                    .OnMessage(WM_HELP, &Self::OnHelpInfo);
  return &map;
}

std::string CSHLIBPropertySheet::Text(UINT id) const { return LoadLangText(id, language_.get()); }

// The library is loaded first because Text and ReportSetupFault read language_. Without it the
// buttons keep the texts they were created with. FALSE tells the dialog manager that the focus was
// set here; the exit without an OK button returns TRUE and leaves the focus to it.
BOOL CSHLIBPropertySheet::OnInitDialog() {
  language_ = mfd::win32::Library(kLangLibraryName);
  CPropertySheet::OnInitDialog();
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (cancel != nullptr) {
    cancel->ShowWindow(SW_HIDE);
  } else {
    ReportSetupFault(property_sheet::kNoCancelText);
  }
  CWnd* ok = GetDlgItem(IDOK);
  if (ok == nullptr) {
    ReportSetupFault(property_sheet::kNoOkText);
    return TRUE;
  }
  if (cancel != nullptr) {
    RECT place;
    cancel->GetWindowRect(&place);
    ok->MoveWindow(place);
  }
  if (language_) {
    ok->SetWindowText(Text(property_sheet::kOkText));
    if (CWnd* help = GetDlgItem(IDHELP)) help->SetWindowText(Text(property_sheet::kHelpText));
  }
  ok->SetFocus();
  return FALSE;
}

// The fault's text itself comes from the language library, so when that is missing, its absence is
// reported in place of the button's.
void CSHLIBPropertySheet::ReportSetupFault(UINT text) {
  if (!language_) {
    ReportMissingLangLibrary();
    return;
  }
  MessageBox(m_hWnd, Text(text), Text(browser_texts::kErrorCaption).c_str(), MB_ICONERROR);
}

std::string CSHLIBPropertySheet::HelpFile(int twain_mode, HMODULE language) {
  if (language == nullptr) return {};
  // The address of the browser state finds the module it lies in, and so the folder for the
  // stand-alone help file.
  const std::filesystem::path library = mfd::win32::ModulePathOf(&TheBrowserState());
  return HelpFilePath(twain_mode, library.parent_path(), language);
}

void CSHLIBPropertySheet::OnHelpButton() {
  if (!language_) {
    ReportMissingLangLibrary();
    return;
  }
  ShowHelpOf(m_hWnd, HelpFile(twain_mode_, language_.get()), kPropertyHelpContext);
}

LRESULT CSHLIBPropertySheet::OnHelpInfo(WPARAM, LPARAM) {
  OnHelpButton();
  TheBrowserState().sheet_help_shown = true;
  return TRUE;
}
