// The bits of CSHLIBSharedLibrary::UpdateMenus: which menu item, tool-bar
// button and dialog button each bit rewrites, in the order they are
// handled.
#pragma once

#include <span>

#include "platform/win32/types.h"

namespace menu_bits {

inline constexpr unsigned kTransfer = 0x1;
inline constexpr unsigned kDelete = 0x2;
inline constexpr unsigned kProperties = 0x4;
inline constexpr unsigned kSelectAll = 0x8;
inline constexpr unsigned kListView = 0x10;
inline constexpr unsigned kDetailsView = 0x20;
inline constexpr unsigned kThumbnailSizes = 0x40;
inline constexpr unsigned kThumbnailSize1 = 0x80;
inline constexpr unsigned kThumbnailSize2 = 0x100;
inline constexpr unsigned kThumbnailSize3 = 0x200;
inline constexpr unsigned kSorting = 0x400;
inline constexpr unsigned kSortByName = 0x800;
inline constexpr unsigned kSortByType = 0x1000;
inline constexpr unsigned kSortBySize = 0x2000;
inline constexpr unsigned kSortByDate = 0x4000;
inline constexpr unsigned kRefresh = 0x8000;
inline constexpr unsigned kAutoDownload = 0x10000;
inline constexpr unsigned kDeviceDiscovery = 0x20000;
inline constexpr unsigned kDeviceSelection = 0x40000;
inline constexpr unsigned kShrinkToHalf = 0x80000;
inline constexpr unsigned kAutoDownloadStart = 0x100000;
inline constexpr unsigned kAutoDownloadStop = 0x200000;
inline constexpr unsigned kAutoDownloadSummary = 0x400000;
// The items of the automatic-download pop-up, which TWAIN mode has not.
inline constexpr unsigned kAutoDownloadItems =
    kAutoDownloadStart | kAutoDownloadStop | kAutoDownloadSummary;
// The menus of a browser without connection: these greyed, those enabled.
inline constexpr unsigned kOfflineGreyed = 0x1228F;
inline constexpr unsigned kOfflineEnabled = kSortByDate | kRefresh;

}  // namespace menu_bits

// One bit's item: pop-up `popup` of the menu bar, then `position` in it,
// then `inner` in the pop-up there (-1: the item at `position` itself).
struct MenuBit {
  unsigned bit;
  int popup;
  int position;
  int inner;
  UINT command;   // 0 for a pop-up item, which keeps its sub-menu
  UINT caption;   // QXLang text
  int tool_button = -1;  // index in the tool bar, -1 none
  int dialog_button = 0;  // 4006 or 4007, 0 none
};

// Every bit, in the order UpdateMenus handles them.
std::span<const MenuBit> MenuBitTable();

// The caption of `bit`'s item: the table's, or the mode's (transfer) or the
// date caption's (sorting by date).
UINT MenuBitCaption(const MenuBit& bit, int mode, bool date_caption);
