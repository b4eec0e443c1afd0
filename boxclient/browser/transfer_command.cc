// The transfer command: what the user chose, from the list's selection or
// the tree's item, handed to the download session; and the shown level
// read again when the device says the document changed meanwhile.

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/selection.h"

void CSHLIBSharedLibrary::OnTransfer() {
  if (!HasLanguage()) return;
  downloads_.EndProgress();
  ReplaceSelectedPages(nullptr);
  const int first_row = TheBrowserState().list_selection_active
                            ? m_wndList.GetNextItem(-1, LVNI_SELECTED) + 1
                            : 0;
  SHLIB_TREE_ITEM* item = nullptr;
  if (selection_marks_.page_selection) {
    if (first_row == 0) return;
  } else {
    item = RecordOf(first_row == 0 || selection_marks_.multi_page_selection
                        ? SelectedTreeData()
                        : m_wndList.GetItemData(first_row - 1));
  }
  downloads_.Transfer(item, first_row, selection_marks_);
}

int CSHLIBSharedLibrary::ReloadShownLevel() {
  StopLoader();
  DeleteBitmapFiles(TheBrowserState().temp_folder_path);
  m_wndList.DeleteAllItems();
  const ItemData data = SelectedTreeData();
  if (KindOf(data) == ItemKind::kBox) return LoadBoxContents(false);
  SHLIB_TREE_ITEM* record = RecordOf(data);
  if (record == nullptr || record->record == nullptr) return 0;
  if (CSHLIBBackEndData::IsFolder(record->record)) return LoadFolderContents(record, false);
  return LoadDocumentPages(record, false, false);
}
