// The browser's side of list 4005: the tree items an opened row selects
// and the property sheets a row or a command runs.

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

constexpr UINT kExpandedOnce = 0x0040;  // TVIS_EXPANDEDONCE
constexpr UINT kAllStates = 0xFF;
// A tree item already open and selected is not toggled shut.
constexpr UINT kOpenSelected = TVIS_SELECTED | TVIS_EXPANDED | kExpandedOnce;
// The device root opened before and collapsed since.
constexpr UINT kCollapsedSelected = TVIS_SELECTED | kExpandedOnce;

}  // namespace list_host

using namespace list_host;  // NOLINT: the sheets' captions and tree states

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

// The selected item is opened first; the mark is set after, since the
// opening may change the selection and clear it.
void CSHLIBSharedLibrary::ShowRowInTree(const SHLIB_TREE_ITEM& wanted, bool by_folder,
                                        bool retry_password) {
  HTREEITEM parent = m_wndTree.GetSelectedItem();
  if (parent == nullptr) return;
  HTREEITEM child = m_wndTree.GetChildItem(parent);
  for (; child != nullptr; child = m_wndTree.GetNextSiblingItem(child)) {
    const SHLIB_TREE_ITEM* item = RecordOf(m_wndTree.GetItemData(child));
    if (item != nullptr && item->document == wanted.document &&
        (!by_folder || item->folder == wanted.folder)) {
      break;
    }
  }
  if (child == nullptr) return;
  if (m_wndTree.GetItemState(parent, kAllStates) != kOpenSelected) {
    m_wndTree.Expand(parent, TVE_TOGGLE);
  }
  if (retry_password) selection_marks_.password_retry = true;
  m_wndTree.SelectItem(child);
}

void CSHLIBSharedLibrary::ShowBoxRowInTree(ItemData box) {
  HTREEITEM root = m_wndTree.GetRootItem();
  if (root == nullptr) return;
  if (m_wndTree.GetItemState(root, kAllStates) == kCollapsedSelected) {
    m_wndTree.Expand(root, TVE_EXPAND);
  }
  for (HTREEITEM child = m_wndTree.GetChildItem(root); child != nullptr;
       child = m_wndTree.GetNextSiblingItem(child)) {
    if (m_wndTree.GetItemData(child) == box) {
      m_wndTree.SelectItem(child);
      return;
    }
  }
}
