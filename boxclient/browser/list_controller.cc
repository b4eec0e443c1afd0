// The list controller's set-up and views: the columns of each level, the
// box list's rows, the details of a level's rows, the view and thumbnail
// size commands and the image lists they show.

#include "boxclient/browser/list_controller.h"

#include <cstddef>
#include <string>

#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/remembered_settings.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/registry_values.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/locale/locale.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/text_metrics.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

// Named rather than anonymous: the library builds in unity units.
namespace list_views {

constexpr int kSmallSide = 16;
constexpr int kColumnCount = 7;
constexpr int kNameColumnWidth = 120;
constexpr int kSizeColumn = 4;
constexpr char kNoValue[] = "------";
constexpr UINT kProtectedText = 285;
constexpr UINT kOpenText = 286;
constexpr UINT kBoxKindText = 293;
constexpr UINT kListViewText = 188;
constexpr UINT kDetailsViewText = 256;
constexpr UINT kThumbnailsViewText = 187;
constexpr char kViewValue[] = "Last Selected View";
constexpr char kThumbnailSizeValue[] = "Thumbnail Size";
constexpr UINT kByText = 261;
constexpr UINT kDpiText = 215;
constexpr UINT kKilobytesText = 272;
constexpr UINT kAttributeTexts[][2] = {{0, 211}, {1, 212}, {2, 213}, {10, 214}};

struct ColumnSpec {
  UINT header;
  int format;
};

// Columns 0-6 of list 4005 at the box list and at a box's top level or a
// folder; the pages level is the pages view's.
constexpr ColumnSpec kBoxColumns[kColumnCount] = {
    {180, LVCFMT_LEFT}, {285, LVCFMT_LEFT}, {70, LVCFMT_LEFT},  {154, LVCFMT_RIGHT},
    {58, LVCFMT_RIGHT}, {292, LVCFMT_LEFT}, {283, LVCFMT_LEFT},
};
constexpr ColumnSpec kItemColumns[kColumnCount] = {
    {180, LVCFMT_LEFT}, {60, LVCFMT_LEFT},  {154, LVCFMT_RIGHT}, {61, LVCFMT_LEFT},
    {58, LVCFMT_RIGHT}, {292, LVCFMT_LEFT}, {283, LVCFMT_LEFT},
};
constexpr ColumnSpec kPageColumns[kColumnCount] = {
    {55, LVCFMT_LEFT}, {70, LVCFMT_LEFT}, {64, LVCFMT_LEFT},  {61, LVCFMT_LEFT},
    {66, LVCFMT_LEFT}, {68, LVCFMT_RIGHT}, {58, LVCFMT_RIGHT},
};

std::string BoxRowText(const BOX_RECORD& box) {
  return NumberedBoxName(box.number, ShownName(box.name));
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE extent{};
  if (!GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent)) return 0;
  return static_cast<int>(extent.cx);
}

}  // namespace list_views

using namespace list_views;  // NOLINT: the views' columns and texts

ListController::ListController(const ListControls& controls, const HMODULE& language, int mode,
                               BrowserFeedback& feedback, ListHost& host, LoaderSession& loader,
                               ListSelectionMarks& marks, CSHLIBBackEndData& back_end,
                               SHLIBBrowserState& state, SHLIBSelectionState& selection)
    : window_(controls.window),
      list_(controls.list),
      tree_(controls.tree),
      status_bar_(controls.status_bar),
      progress_bar_(controls.progress_bar),
      language_(language),
      mode_(mode),
      feedback_(feedback),
      host_(host),
      loader_(loader),
      marks_(marks),
      back_end_(back_end),
      state_(state),
      selection_(selection) {}

void ListController::SetThumbnailSize(int size) {
  thumbnail_size_ = size;
  saved_thumbnail_size_ = size;
}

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

void ListController::FreeImageLists() {
  list_.SetImageList(nullptr, LVSIL_NORMAL);
  list_.SetImageList(nullptr, LVSIL_SMALL);
  list_images_.reset();
  small_images_.reset();
}

std::string ListController::FormatSystemTime(const SYSTEMTIME& time) {
  char date[100] = {};
  if (GetDateFormat(LOCALE_SYSTEM_DEFAULT, LOCALE_USE_CP_ACP, &time, nullptr, date,
                    sizeof date) == 0) {
    return "";
  }
  char clock[100] = {};
  if (GetTimeFormat(LOCALE_SYSTEM_DEFAULT, LOCALE_USE_CP_ACP, &time, nullptr, clock,
                    sizeof clock) == 0) {
    clock[0] = '\0';
  }
  return std::string(date) + " " + clock;
}

// SetupListColumns changes them for each level afterwards.
int ListController::CreateListColumns() {
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return 0;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  for (int column = 0; column < kColumnCount; ++column) {
    const std::string header = Text(kBoxColumns[column].header);
    int width = column == 0 ? kNameColumnWidth : TextWidth(dc, header);
    // The size column's numbers need room beyond its header.
    if (column == kSizeColumn) width += static_cast<int>(metrics.tmAveCharWidth);
    list_.InsertColumn(column, header, kBoxColumns[column].format, width);
  }
  ReleaseDC(list_.m_hWnd, dc);
  return 1;
}

int ListController::SetupListColumns() {
  if (!feedback_.HasLanguage()) return 1;
  const ItemData data = host_.SelectedTreeData();
  const ColumnSpec* columns = nullptr;
  switch (KindOf(data)) {
    case ItemKind::kRoot:
      columns = kBoxColumns;
      break;
    case ItemKind::kBox:
      columns = kItemColumns;
      break;
    case ItemKind::kRecord: {
      const SHLIB_TREE_ITEM* record = RecordOf(data);
      if (record->record == nullptr) return 0;
      columns = CSHLIBBackEndData::IsFolder(record->record) ? kItemColumns : kPageColumns;
      break;
    }
    default:
      return 0;
  }
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return 0;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  for (int column = 0; column < kColumnCount; ++column) {
    std::string header = Text(columns[column].header);
    int width = TextWidth(dc, header) + static_cast<int>(metrics.tmMaxCharWidth);
    if (column == 0) {
      width = columns == kPageColumns ? kSmallSide + width : kNameColumnWidth;
    }
    LVCOLUMN spec;
    spec.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    spec.fmt = columns[column].format;
    spec.cx = width;
    spec.pszText = header.data();
    list_.SetColumn(column, &spec);
  }
  ReleaseDC(list_.m_hWnd, dc);
  return 1;
}

// 128-pixel box icons at the device root chosen in the tree; the chosen
// thumbnail size elsewhere.
int ListController::ListImageSide() const {
  if (KindOf(host_.SelectedTreeData()) == ItemKind::kRoot && !state_.list_selection_active) {
    return kBoxIconSide;
  }
  return CSHLIBBackEndData::ThumbnailSide(thumbnail_size_);
}

CImageList* ListController::CreateListImageList(bool with_small) {
  list_.SetImageList(nullptr, LVSIL_NORMAL);
  list_images_.reset();
  if (tree_.GetSelectedItem() == nullptr) return nullptr;
  const int side = ListImageSide();
  auto normal = std::make_unique<CImageList>();
  if (!normal->Create(side, side, ILC_COLOR32, 0, 10)) return nullptr;
  if (with_small) {
    list_.SetImageList(nullptr, LVSIL_SMALL);
    small_images_ = std::make_unique<CImageList>();
    CBitmap images;
    const bool boxes = side == kBoxIconSide;
    if (!small_images_->Create(kSmallSide, kSmallSide, ILC_COLOR32 | ILC_MASK, 12, 1) ||
        !images.LoadBitmap(boxes ? kBoxSmallBitmap : kItemSmallBitmap) ||
        small_images_->Add(&images, kImageMask) < 0) {
      small_images_.reset();
      return nullptr;
    }
    list_.SetImageList(small_images_.get(), LVSIL_SMALL);
  }
  // Five 85-pixel thumbnails to a row.
  list_.SetIconSpacing(-1, -1);
  if (side == CSHLIBBackEndData::ThumbnailSide(1)) {
    TEXTMETRIC metrics{};
    HDC dc = GetDC(list_.m_hWnd);
    if (dc != nullptr) {
      GetTextMetrics(dc, &metrics);
      ReleaseDC(list_.m_hWnd, dc);
    }
    list_.SetIconSpacing(side + side / 3 + 1, side + 2 * static_cast<int>(metrics.tmHeight));
    const RECT area{0, 0, (side + side / 3) * 5, 0};
    list_.SetWorkAreas(1, &area);
  }
  list_images_ = std::move(normal);
  list_.SetImageList(list_images_.get(), LVSIL_NORMAL);
  return list_images_.get();
}

void ListController::FillBoxList() {
  if (!feedback_.HasLanguage()) return;
  list_.DeleteAllItems();
  CBitmap icons;
  CImageList* images = CreateListImageList(true);
  const std::span<const BOX_RECORD> boxes = host_.BoxList();
  if (images == nullptr || !icons.LoadBitmap(kBoxIconsBitmap) ||
      images->Add(&icons, kImageMask) < 0 || boxes.data() == nullptr || SetupListColumns() != 1) {
    list_.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    return;
  }
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return;
  for (std::size_t i = 0; i < boxes.size(); ++i) InsertBoxRow(static_cast<int>(i), boxes[i], dc);
  ReleaseDC(list_.m_hWnd, dc);
}

void ListController::InsertBoxRow(int index, const BOX_RECORD& box, HDC dc) {
  const bool locked = box.protection == 1;
  const std::string name = BoxRowText(box);
  const int row = list_.InsertItem(index, name, locked ? 0 : 1);
  list_.SetItemData(row, BoxItemData(index));
  FitColumnToText(name, 0, dc);
  const std::string cells[] = {Text(locked ? kProtectedText : kOpenText), Text(kBoxKindText),
                               kNoValue, kNoValue, kNoValue, FormatSystemTime(box.time)};
  int column = 1;
  for (const std::string& cell : cells) {
    list_.SetItemText(row, column, cell);
    FitColumnToText(cell, column++, dc);
  }
}

void ListController::FillLevelDetails(bool box_top) {
  CWaitCursor wait;
  if (!feedback_.HasLanguage() || (box_top && loader_.collection() == nullptr)) return;
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return;
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    const SHLIB_TREE_ITEM* record = RecordOf(list_.GetItemData(row));
    if (record == nullptr || record->record == nullptr) break;
    FillRowDetails(row, *record->record, dc);
  }
  ReleaseDC(list_.m_hWnd, dc);
}

// Columns 1-6 of a document row; a folder row has no colour mode, pages,
// attribute or size.
void ListController::FillRowDetails(int row, const BOX_COLLECTION_ENTRY& entry, HDC dc) {
  const bool folder = CSHLIBBackEndData::IsFolder(&entry) != 0;
  const std::string cells[] = {
      folder ? kNoValue : back_end_.GetColorModeText(entry.colour_mode),
      folder ? kNoValue : std::to_string(entry.pages),
      folder ? kNoValue : GetAttributeText(static_cast<int>(entry.attribute)),
      folder ? kNoValue : back_end_.FormatDocumentSize(&entry),
      FormatSystemTime(entry.created),
      FormatSystemTime(entry.modified)};
  int column = 1;
  for (const std::string& cell : cells) {
    list_.SetItemText(row, column, cell);
    FitColumnToText(cell, column++, dc);
  }
}

int ListController::FillPageDetails(const SHLIB_TREE_ITEM* document) {
  CWaitCursor wait;
  if (document == nullptr || !feedback_.HasLanguage()) return 0;
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return 0;
  const std::string by = " " + Text(kByText) + " ";
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    const BOX_PAGE_RECORD* page = PageOf(list_.GetItemData(row));
    if (page == nullptr) continue;
    const std::string cells[] = {
        back_end_.GetColorModeText(page->colour_mode),
        std::to_string(page->x_resolution / 10) + by + std::to_string(page->y_resolution / 10) +
            " " + Text(kDpiText),
        GetAttributeText(static_cast<int>(page->attribute)),
        std::to_string(page->width) + by + std::to_string(page->height),
        back_end_.GetPaperSizeText(page->paper_size),
        std::to_string((static_cast<unsigned long long>(page->size) + 1023) / 1024) + " " +
            Text(kKilobytesText)};
    int column = 1;
    for (const std::string& cell : cells) {
      list_.SetItemText(row, column, cell);
      FitColumnToText(cell, column++, dc);
    }
  }
  ReleaseDC(list_.m_hWnd, dc);
  return 1;
}

std::string ListController::GetAttributeText(int code) const {
  if (!feedback_.HasLanguage()) return "";
  for (const auto& [attribute, text] : kAttributeTexts) {
    if (static_cast<int>(attribute) == code) return Text(text);
  }
  return "";
}

void ListController::FitColumnToText(const std::string& text, int column, HDC dc) {
  if (view_style_ != kViewDetails) return;
  const int width = dc != nullptr ? TextWidth(dc, text) : 0;
  if (list_.GetColumnWidth(column) < width) list_.SetColumnWidth(column, width);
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
    for (int column = 1; column < kColumnCount && dc != nullptr; ++column) {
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
