// The properties command (File > Properties, the tool bar and the document
// context menu): the sheet for what the user selected, a list row before
// the tree's item, with the selection state its pages read.

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_selection.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/cursor.h"

void CSHLIBSharedLibrary::OnProperties() {
  CWaitCursor wait;
  HTREEITEM item = m_wndTree.GetSelectedItem();
  if (item == nullptr || !HasLanguage()) return;
  const int row = m_wndList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || !TheBrowserState().list_selection_active) {
    ShowTreeItemProperties(item);
  } else {
    ShowRowProperties(row);
  }
}

void CSHLIBSharedLibrary::ShowTreeItemProperties(HTREEITEM item) {
  const ItemData data = m_wndTree.GetItemData(item);
  if (KindOf(data) == ItemKind::kBox) {
    RunPropertySheet(BrowserSheet::kBox);
    return;
  }
  const SHLIB_TREE_ITEM* record = RecordOf(data);
  if (record == nullptr || record->record == nullptr) return;
  // A document inside a folder belongs to the folder's parent box.
  HTREEITEM box_item = m_wndTree.GetParentItem(item);
  const bool in_folder = !CSHLIBBackEndData::IsFolder(record->record) && record->folder != 0;
  if (in_folder) box_item = m_wndTree.GetParentItem(box_item);
  const int box_index = BoxIndexOf(m_wndTree.GetItemData(box_item));
  if (box_index >= 0) TheBrowserState().current_box_index = box_index;
  const std::string folder_name =
      in_folder ? m_wndTree.GetItemText(m_wndTree.GetParentItem(item)) : std::string();
  ShowRecordProperties(*record, folder_name);
}

void CSHLIBSharedLibrary::ShowRowProperties(int row) {
  switch (TheBrowserState().browser_level) {
    case kLevelBoxes:
      RunPropertySheet(BrowserSheet::kBox);
      return;
    case kLevelBoxTop:
    case kLevelFolder: {
      const SHLIB_TREE_ITEM* record = RecordOf(m_wndList.GetItemData(row));
      if (record == nullptr || record->record == nullptr) return;
      // The tree shows the folder whose rows these are.
      const std::string folder_name =
          record->folder != 0 ? m_wndTree.GetItemText(m_wndTree.GetSelectedItem()) : std::string();
      ShowRecordProperties(*record, folder_name);
      return;
    }
    case kLevelPages:
      // The page list shown must still be the document's on the device.
      if (PageSheetAllowed(row)) RunPropertySheet(BrowserSheet::kPage);
      return;
    default:
      return;
  }
}

// A folder's sheet, or a document's with its pages from the first page on;
// a document sheet that could not fetch its data shows the error icon.
void CSHLIBSharedLibrary::ShowRecordProperties(const SHLIB_TREE_ITEM& record,
                                               const std::string& folder_name) {
  BoxSelection& selection = TheBackEnd().selection();
  selection.box = static_cast<DWORD>(record.box);
  selection.folder = static_cast<DWORD>(record.folder);
  if (CSHLIBBackEndData::IsFolder(record.record)) {
    RunPropertySheet(BrowserSheet::kFolder);
    return;
  }
  selection.document = static_cast<DWORD>(record.document);
  SHLIBBrowserState& state = TheBrowserState();
  state.property_page_index = 0;
  state.property_folder_name = folder_name;
  if (RunPropertySheet(BrowserSheet::kDocument) == 0) {
    SetStatusMessage(mfd::boxlib::kStatusErrorBitmap);
  }
}
