/*
 * Packs a pointer or a box index with a two-bit kind tag into one integer and takes it apart
 * again. The reading functions check the kind through KindOf first, so a value of another kind
 * gives -1 or NULL. The page list helpers own the heap list that a document record's contents
 * point to.
 */
#include "boxclient/browser/item_data.h"

#include <utility>

namespace {

constexpr ItemData kTagMask = 3;
constexpr ItemData kRecordTag = 0;
constexpr ItemData kBoxTag = 1;
constexpr ItemData kRootTag = 2;
constexpr ItemData kPageTag = 3;

static_assert(alignof(SHLIB_TREE_ITEM) >= 4 && alignof(BOX_PAGE_RECORD) >= 4,
              "the tag needs two free low bits");

}  // namespace

ItemData RootItemData() { return kRootTag; }

// Index 5 becomes 21 (5 * 4 + 1), which BoxIndexOf shifts back to 5.
ItemData BoxItemData(int index) { return (static_cast<ItemData>(index) << 2) | kBoxTag; }

ItemData RecordItemData(SHLIB_TREE_ITEM* record) {
  return reinterpret_cast<ItemData>(record) | kRecordTag;
}

ItemData PageItemData(BOX_PAGE_RECORD* page) { return reinterpret_cast<ItemData>(page) | kPageTag; }

ItemKind KindOf(ItemData data) {
  switch (data & kTagMask) {
    case kBoxTag:
      return ItemKind::kBox;
    case kRootTag:
      return ItemKind::kRoot;
    case kPageTag:
      return ItemKind::kPage;
    default:
      return data == 0 ? ItemKind::kNone : ItemKind::kRecord;
  }
}

int BoxIndexOf(ItemData data) {
  return KindOf(data) == ItemKind::kBox ? static_cast<int>(data >> 2) : -1;
}

SHLIB_TREE_ITEM* RecordOf(ItemData data) {
  // The record tag is 0, so the value is the pointer itself and needs no unmasking.
  return KindOf(data) == ItemKind::kRecord ? reinterpret_cast<SHLIB_TREE_ITEM*>(data) : nullptr;
}

BOX_PAGE_RECORD* PageOf(ItemData data) {
  return KindOf(data) == ItemKind::kPage ? reinterpret_cast<BOX_PAGE_RECORD*>(data & ~kTagMask)
                                         : nullptr;
}

PageList* DocumentPages(const SHLIB_TREE_ITEM* record) {
  return static_cast<PageList*>(record->contents);
}

void SetDocumentPages(SHLIB_TREE_ITEM* record, PageList pages) {
  FreeDocumentPages(record);
  record->contents = new PageList(std::move(pages));
}

void FreeDocumentPages(SHLIB_TREE_ITEM* record) {
  if (record->contents == nullptr || CSHLIBBackEndData::IsFolder(record->record)) return;
  delete DocumentPages(record);
  // Cleared so that a second call finds nothing to free.
  record->contents = nullptr;
}
