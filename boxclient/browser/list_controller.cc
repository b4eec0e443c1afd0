// The list controller's set-up and views: the columns of each level, the
// image lists, the box list's rows and the details of a level's rows.

#include "boxclient/browser/list_controller.h"

#include <cstddef>
#include <string>

#include "boxclient/browser/browser_texts.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/locale/locale.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

// Named rather than anonymous: the library builds in unity units.
namespace list_views {

constexpr int kSmallSide = 16;
constexpr int kNameColumnWidth = 120;
constexpr int kSizeColumn = 4;
constexpr char kNoValue[] = "------";
constexpr UINT kProtectedText = 285;
constexpr UINT kOpenText = 286;
constexpr UINT kBoxKindText = 293;
constexpr UINT kByText = 261;
constexpr UINT kDpiText = 215;
constexpr UINT kKilobytesText = 272;
// Pairs of attribute code and text id, searched by GetAttributeText; the codes have a gap, so they
// cannot serve as an index.
constexpr UINT kAttributeTexts[][2] = {{0, 211}, {1, 212}, {2, 213}, {10, 214}};

struct ColumnSpec {
  UINT header;
  int format;
};

// Columns 0-6 of list 4005 at the box list and at a box's top level or a
// folder; the pages level is the pages view's.
constexpr ColumnSpec kBoxColumns[kListColumnCount] = {
    {180, LVCFMT_LEFT}, {285, LVCFMT_LEFT}, {70, LVCFMT_LEFT},  {154, LVCFMT_RIGHT},
    {58, LVCFMT_RIGHT}, {292, LVCFMT_LEFT}, {283, LVCFMT_LEFT},
};
// The order must match the cells FillRowDetails writes: colour mode, pages, attribute, size,
// created, modified in columns 1 to 6.
constexpr ColumnSpec kItemColumns[kListColumnCount] = {
    {180, LVCFMT_LEFT}, {60, LVCFMT_LEFT},  {154, LVCFMT_RIGHT}, {61, LVCFMT_LEFT},
    {58, LVCFMT_RIGHT}, {292, LVCFMT_LEFT}, {283, LVCFMT_LEFT},
};
// Matches the cells of FillPageDetails in the same way, with resolution in column 2 and the size
// in kilobytes last.
constexpr ColumnSpec kPageColumns[kListColumnCount] = {
    {55, LVCFMT_LEFT}, {70, LVCFMT_LEFT}, {64, LVCFMT_LEFT},  {61, LVCFMT_LEFT},
    {66, LVCFMT_LEFT}, {68, LVCFMT_RIGHT}, {58, LVCFMT_RIGHT},
};

std::string BoxRowText(const BOX_RECORD& box) {
  return NumberedBoxName(box.number, ShownName(box.name));
}

// A failed measurement counts as 0, which makes FitColumnToText leave the column as it is.
int TextWidth(HDC dc, const std::string& text) {
  SIZE extent{};
  if (!GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent)) return 0;
  return static_cast<int>(extent.cx);
}

}  // namespace list_views

using namespace list_views;  // NOLINT: the views' columns and texts

ListController::ListController(const ListControls& controls, const BrowserContext& context,
                               ListHost& host, LoaderSession& loader, ListSelectionMarks& marks)
    : window_(controls.window),
      list_(controls.list),
      tree_(controls.tree),
      status_bar_(controls.status_bar),
      progress_bar_(controls.progress_bar),
      language_(context.language),
      mode_(context.mode),
      feedback_(context.feedback),
      host_(host),
      loader_(loader),
      marks_(marks),
      back_end_(context.back_end),
      state_(context.state),
      selection_(context.selection) {}

// The size is a step that ThumbnailSide turns into pixels. The image list on show is not rebuilt
// here; CreateListImageList reads the new size the next time it runs.
void ListController::SetThumbnailSize(int size) {
  thumbnail_size_ = size;
  saved_thumbnail_size_ = size;
}

// The control is detached from both lists before they are destroyed, so it is not left drawing
// from a destroyed one.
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
    // Without a date the whole text is empty, while a failed clock below still leaves the date and
    // a trailing space.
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
  // Inserts all kListColumnCount columns, which SetupListColumns later only rewrites in place.
  // Running this twice on one list would add a second set.
  for (int column = 0; column < kListColumnCount; ++column) {
    const std::string header = Text(kBoxColumns[column].header);
    int width = column == 0 ? kNameColumnWidth : TextWidth(dc, header);
    // The size column's numbers need room beyond its header.
    if (column == kSizeColumn) width += static_cast<int>(metrics.tmAveCharWidth);
    list_.InsertColumn(column, header, kBoxColumns[column].format, width);
  }
  ReleaseDC(list_.m_hWnd, dc);
  return 1;
}

// Picks the columns by the kind of the tree's selected item. Returns 1 without touching them when
// no language is loaded, and 0 when the selection names no level or no device context is to be
// had; FillBoxList gives up on anything but 1.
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
      // Without its entry a record cannot be told to be a folder or a document, so no column set
      // fits.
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
  for (int column = 0; column < kListColumnCount; ++column) {
    std::string header = Text(columns[column].header);
    // One widest character is added as a margin: a header of 40 pixels with tmMaxCharWidth 14
    // gives 54. Column 0 replaces this below, with 70 at the pages level (16 more for the small
    // icon) and a fixed 120 elsewhere.
    int width = TextWidth(dc, header) + static_cast<int>(metrics.tmMaxCharWidth);
    if (column == 0) {
      width = columns == kPageColumns ? kSmallSide + width : kNameColumnWidth;
    }
    LVCOLUMN spec;
    // Only the fields named in the mask are filled in; the rest of spec is uninitialised, so a
    // field added here needs its mask bit as well.
    spec.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    spec.fmt = columns[column].format;
    spec.cx = width;
    // The control wants a writable pointer, which is why header is not const; it has to live until
    // SetColumn returns.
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

// Replaces the large image list by a new one without images, and the small one too when asked, and
// returns the large one for the caller to fill. On NULL the control has no large list, since the
// old one goes before anything can fail. The controller keeps ownership; the pointer holds until
// the next call or FreeImageLists.
CImageList* ListController::CreateListImageList(bool with_small) {
  list_.SetImageList(nullptr, LVSIL_NORMAL);
  list_images_.reset();
  if (tree_.GetSelectedItem() == nullptr) return nullptr;
  const int side = ListImageSide();
  // Kept local until every step has succeeded, so a failure further down leaves list_images_
  // empty.
  auto normal = std::make_unique<CImageList>();
  if (!normal->Create(side, side, ILC_COLOR32, 0, 10)) return nullptr;
  if (with_small) {
    // Detached first, because the assignment below destroys the list the control was using.
    list_.SetImageList(nullptr, LVSIL_SMALL);
    small_images_ = std::make_unique<CImageList>();
    CBitmap images;
    // The side chosen by ListImageSide also tells which small bitmap to load: kBoxIconSide stands
    // for the box list.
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
  // The spacing was just put back to the default, so the wider cells set here for size 1 do not
  // carry over to another size.
  if (side == CSHLIBBackEndData::ThumbnailSide(1)) {
    // Zeroed, so that without a device context the cell height is simply the thumbnail's side.
    TEXTMETRIC metrics{};
    HDC dc = GetDC(list_.m_hWnd);
    if (dc != nullptr) {
      GetTextMetrics(dc, &metrics);
      ReleaseDC(list_.m_hWnd, dc);
    }
    // Room for a third of the side between pictures and two text lines below. A side of 85 gives
    // cells 114 wide (85 + 28 + 1) and a work area of 565 (113 * 5).
    list_.SetIconSpacing(side + side / 3 + 1, side + 2 * static_cast<int>(metrics.tmHeight));
    const RECT area{0, 0, (side + side / 3) * 5, 0};
    list_.SetWorkAreas(1, &area);
  }
  // The member takes ownership before the control is given the list, which has to outlive its use
  // there.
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
  // The order matters: images is checked before Add uses it, and the columns are set up only once
  // the icons are in. A null data pointer means there is no box list; an empty list with a valid
  // pointer passes and shows no rows.
  if (images == nullptr || !icons.LoadBitmap(kBoxIconsBitmap) ||
      images->Add(&icons, kImageMask) < 0 || boxes.data() == nullptr || SetupListColumns() != 1) {
    list_.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    return;
  }
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return;
  // The position in the host's box list becomes the row's item data, so BoxIndexOf on a row leads
  // back to the same box.
  for (std::size_t i = 0; i < boxes.size(); ++i) InsertBoxRow(static_cast<int>(i), boxes[i], dc);
  ReleaseDC(list_.m_hWnd, dc);
}

void ListController::InsertBoxRow(int index, const BOX_RECORD& box, HDC dc) {
  const bool locked = box.protection == 1;
  const std::string name = BoxRowText(box);
  // The row InsertItem reports is used from here on, not index, as the two need not agree in a
  // sorted list.
  const int row = list_.InsertItem(index, name, locked ? 0 : 1);
  list_.SetItemData(row, BoxItemData(index));
  FitColumnToText(name, 0, dc);
  // Columns 1 to 6 in the order of kBoxColumns; the three without a value for a box show dashes.
  const std::string cells[] = {Text(locked ? kProtectedText : kOpenText), Text(kBoxKindText),
                               kNoValue, kNoValue, kNoValue, FormatSystemTime(box.time)};
  int column = 1;
  for (const std::string& cell : cells) {
    list_.SetItemText(row, column, cell);
    FitColumnToText(cell, column++, dc);
  }
}

// Completes rows that are already in the list and carry a record as item data. At a box's top
// level nothing is written until the loader has a collection.
void ListController::FillLevelDetails(bool box_top) {
  CWaitCursor wait;
  if (!feedback_.HasLanguage() || (box_top && loader_.collection() == nullptr)) return;
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return;
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    const SHLIB_TREE_ITEM* record = RecordOf(list_.GetItemData(row));
    // The first row without a record ends the filling, unlike FillPageDetails, which skips such a
    // row and goes on.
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

// The document is only checked for NULL; the values come from the page records the rows point to.
// The page list behind those pointers must therefore stay alive while its rows are shown. Returns
// 1 even when no row held a page.
int ListController::FillPageDetails(const SHLIB_TREE_ITEM* document) {
  CWaitCursor wait;
  if (document == nullptr || !feedback_.HasLanguage()) return 0;
  HDC dc = GetDC(list_.m_hWnd);
  if (dc == nullptr) return 0;
  const std::string by = " " + Text(kByText) + " ";
  for (int row = 0; row < list_.GetItemCount(); ++row) {
    const BOX_PAGE_RECORD* page = PageOf(list_.GetItemData(row));
    if (page == nullptr) continue;
    // Resolutions are divided by 10 with the remainder dropped, so 6000 shows as 600. The size is
    // rounded up to whole kilobytes: 1024 bytes show as 1, 1025 as 2 and 0 as 0. It is widened
    // before 1023 is added, so a size near the 32-bit limit does not wrap.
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
  // A code missing from the table leaves the cell blank.
  return "";
}

// Only ever widens, so after all rows a column fits its widest cell: a column of 60 given texts of
// 45, 90 and 70 ends at 90. Other views than details have no columns to fit, and a null dc
// measures as 0 and changes nothing.
void ListController::FitColumnToText(const std::string& text, int column, HDC dc) {
  if (view_style_ != kViewDetails) return;
  const int width = dc != nullptr ? TextWidth(dc, text) : 0;
  if (list_.GetColumnWidth(column) < width) list_.SetColumnWidth(column, width);
}
