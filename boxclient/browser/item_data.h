// What a tree item or a list row of the browser carries as its item data:
// the device root, a box by its index in the box list, a folder or
// document record (SHLIB_TREE_ITEM) or a page record. The kind travels in
// the value's two low bits, so a box index of any size never reads as the
// root or a record, and a record never reads as a box.
#pragma once

#include <cstdint>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "platform/boxaccess/box_access.h"

enum class ItemKind { kNone, kRoot, kBox, kRecord, kPage };

using ItemData = std::uintptr_t;

ItemData RootItemData();
ItemData BoxItemData(int index);
ItemData RecordItemData(SHLIB_TREE_ITEM* record);
ItemData PageItemData(BOX_PAGE_RECORD* page);

// kNone for 0 (an item without data).
ItemKind KindOf(ItemData data);
// -1 unless `data` is a box.
int BoxIndexOf(ItemData data);
// NULL unless `data` is of that kind.
SHLIB_TREE_ITEM* RecordOf(ItemData data);
BOX_PAGE_RECORD* PageOf(ItemData data);

// A document record's page list, which its `contents` hold; NULL when none
// was read.
PageList* DocumentPages(const SHLIB_TREE_ITEM* record);
// Gives the document record `pages`, freeing the list it had.
void SetDocumentPages(SHLIB_TREE_ITEM* record, PageList pages);
// Frees a document record's page list; a folder's contents are borrowed
// from the collection cache and stay.
void FreeDocumentPages(SHLIB_TREE_ITEM* record);
