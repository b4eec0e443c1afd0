// The browser's side of list 4005: the property sheets a row or a command
// runs.

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_selection.h"
#include "boxclient/browser/property_pages.h"
#include "boxclient/browser/property_sheet.h"
#include "boxclient/browser/shared_library_dialog.h"

// Named rather than anonymous: the library builds in unity units.
namespace list_host {

constexpr UINT kBoxSheetCaption = 296;
constexpr UINT kFolderSheetCaption = 336;
constexpr UINT kPageSheetCaption = 113;
constexpr UINT kDocumentSheetCaption = 29;

}  // namespace list_host

using namespace list_host;  // NOLINT: the sheets' captions

// One page in a sheet of the current mode, run modally.
INT_PTR CSHLIBSharedLibrary::RunPropertySheet(BrowserSheet sheet_kind) {
  switch (sheet_kind) {
    case BrowserSheet::kBox: {
      CSHLIBPropertySheet sheet(Text(kBoxSheetCaption), s_mode, this);
      CBoxProperty page(this);
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
    case BrowserSheet::kFolder: {
      CSHLIBPropertySheet sheet(Text(kFolderSheetCaption), s_mode, this);
      CSHLIBFolderProperty page(this);
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
    case BrowserSheet::kPage: {
      CSHLIBPropertySheet sheet(Text(kPageSheetCaption), s_mode, this);
      CSHLIBPageProperty page;
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
    case BrowserSheet::kDocument: {
      CSHLIBPropertySheet sheet(Text(kDocumentSheetCaption), s_mode, this);
      CDocumentProperty document(this);
      CSHLIBPageProperty page;
      sheet.AddPage(&document);
      sheet.AddPage(&page);
      return sheet.DoModal();
    }
  }
  return 0;
}
