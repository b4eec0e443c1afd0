// The browser's views: the tree's device root, the box list, the columns of
// each level, the page details, the list view command, the layout with the
// window's least size and the settings list's colours.

#include <algorithm>
#include <cstdio>
#include <string>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/browser_texts.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/remembered_settings.h"
#include "boxclient/browser/shared_library_dialog.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/registry_values.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/locale/locale.h"
#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_metrics.h"

using namespace mfd::boxlib;     // NOLINT: the browser's ids
using namespace browser_texts;  // NOLINT: the browser's texts

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kSmallSide = 16;
constexpr int kColumnCount = 7;
constexpr int kNameColumnWidth = 120;
constexpr int kSizeColumn = 4;
// How much narrower than its first client area the window may be made.
constexpr int kNarrowerThanFirst = 100;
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

// The view shown, by its language text, in memory and remembered.
void RememberView(const std::string& text) {
  TheBrowserState().device.view_text = text;
  RememberValue(RegValueEntry{kViewValue, 0, text, RegValueEntry::kText});
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE extent{};
  if (!GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent)) return 0;
  return static_cast<int>(extent.cx);
}

}  // namespace

int CSHLIBSharedLibrary::LoadBoxList(CSHLIBException* error) {
  DWORD count = 0;
  BoxBlock<BOX_RECORD> records;
  BOX_RECORD* boxes = TheBackEnd().GetBoxList(&count, &records, error);
  if (boxes == nullptr) return 0;
  m_hBoxList = std::move(records);
  box_array_ = boxes;
  m_nBoxCount = static_cast<int>(count);
  return 1;
}

ItemData CSHLIBSharedLibrary::SelectedTreeData() const {
  HTREEITEM item = m_wndTree.GetSelectedItem();
  return item != nullptr ? m_wndTree.GetItemData(item) : 0;
}

HTREEITEM CSHLIBSharedLibrary::CreateTreeImageList() {
  m_wndTree.SetImageList(nullptr, TVSIL_NORMAL);
  tree_images_ = std::make_unique<CImageList>();
  CBitmap device;
  if (!tree_images_->Create(kSmallSide, kSmallSide, ILC_COLOR32 | ILC_MASK, 1, 1) ||
      !device.LoadBitmap(kDeviceTreeBitmap) || tree_images_->Add(&device, kImageMask) < 0) {
    tree_images_.reset();
    return nullptr;
  }
  m_wndTree.SetImageList(tree_images_.get(), TVSIL_NORMAL);
  const DeviceListTexts& device_texts = TheBrowserState().device;
  const std::string& text =
      device_texts.device_name.empty() ? device_texts.device_address : device_texts.device_name;
  HTREEITEM root = m_wndTree.InsertItem(text, 0, 0, TVI_ROOT);
  if (root == nullptr) return nullptr;
  m_wndTree.SetItemData(root, RootItemData());
  m_wndTree.SelectItem(root);
  return root;
}

// SetupListColumns changes them for each level afterwards.
int CSHLIBSharedLibrary::CreateListColumns() {
  HDC dc = GetDC(m_wndList.m_hWnd);
  if (dc == nullptr) return 0;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  for (int column = 0; column < kColumnCount; ++column) {
    const std::string header = Text(kBoxColumns[column].header);
    int width = column == 0 ? kNameColumnWidth : TextWidth(dc, header);
    // The size column's numbers need room beyond its header.
    if (column == kSizeColumn) width += static_cast<int>(metrics.tmAveCharWidth);
    m_wndList.InsertColumn(column, header, kBoxColumns[column].format, width);
  }
  ReleaseDC(m_wndList.m_hWnd, dc);
  return 1;
}

int CSHLIBSharedLibrary::SetupListColumns() {
  if (!HasLanguage()) return 1;
  const ItemData data = SelectedTreeData();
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
  HDC dc = GetDC(m_wndList.m_hWnd);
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
    m_wndList.SetColumn(column, &spec);
  }
  ReleaseDC(m_wndList.m_hWnd, dc);
  return 1;
}

// 128-pixel box icons at the device root chosen in the tree; the chosen
// thumbnail size elsewhere.
int CSHLIBSharedLibrary::ListImageSide() const {
  if (KindOf(SelectedTreeData()) == ItemKind::kRoot && !TheBrowserState().list_selection_active) {
    return kBoxIconSide;
  }
  return CSHLIBBackEndData::ThumbnailSide(m_nThumbnailSize);
}

CImageList* CSHLIBSharedLibrary::CreateListImageList(bool with_small) {
  m_wndList.SetImageList(nullptr, LVSIL_NORMAL);
  list_images_.reset();
  if (m_wndTree.GetSelectedItem() == nullptr) return nullptr;
  const int side = ListImageSide();
  auto normal = std::make_unique<CImageList>();
  if (!normal->Create(side, side, ILC_COLOR32, 0, 10)) return nullptr;
  if (with_small) {
    m_wndList.SetImageList(nullptr, LVSIL_SMALL);
    small_images_ = std::make_unique<CImageList>();
    CBitmap images;
    const bool boxes = side == kBoxIconSide;
    if (!small_images_->Create(kSmallSide, kSmallSide, ILC_COLOR32 | ILC_MASK, 12, 1) ||
        !images.LoadBitmap(boxes ? kBoxSmallBitmap : kItemSmallBitmap) ||
        small_images_->Add(&images, kImageMask) < 0) {
      small_images_.reset();
      return nullptr;
    }
    m_wndList.SetImageList(small_images_.get(), LVSIL_SMALL);
  }
  // Five 85-pixel thumbnails to a row.
  m_wndList.SetIconSpacing(-1, -1);
  if (side == CSHLIBBackEndData::ThumbnailSide(1)) {
    TEXTMETRIC metrics{};
    HDC dc = GetDC(m_wndList.m_hWnd);
    if (dc != nullptr) {
      GetTextMetrics(dc, &metrics);
      ReleaseDC(m_wndList.m_hWnd, dc);
    }
    m_wndList.SetIconSpacing(side + side / 3 + 1, side + 2 * static_cast<int>(metrics.tmHeight));
    const RECT area{0, 0, (side + side / 3) * 5, 0};
    m_wndList.SetWorkAreas(1, &area);
  }
  list_images_ = std::move(normal);
  m_wndList.SetImageList(list_images_.get(), LVSIL_NORMAL);
  return list_images_.get();
}

void CSHLIBSharedLibrary::FillBoxList() {
  if (!HasLanguage()) return;
  m_wndList.DeleteAllItems();
  CBitmap icons;
  CImageList* images = CreateListImageList(true);
  if (images == nullptr || !icons.LoadBitmap(kBoxIconsBitmap) ||
      images->Add(&icons, kImageMask) < 0 || box_array_ == nullptr || SetupListColumns() != 1) {
    m_wndList.SetImageList(nullptr, LVSIL_NORMAL);
    list_images_.reset();
    return;
  }
  HDC dc = GetDC(m_wndList.m_hWnd);
  if (dc == nullptr) return;
  for (int i = 0; i < m_nBoxCount; ++i) InsertBoxRow(i, dc);
  ReleaseDC(m_wndList.m_hWnd, dc);
}

void CSHLIBSharedLibrary::InsertBoxRow(int index, HDC dc) {
  const BOX_RECORD& box = box_array_[index];
  const bool locked = box.protection == 1;
  const std::string name = BoxRowText(box);
  const int row = m_wndList.InsertItem(index, name, locked ? 0 : 1);
  m_wndList.SetItemData(row, BoxItemData(index));
  FitColumnToText(name, 0, dc);
  const std::string cells[] = {Text(locked ? kProtectedText : kOpenText), Text(kBoxKindText),
                               kNoValue, kNoValue, kNoValue, FormatSystemTime(box.time)};
  int column = 1;
  for (const std::string& cell : cells) {
    m_wndList.SetItemText(row, column, cell);
    FitColumnToText(cell, column++, dc);
  }
}

void CSHLIBSharedLibrary::FillBoxTopDetails() { FillLevelDetails(true); }

void CSHLIBSharedLibrary::FillDocumentDetails() { FillLevelDetails(false); }

void CSHLIBSharedLibrary::FillLevelDetails(bool box_top) {
  CWaitCursor wait;
  if (!HasLanguage() || (box_top && loader_.collection() == nullptr)) return;
  HDC dc = GetDC(m_wndList.m_hWnd);
  if (dc == nullptr) return;
  for (int row = 0; row < m_wndList.GetItemCount(); ++row) {
    const SHLIB_TREE_ITEM* record = RecordOf(m_wndList.GetItemData(row));
    if (record == nullptr || record->record == nullptr) break;
    FillRowDetails(row, *record->record, dc);
  }
  ReleaseDC(m_wndList.m_hWnd, dc);
}

// Columns 1-6 of a document row; a folder row has no colour mode, pages,
// attribute or size.
void CSHLIBSharedLibrary::FillRowDetails(int row, const BOX_COLLECTION_ENTRY& entry, HDC dc) {
  const CSHLIBBackEndData& back_end = TheBackEnd();
  const bool folder = CSHLIBBackEndData::IsFolder(&entry) != 0;
  const std::string cells[] = {
      folder ? kNoValue : back_end.GetColorModeText(entry.colour_mode),
      folder ? kNoValue : std::to_string(entry.pages),
      folder ? kNoValue : GetAttributeText(static_cast<int>(entry.attribute)),
      folder ? kNoValue : back_end.FormatDocumentSize(&entry),
      FormatSystemTime(entry.created),
      FormatSystemTime(entry.modified)};
  int column = 1;
  for (const std::string& cell : cells) {
    m_wndList.SetItemText(row, column, cell);
    FitColumnToText(cell, column++, dc);
  }
}

int CSHLIBSharedLibrary::FillPageDetails(const SHLIB_TREE_ITEM* document) {
  CWaitCursor wait;
  if (document == nullptr || !HasLanguage()) return 0;
  HDC dc = GetDC(m_wndList.m_hWnd);
  if (dc == nullptr) return 0;
  const CSHLIBBackEndData& back_end = TheBackEnd();
  const std::string by = " " + Text(kByText) + " ";
  for (int row = 0; row < m_wndList.GetItemCount(); ++row) {
    const BOX_PAGE_RECORD* page = PageOf(m_wndList.GetItemData(row));
    if (page == nullptr) continue;
    const std::string cells[] = {
        back_end.GetColorModeText(page->colour_mode),
        std::to_string(page->x_resolution / 10) + by + std::to_string(page->y_resolution / 10) +
            " " + Text(kDpiText),
        GetAttributeText(static_cast<int>(page->attribute)),
        std::to_string(page->width) + by + std::to_string(page->height),
        back_end.GetPaperSizeText(page->paper_size),
        std::to_string((static_cast<unsigned long long>(page->size) + 1023) / 1024) + " " +
            Text(kKilobytesText)};
    int column = 1;
    for (const std::string& cell : cells) {
      m_wndList.SetItemText(row, column, cell);
      FitColumnToText(cell, column++, dc);
    }
  }
  ReleaseDC(m_wndList.m_hWnd, dc);
  return 1;
}

bool CSHLIBSharedLibrary::BuildSelectedPageList(int first, SHLIB_PAGE_NODE* tail) {
  PageChoice& page_choice_ = downloads_.page_choice();
  const int format_class = page_choice_.format_class;
  page_choice_ = PageChoice{};
  if (first == 0) {
    page_choice_.format_class = format_class;
    return true;
  }
  const BoxSelection& selection = TheBackEnd().selection();
  for (int row = first - 1; row >= 0; row = m_wndList.GetNextItem(row, LVNI_SELECTED)) {
    const ItemData tree_data = SelectedTreeData();
    const SHLIB_TREE_ITEM* tree_record = RecordOf(tree_data);
    if (KindOf(tree_data) == ItemKind::kNone ||
        (tree_record != nullptr && tree_record->record == nullptr)) {
      return false;
    }
    const BOX_PAGE_RECORD* page = PageOf(m_wndList.GetItemData(row));
    if (page == nullptr) return false;
    FoldPageIntoChoice(page->colour_mode, page->attribute, &page_choice_);
    SHLIB_PAGE_NODE* node = NewPageNode(selection.folder, selection.document, *page);
    if (node == nullptr) {
      if (HasLanguage()) {
        BrowserMessageBox(Text(kOutOfMemoryText), kErrorCaption, MB_ICONERROR);
      }
      return false;
    }
    if (tail == nullptr) {
      ReplaceSelectedPages(node);
    } else {
      tail->next = node;
    }
    tail = node;
    ++page_choice_.chosen_pages;
  }
  return true;
}

std::string CSHLIBSharedLibrary::GetAttributeText(int code) const {
  if (!HasLanguage()) return "";
  for (const auto& [attribute, text] : kAttributeTexts) {
    if (static_cast<int>(attribute) == code) return Text(text);
  }
  return "";
}

std::string CSHLIBSharedLibrary::FormatSystemTime(const SYSTEMTIME& time) {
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

void CSHLIBSharedLibrary::FitColumnToText(const std::string& text, int column, HDC dc) {
  if (m_nViewStyle != kViewDetails) return;
  const int width = dc != nullptr ? TextWidth(dc, text) : 0;
  if (m_wndList.GetColumnWidth(column) < width) m_wndList.SetColumnWidth(column, width);
}

void CSHLIBSharedLibrary::OnViewList() {
  if (m_nViewStyle == kViewList) return;
  const bool all_selected = CheckViewItem(kCmdListView);
  m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
  m_nViewStyle = kViewList;
  RememberView(Text(kListViewText));
  ShowSmallImages();
  if (all_selected) CheckMenuCommand(kCmdSelectAll);
}

void CSHLIBSharedLibrary::OnViewDetails() {
  if (m_nViewStyle == kViewDetails) return;
  const bool all_selected = CheckViewItem(kCmdDetailsView);
  m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  m_nViewStyle = kViewDetails;
  RememberView(Text(kDetailsViewText));
  ShowSmallImages();
  if (all_selected) CheckMenuCommand(kCmdSelectAll);
}

// The shown level loaded again as thumbnails; the box icons at the device
// root need no load, only the user's order again.
void CSHLIBSharedLibrary::OnViewThumbnails() {
  if (m_nViewStyle == kViewThumbnails) return;
  CWaitCursor wait;
  if (CMenu* menu = GetMenu()) {
    for (UINT item : {kCmdListView, kCmdDetailsView, kCmdSelectAll}) {
      menu->CheckMenuItem(item, MF_BYCOMMAND | MF_UNCHECKED);
    }
  }
  const ItemData selected = SelectedTreeData();
  SHLIB_TREE_ITEM* record = RecordOf(selected);
  if (KindOf(selected) == ItemKind::kNone || (record != nullptr && record->record == nullptr)) {
    return;
  }
  m_nViewStyle = kViewThumbnails;
  RememberView(Text(kThumbnailsViewText));
  m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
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
bool CSHLIBSharedLibrary::CheckViewItem(UINT command) {
  CMenu* menu = GetMenu();
  if (menu == nullptr) return false;
  const bool all_selected =
      (menu->GetMenuState(kCmdSelectAll, MF_BYCOMMAND) & MF_CHECKED) != 0;
  for (UINT item : {kCmdDetailsView, kCmdListView, kCmdThumbnailSize1, kCmdThumbnailSize2,
                    kCmdThumbnailSize3}) {
    menu->CheckMenuItem(item, MF_BYCOMMAND | (item == command ? MF_CHECKED : MF_UNCHECKED));
  }
  return all_selected;
}

void CSHLIBSharedLibrary::CheckMenuCommand(UINT command) {
  if (CMenu* menu = GetMenu()) menu->CheckMenuItem(command, MF_BYCOMMAND | MF_CHECKED);
}

// Every row with its image of the details and list styles and its own text;
// in the details style the columns are widened to their texts.
void CSHLIBSharedLibrary::ShowSmallImages() {
  HDC dc = GetDC(m_wndList.m_hWnd);
  for (int row = 0; row < m_wndList.GetItemCount(); ++row) {
    const ItemData data = m_wndList.GetItemData(row);
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = SmallImageOf(data);
    m_wndList.SetItem(&item);
    if (const SHLIB_TREE_ITEM* record = RecordOf(data); record != nullptr && record->record) {
      m_wndList.SetItemText(row, 0, ShownName(record->record->name));
    }
    for (int column = 1; column < kColumnCount && dc != nullptr; ++column) {
      FitColumnToText(m_wndList.GetItemText(row, column), column, dc);
    }
  }
  if (dc != nullptr) ReleaseDC(m_wndList.m_hWnd, dc);
}

// A row's image in the details and list styles.
int CSHLIBSharedLibrary::SmallImageOf(ItemData data) const {
  switch (KindOf(data)) {
    case ItemKind::kBox: {
      const int index = BoxIndexOf(data);
      return index < m_nBoxCount && box_array_[index].protection == 1 ? 0 : 1;
    }
    case ItemKind::kRecord: {
      const BOX_COLLECTION_ENTRY* entry = RecordOf(data)->record;
      return CSHLIBBackEndData::IsFolder(entry) ? kFolderSmallImage : GetListImageIndex(entry);
    }
    default:
      return 0;
  }
}

int CSHLIBSharedLibrary::GetListImageIndex(const BOX_COLLECTION_ENTRY* entry) {
  return ListImageIndex(entry);
}

// The table of the window's layout; the progress bar hides.
void CSHLIBSharedLibrary::LayoutControls(int width, int height) {
  struct Place {
    CWnd* control;
    int x, y, cx, cy;
  };
  const Place places[] = {
      {&m_wndToolBar, 7, 0, width, 30},
      {&m_wndStatusBar, 10, height - 20, width - 10, 20},
      {&m_wndTree, 10, 25, 190, height - 100},
      {&m_wndList, 210, 25, width - 220, height - 100},
      {&m_wndSettingsList, 10, height - 65, 190, 35},
      {GetDlgItem(kIdTransferButton), width - 325, height - 65, 95, 25},
      {GetDlgItem(kIdDeleteButton), width - 215, height - 65, 95, 25},
      {GetDlgItem(kIdCloseButton), width - 105, height - 65, 95, 25},
  };
  for (const Place& place : places) {
    if (place.control != nullptr && place.control->GetSafeHwnd() != nullptr) {
      place.control->MoveWindow(place.x, place.y, place.cx, place.cy);
    }
  }
  if (width != 0 && m_wndStatusBar.GetSafeHwnd() != nullptr) {
    const int pane = std::max(0, (width - 10) / 2 - m_wndStatusBar.GetPaneSpacing() - 45);
    const int edges[] = {pane, 2 * pane, -1};
    m_wndStatusBar.SetParts(3, edges);
  }
  if (m_wndProgressBar.GetSafeHwnd() != nullptr) m_wndProgressBar.ShowWindow(SW_HIDE);
  m_wndList.Arrange(LVA_DEFAULT);
}

LRESULT CSHLIBSharedLibrary::OnSize(WPARAM, LPARAM size) {
  if (m_wndTree.GetSafeHwnd() == nullptr) return 0;
  LayoutControls(LOWORD(size), HIWORD(size));
  return 0;
}

LRESULT CSHLIBSharedLibrary::OnCreate(WPARAM, LPARAM) {
  RECT client{};
  GetClientRect(&client);
  m_sizeFirstClient = SIZE{client.right - client.left, client.bottom - client.top};
  return 0;
}

LRESULT CSHLIBSharedLibrary::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  if (m_sizeFirstClient.cx <= 0) return 0;  // not created yet
  auto* limits = reinterpret_cast<MINMAXINFO*>(info);
  limits->ptMinTrackSize = POINT{m_sizeFirstClient.cx - kNarrowerThanFirst, m_sizeFirstClient.cy};
  return 0;
}

// Settings that are on are drawn in red.
void CSHLIBSharedLibrary::OnCustomdrawSettings(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  const SHLIBBrowserState& state = TheBrowserState();
  const DWORD_PTR row = draw->nmcd.dwItemSpec;
  if ((row == 0 && state.device.shrink_to_half == 1) || (row == 1 && state.auto_download_active)) {
    draw->clrText = kRed;
  }
}

void CSHLIBSharedLibrary::OnThumbnailSize(UINT command) {
  const int size = static_cast<int>(command - kCmdThumbnailSize1) + 1;
  SHLIBBrowserState& state = TheBrowserState();
  if (m_nThumbnailSize == size && m_nViewStyle == kViewThumbnails &&
      (size != 1 || !state.large_list_fallback)) {
    return;
  }
  if (CMenu* menu = GetMenu()) {
    for (UINT item : {kCmdThumbnailSize1, kCmdThumbnailSize2, kCmdThumbnailSize3, kCmdSelectAll}) {
      menu->CheckMenuItem(item, MF_BYCOMMAND | MF_UNCHECKED);
    }
    menu->CheckMenuItem(command, MF_BYCOMMAND | MF_CHECKED);
  }
  m_nThumbnailSize = size;
  state.device.thumbnail_size = size;
  RememberValue(RegValueEntry{kThumbnailSizeValue, static_cast<DWORD>(size), "",
                              RegValueEntry::kDword});
  ApplyThumbnailSize();
}

// Thumbnails at the chosen size: the box icons keep theirs; rows already
// in thumbnails are redrawn from their placeholder files; a level shown in
// another style is loaded again.
void CSHLIBSharedLibrary::ApplyThumbnailSize() {
  if (CMenu* menu = GetMenu()) {
    menu->CheckMenuItem(kCmdDetailsView, MF_BYCOMMAND | MF_UNCHECKED);
    menu->CheckMenuItem(kCmdListView, MF_BYCOMMAND | MF_UNCHECKED);
  }
  const ItemData selected = SelectedTreeData();
  if (KindOf(selected) == ItemKind::kNone) return;
  const bool was_thumbnails = m_nViewStyle == kViewThumbnails;
  m_nViewStyle = kViewThumbnails;
  RememberView(Text(kThumbnailsViewText));
  if (KindOf(selected) == ItemKind::kRoot) {
    m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    return;
  }
  if (!was_thumbnails) {
    m_wndList.DeleteAllItems();
    m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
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
  const int rows = m_wndList.GetItemCount();
  CImageList* images = CreateListImageList(false);
  if (images == nullptr || !images->SetImageCount(static_cast<UINT>(rows))) return;
  m_wndList.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
  for (int row = 0; row < rows; ++row) {
    if (!RedrawRowThumbnail(row, images)) return;
  }
}

// A row's thumbnail drawn again from its placeholder file: a page's
// numbered by the page, another row's by its place in the collection (the
// loader's numbering, which a sorted list no longer follows).
bool CSHLIBSharedLibrary::RedrawRowThumbnail(int row, CImageList* images) {
  const ItemData data = m_wndList.GetItemData(row);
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
      m_nThumbnailSize, DummyBitmapPath(number).c_str(), folder ? 1 : 0);
  if (bitmap == nullptr) return false;
  const auto pixels = mfd::ui::ReadBitmapPixels(bitmap);
  DeleteObject(bitmap);
  if (!pixels || !images->Replace(number - 1, *pixels)) return false;
  LVITEM item;
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = number - 1;
  return m_wndList.SetItem(&item) != FALSE;
}
