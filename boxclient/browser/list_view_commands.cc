// The list controller's view commands: the list, details and thumbnails
// styles, the thumbnail sizes, and the view the set-up remembered.

#include <string>

#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/list_controller.h"
#include "boxclient/browser/remembered_settings.h"
#include "boxclient/registry_values.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"

using namespace mfd::boxlib;  // NOLINT: the browser's ids

// Named rather than anonymous: the library builds in unity units.
namespace list_view_commands {

constexpr UINT kListViewText = 188;
constexpr UINT kDetailsViewText = 256;
constexpr UINT kThumbnailsViewText = 187;
constexpr char kViewValue[] = "Last Selected View";
constexpr char kThumbnailSizeValue[] = "Thumbnail Size";

}  // namespace list_view_commands

using namespace list_view_commands;  // NOLINT: the commands' texts and values

void ListController::ApplyRememberedView(const std::string& thumbnails_text,
                                         const std::string& details_text) {
  const std::string& view = state_.device.view_text;
  UINT command = kCmdListView;
  DWORD style = LVS_LIST;
  view_style_ = kViewList;
  if (view == thumbnails_text) {
    view_style_ = kViewThumbnails;
    style = LVS_ICON;
    command = kCmdThumbnailSize1 + static_cast<UINT>(thumbnail_size_ - 1);
  } else if (view == details_text) {
    view_style_ = kViewDetails;
    style = LVS_REPORT;
    command = kCmdDetailsView;
  }
  list_.ModifyStyle(LVS_TYPEMASK, style);
  if (CMenu* menu = window_.GetMenu()) menu->CheckMenuItem(command, MF_BYCOMMAND | MF_CHECKED);
}

// The view shown, by its language text, in memory and remembered.
void ListController::RememberView(const std::string& text) {
  state_.device.view_text = text;
  RememberValue(RegValueEntry{kViewValue, 0, text, RegValueEntry::kText});
}

void ListController::OnViewList() {
  ShowInRows(kViewList, kCmdListView, LVS_LIST, kListViewText);
}

void ListController::OnViewDetails() {
  ShowInRows(kViewDetails, kCmdDetailsView, LVS_REPORT, kDetailsViewText);
}

// The list or the details style (`style`, the list's `type`) chosen by
// View menu item `command` and remembered by its text `text`: the rows
// with their small images, Select All's check kept.
void ListController::ShowInRows(int style, UINT command, DWORD type, UINT text) {
  if (view_style_ == style) return;
  const bool all_selected = CheckViewItem(command);
  list_.ModifyStyle(LVS_TYPEMASK, type);
  view_style_ = style;
  RememberView(Text(text));
  ShowSmallImages();
  if (all_selected) CheckMenuCommand(kCmdSelectAll);
}

// The shown level loaded again as thumbnails; the box icons at the device
// root need no load, only the user's order again.
void ListController::OnViewThumbnails() {
  if (view_style_ == kViewThumbnails) return;
  CWaitCursor wait;
  if (CMenu* menu = window_.GetMenu()) {
    for (UINT item : {kCmdListView, kCmdDetailsView, kCmdSelectAll}) {
      menu->CheckMenuItem(item, MF_BYCOMMAND | MF_UNCHECKED);
    }
  }
  const ItemData selected = host_.SelectedTreeData();
  SHLIB_TREE_ITEM* record = RecordOf(selected);
  if (KindOf(selected) == ItemKind::kNone || (record != nullptr && record->record == nullptr)) {
    return;
  }
  view_style_ = kViewThumbnails;
  RememberView(Text(kThumbnailsViewText));
  list_.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  if (KindOf(selected) == ItemKind::kRoot) {
    ShowSmallImages();
    SortAgain(false);
  } else if (KindOf(selected) == ItemKind::kBox) {
    LoadBoxContents(true);
  } else if (CSHLIBBackEndData::IsFolder(record->record)) {
    LoadFolderContents(record, true);
  } else {
    LoadDocumentPages(record, true, false);
  }
}

// Checks `command` and unchecks the other view and size items; answers
// whether Select All was checked.
bool ListController::CheckViewItem(UINT command) {
  CMenu* menu = window_.GetMenu();
  if (menu == nullptr) return false;
  const bool all_selected =
      (menu->GetMenuState(kCmdSelectAll, MF_BYCOMMAND) & MF_CHECKED) != 0;
  for (UINT item : {kCmdDetailsView, kCmdListView, kCmdThumbnailSize1, kCmdThumbnailSize2,
                    kCmdThumbnailSize3}) {
    menu->CheckMenuItem(item, MF_BYCOMMAND | (item == command ? MF_CHECKED : MF_UNCHECKED));
  }
  return all_selected;
}

void ListController::CheckMenuCommand(UINT command) {
  if (CMenu* menu = window_.GetMenu()) menu->CheckMenuItem(command, MF_BYCOMMAND | MF_CHECKED);
}

// Every row with its image of the details and list styles and its own text;
// in the details style the columns are widened to their texts.
void ListController::ShowSmallImages() {
  HDC dc = GetDC(list_.m_hWnd);
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    const ItemData data = list_.GetItemData(row);
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = SmallImageOf(data);
    list_.SetItem(&item);
    if (const SHLIB_TREE_ITEM* record = RecordOf(data); record != nullptr && record->record) {
      list_.SetItemText(row, 0, ShownName(record->record->name));
    }
    for (int column = 1; column < kListColumnCount && dc != nullptr; ++column) {
      FitColumnToText(list_.GetItemText(row, column), column, dc);
    }
  }
  if (dc != nullptr) ReleaseDC(list_.m_hWnd, dc);
}

// A row's image in the details and list styles.
int ListController::SmallImageOf(ItemData data) const {
  switch (KindOf(data)) {
    case ItemKind::kBox: {
      const BOX_RECORD* box = BoxAt(BoxIndexOf(data));
      return box != nullptr && box->protection == 1 ? 0 : 1;
    }
    case ItemKind::kRecord: {
      const BOX_COLLECTION_ENTRY* entry = RecordOf(data)->record;
      return CSHLIBBackEndData::IsFolder(entry) ? kFolderSmallImage : ListImageIndex(entry);
    }
    default:
      return 0;
  }
}

void ListController::OnThumbnailSize(UINT command) {
  const int size = static_cast<int>(command - kCmdThumbnailSize1) + 1;
  if (thumbnail_size_ == size && view_style_ == kViewThumbnails &&
      (size != 1 || !state_.large_list_fallback)) {
    return;
  }
  if (CMenu* menu = window_.GetMenu()) {
    for (UINT item : {kCmdThumbnailSize1, kCmdThumbnailSize2, kCmdThumbnailSize3, kCmdSelectAll}) {
      menu->CheckMenuItem(item, MF_BYCOMMAND | MF_UNCHECKED);
    }
    menu->CheckMenuItem(command, MF_BYCOMMAND | MF_CHECKED);
  }
  thumbnail_size_ = size;
  state_.device.thumbnail_size = size;
  RememberValue(RegValueEntry{kThumbnailSizeValue, static_cast<DWORD>(size), "",
                              RegValueEntry::kDword});
  ApplyThumbnailSize();
}

// Thumbnails at the chosen size: the box icons keep theirs; rows already
// in thumbnails are redrawn from their placeholder files; a level shown in
// another style is loaded again.
void ListController::ApplyThumbnailSize() {
  if (CMenu* menu = window_.GetMenu()) {
    menu->CheckMenuItem(kCmdDetailsView, MF_BYCOMMAND | MF_UNCHECKED);
    menu->CheckMenuItem(kCmdListView, MF_BYCOMMAND | MF_UNCHECKED);
  }
  const ItemData selected = host_.SelectedTreeData();
  if (KindOf(selected) == ItemKind::kNone) return;
  const bool was_thumbnails = view_style_ == kViewThumbnails;
  view_style_ = kViewThumbnails;
  RememberView(Text(kThumbnailsViewText));
  if (KindOf(selected) == ItemKind::kRoot) {
    list_.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    return;
  }
  if (!was_thumbnails) {
    list_.DeleteAllItems();
    list_.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    SHLIB_TREE_ITEM* record = RecordOf(selected);
    if (KindOf(selected) == ItemKind::kBox) {
      LoadBoxContents(true);
    } else if (record != nullptr && CSHLIBBackEndData::IsFolder(record->record)) {
      LoadFolderContents(record, true);
    } else if (record != nullptr && record->record != nullptr) {
      LoadDocumentPages(record, true, false);
    }
    return;
  }
  const int rows = list_.GetItemCount();
  CImageList* images = CreateListImageList(false);
  if (images == nullptr || !images->SetImageCount(static_cast<UINT>(rows))) return;
  list_.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  for (int row = 0; row < rows; ++row) {
    if (!RedrawRowThumbnail(row, images)) return;
  }
}

// A row's thumbnail drawn again from its placeholder file: a page's
// numbered by the page, another row's by its place in the collection (the
// loader's numbering, which a sorted list no longer follows).
bool ListController::RedrawRowThumbnail(int row, CImageList* images) {
  const ItemData data = list_.GetItemData(row);
  int number = 0;
  bool folder = false;
  if (const BOX_PAGE_RECORD* page = PageOf(data)) {
    number = static_cast<int>(page->number);
  } else if (const SHLIB_TREE_ITEM* record = RecordOf(data)) {
    number = record->row + 1;
    folder = CSHLIBBackEndData::IsFolder(record->record) != 0;
  } else {
    return false;
  }
  HBITMAP bitmap = CSHLIBBackEndData::CreateThumbnailBitmap(
      thumbnail_size_, Placeholder(number).c_str(), folder ? 1 : 0);
  if (bitmap == nullptr) return false;
  const auto pixels = mfd::ui::ReadBitmapPixels(bitmap);
  DeleteObject(bitmap);
  if (!pixels || !images->Replace(number - 1, *pixels)) return false;
  LVITEM item;
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = number - 1;
  return list_.SetItem(&item) != FALSE;
}
