// The tree's folder and document items: their records, their removal and
// the pictures of expanded folders and boxes.

#include "boxclient/browser/box_tree.h"

#include <new>
#include <string>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tree_images.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"

using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

using namespace tree_images;  // NOLINT: the tree's image numbers

// Turns the entries of a collection into tree items and takes them away again. AddDocumentsToTree
// walks a folder's collection, NewEntryRecord makes a record for an entry, and InsertEntryItem
// ties that record to a new item through the item's data. Removal runs the other way: the
// children, then the record with its pages, then the item. While items go, rebuilding_ is set so
// that OnSelchanged ignores the selection changes this causes.
constexpr UINT kExpandedOnce = 0x0040;  // TVIS_EXPANDEDONCE
constexpr UINT kCollapsedSelected = kExpandedOnce | TVIS_SELECTED;
constexpr UINT kExpandedSelected = kExpandedOnce | TVIS_EXPANDED | TVIS_SELECTED;

// Sets the selected image and keeps the normal one.
void SetSelectedImage(CTreeCtrl& tree, HTREEITEM item, int selected_image) {
  int image = 0;
  int old_selected = 0;
  tree.GetItemImage(item, image, old_selected);
  tree.SetItemImage(item, image, selected_image);
}

}  // namespace

// The results are positions in the whole image list, not in the strip: mode 2 gives 10, the sixth
// image of the strip that starts at 5. A mode outside the four cases gets 6.
int BoxTree::GetTreeImageIndex(const BOX_COLLECTION_ENTRY* entry) {
  switch (CSHLIBBackEndData::GetDocumentColorMode(entry)) {
    case 1:
      return 9;
    case 2:
      return 10;
    case 3:
      return 8;
    case 10:
      return 7;
    default:
      return 6;
  }
}

// A folder inside the folder becomes an item of its own, so that its own
// contents are read when it is chosen, never its parent's.
bool BoxTree::AddDocumentsToTree(SHLIB_TREE_ITEM* folder, HTREEITEM parent) {
  CWaitCursor wait;
  const int count = loader_.CollectionCount(folder->box, folder->folder);
  BOX_COLLECTION_ENTRY* collection = loader_.FindCollection(folder->box, folder->folder);
  if (collection == nullptr) return false;
  folder->contents = collection;
  for (int i = 0; i < count; ++i) {
    BOX_COLLECTION_ENTRY* entry = CSHLIBBackEndData::GetCollectionItem(
        collection, static_cast<DWORD>(count), static_cast<DWORD>(i));
    if (entry == nullptr) return false;
    SHLIB_TREE_ITEM* record = NewEntryRecord(folder->box, folder->folder, entry);
    if (record == nullptr) {
      MessageBox(window_.m_hWnd, Text(kOutOfMemoryText), Text(kErrorCaption).c_str(), MB_ICONERROR);
      continue;
    }
    InsertEntryItem(record, parent);
  }
  return true;
}

SHLIB_TREE_ITEM* BoxTree::NewEntryRecord(int box, int parent_folder, BOX_COLLECTION_ENTRY* entry) {
  const int number = static_cast<int>(CSHLIBBackEndData::GetItemId(entry));
  const bool folder = CSHLIBBackEndData::IsFolder(entry) != 0;
  // A folder's record carries its own number as the folder and 0 as the document; a document's
  // carries its parent's. Folder 7 gives folder 7, document 0; document 5 inside it gives folder
  // 7, document 5.
  return records_.Add(SHLIB_TREE_ITEM{
      box, folder ? number : parent_folder, folder ? 0 : number, 0, entry, nullptr, 0, 0xFFFF});
}

void BoxTree::InsertEntryItem(SHLIB_TREE_ITEM* record, HTREEITEM parent) {
  const BOX_COLLECTION_ENTRY* entry = record->record;
  const bool folder = CSHLIBBackEndData::IsFolder(entry) != 0;
  const int image = folder ? kClosedFolderImage : GetTreeImageIndex(entry);
  HTREEITEM item = tree_.InsertItem(ShownName(entry->name), image,
                                    folder ? kOpenFolderImage : image, parent, TVI_LAST);
  if (item == nullptr) {
    // No item would lead DeleteTreeItem to this record, so it is dropped here.
    records_.Remove(record);
    return;
  }
  tree_.SetItemData(item, RecordItemData(record));
  if (folder && entry->documents > 0) AnnounceChildren(item, true);
}

void BoxTree::AnnounceChildren(HTREEITEM item, bool some) {
  TVITEM announce;
  // The mask limits the call to cChildren, so the fields left unset are not read.
  announce.mask = TVIF_CHILDREN;
  announce.hItem = item;
  announce.cChildren = some ? 1 : 0;
  tree_.SetItem(&announce);
}

void BoxTree::DeleteTreeChildren(HTREEITEM item) {
  // The earlier value is put back at the end, so a call made inside another rebuild does not end
  // it.
  const bool was_rebuilding = rebuilding_;
  rebuilding_ = true;
  while (HTREEITEM child = tree_.GetChildItem(item)) DeleteTreeItem(child);
  rebuilding_ = was_rebuilding;
}

// Children first, so that no record outlives its item.
void BoxTree::DeleteTreeItem(HTREEITEM item) {
  while (HTREEITEM child = tree_.GetChildItem(item)) DeleteTreeItem(child);
  if (SHLIB_TREE_ITEM* record = RecordOf(tree_.GetItemData(item))) {
    FreeDocumentPages(record);
    records_.Remove(record);
  }
  // The record is already gone; clearing the data keeps a notification sent during the deletion
  // from reaching it.
  tree_.SetItemData(item, 0);
  tree_.DeleteItem(item);
}

void BoxTree::DeleteItemAndShow(HTREEITEM item, HTREEITEM next) {
  rebuilding_ = true;
  DeleteTreeItem(item);
  // With the selection emptied quietly, selecting next afterwards is a change even if the tree had
  // already moved there by itself, so OnSelchanged shows its contents.
  tree_.SelectItem(nullptr);
  rebuilding_ = false;
  tree_.SelectItem(next);
}

void BoxTree::UpdateFolderImage(UINT state, ItemData data, HTREEITEM item) {
  // Exact match: 0x42 is collapsed and 0x62 expanded, both selected; an extra bit or an unselected
  // item leaves the picture alone.
  if (state != kCollapsedSelected && state != kExpandedSelected) return;
  const bool expanded = state == kExpandedSelected;
  if (const SHLIB_TREE_ITEM* record = RecordOf(data)) {
    if (record->record == nullptr || !CSHLIBBackEndData::IsFolder(record->record)) return;
    SetSelectedImage(tree_, item, expanded ? kOpenFolderImage : kClosedFolderImage);
    return;
  }
  const BOX_RECORD* box = box_record(context_.state.current_box_index);
  if (KindOf(data) != ItemKind::kBox || box == nullptr) return;
  const bool locked = box->protection == 1;
  const int image = locked ? (expanded ? kProtectedBoxOpenImage : kProtectedBoxImage)
                           : (expanded ? kOpenBoxOpenImage : kOpenBoxImage);
  SetSelectedImage(tree_, item, image);
}
