// Sorting list 4005: the comparison per level, and the list controller's
// View menu sort commands, clicks on a column header and the arrow that
// shows the order.

#include "boxclient/browser/list_sorting.h"

#include <string>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/list_controller.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/win32/ascii.h"
#include "platform/win32/system_time.h"

using namespace mfd::boxlib;  // NOLINT: the browser's ids

// Named, not anonymous: the library builds as one unity unit.
namespace list_sorting {

// Orders the rows through one callback and keeps the header arrow, the View menu checks and the
// stored sort state in step. A menu command or header click becomes a sort code, SortList passes
// it with the level and direction to CompareBoxListItems, and the callback picks the comparison
// for that level. state_.sort_column and state_.sort_ascending outlive the sort, so SortAgain can
// repeat it on new rows. That is why the code lists below also accept codes made at other levels.
// The old arrow has to be removed before sort_arrow_column_ changes, because that field is the
// only record of where it is.
constexpr int kSortArrowSide = 12;
// The images of the sort arrows.
constexpr int ArrowImage(bool ascending) { return ascending ? 0 : 1; }
constexpr UINT kSortCommands[] = {kCmdSortByName, kCmdSortByType, kCmdSortBySize,
                                  kCmdSortByDate};
// A sort indicator that leaves the arrow column or the menu checks alone.
constexpr int kSameColumn = -2;
// Callers test for this value first, because CheckSortCommand given an id outside kSortCommands
// would clear every check.
constexpr UINT kSameChecks = 0;

template <class T>
int Order(T a, T b) {
  // Compares instead of subtracting: for unsigned values 1 - 2 would wrap to a large positive
  // number.
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Numbers that compare as their decimal texts.
int CompareAsText(DWORD a, DWORD b) {
  // The cast to int makes values above 2147483647 negative, so 4294967295 is compared as "-1".
  return mfd::win32::CompareNoCase(std::to_string(static_cast<int>(a)),
                                   std::to_string(static_cast<int>(b)));
}

// Names read within their fields, terminated or not.
template <std::size_t N>
int CompareNames(const char (&a)[N], const char (&b)[N]) {
  return mfd::win32::CompareNoCase(CSHLIBBackEndData::FieldText(a),
                                   CSHLIBBackEndData::FieldText(b));
}

bool Is(int code, std::initializer_list<int> codes) {
  for (int c : codes) {
    if (c == code) return true;
  }
  return false;
}

// A box's top level or a folder: folder and document rows.
int CompareEntries(const SHLIB_TREE_ITEM* r1, const SHLIB_TREE_ITEM* r2, int code) {
  // Rows without a record compare as equal to everything.
  if (r1 == nullptr || r2 == nullptr || r1->record == nullptr || r2->record == nullptr) return 0;
  const BOX_COLLECTION_ENTRY& e1 = *r1->record;
  const BOX_COLLECTION_ENTRY& e2 = *r2->record;
  if (Is(code, {0, 21, 31})) return CompareNames(e1.name, e2.name);
  if (Is(code, {1, 22, 32})) return CompareAsText(e1.colour_mode, e2.colour_mode);
  if (Is(code, {2, 25, 37})) return Order(e1.size, e2.size);
  // 17 is the date column's code at the box list. Carried into a box, it goes on sorting by date,
  // here the modified time.
  if (Is(code, {3, 17, 27})) return CompareSystemTimes(e1.modified, e2.modified);
  if (code == 26) return CompareSystemTimes(e1.created, e2.created);
  if (code == kSortCodeCollectionOrder) return Order(r1->row, r2->row);
  return 0;
}

// Pages have no name to compare, so the name codes and the collection order both go by page
// number. Code 3 compares paper sizes here, and a date code from another level, such as 17 or 27,
// leaves pages equal.
int ComparePages(const BOX_PAGE_RECORD* p1, const BOX_PAGE_RECORD* p2, int code) {
  if (p1 == nullptr || p2 == nullptr) return 0;
  if (Is(code, {0, 11, 21, 31, kSortCodeCollectionOrder})) return Order(p1->number, p2->number);
  if (Is(code, {1, 12, 22, 32})) return CompareAsText(p1->colour_mode, p2->colour_mode);
  if (Is(code, {2, 25, 37})) return Order(p1->size, p2->size);
  if (Is(code, {3, 36})) return CompareAsText(p1->paper_size, p2->paper_size);
  return 0;
}

int CompareBoxes(std::span<const BOX_RECORD> boxes, int i1, int i2, int code) {
  const auto count = static_cast<int>(boxes.size());
  // Box rows carry an index into the box list rather than a pointer, so it is checked against the
  // list given with this sort.
  if (i1 < 0 || i2 < 0 || i1 >= count || i2 >= count) return 0;
  const BOX_RECORD& b1 = boxes[static_cast<std::size_t>(i1)];
  const BOX_RECORD& b2 = boxes[static_cast<std::size_t>(i2)];
  if (Is(code, {0, 11, 21, 31})) return CompareNames(b1.name, b2.name);
  if (Is(code, {1, 12, 22, 32})) return CompareAsText(b1.protection, b2.protection);
  if (Is(code, {3, 17, 27})) return CompareSystemTimes(b1.time, b2.time);
  return 0;
}

// The factor of a level in the header codes (10 x L + 1 + column).
int LevelFactor(int level) {
  // A box's top level and a folder share factor 2, so a header code means the same in both.
  switch (level) {
    case kLevelBoxes:
      return 1;
    case kLevelBoxTop:
    case kLevelFolder:
      return 2;
    case kLevelPages:
      return 3;
    default:
      return 0;
  }
}

// The View menu's item for a header code; kSameChecks when none follows.
UINT HeaderCodeCommand(int code) {
  if (Is(code, {11, 21, 31})) return kCmdSortByName;
  if (Is(code, {12, 22, 32})) return kCmdSortByType;
  if (Is(code, {25, 37})) return kCmdSortBySize;
  // 36 is the paper size column of the pages; it shares the date command, as code 3 does in
  // ComparePages.
  if (Is(code, {17, 27, 36})) return kCmdSortByDate;
  return kSameChecks;
}

// The column that shows the arrow of a sort command at `level`.
int CommandArrowColumn(int code, int level) {
  const bool pages = level == kLevelPages;
  switch (code) {
    case kSortCodeName:
      return 0;
    case kSortCodeType:
      return 1;
    case kSortCodeSize:
      // The size column is 6 at the pages and 4 elsewhere, matching header codes 37 (30 + 1 + 6)
      // and 25 (20 + 1 + 4).
      return pages ? 6 : 4;
    default:
      return pages ? 5 : 6;
  }
}

// What a sorted list shows for `code` at `level`: the menu item checked and
// the arrow's column. False for a code the level does not show.
struct SortIndicator {
  UINT command;
  int column;
};
bool IndicatorOf(int level, int code, SortIndicator* indicator) {
  struct Row {
    std::initializer_list<int> codes;
    SortIndicator indicator;
  };
  // The first row that lists the code wins; when none does, the caller's indicator is left
  // untouched.
  const auto find = [&](std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
      if (Is(code, row.codes)) {
        *indicator = row.indicator;
        return true;
      }
    }
    return false;
  };
  switch (level) {
    case kLevelBoxes:
      return find({{{0, 11, 21, 31}, {kCmdSortByName, kSameColumn}},
                   {{1, 12, 22, 32}, {kCmdSortByType, kSameColumn}},
                   {{3, 17, 27}, {kCmdSortByDate, 6}}});
    case kLevelBoxTop:
    case kLevelFolder:
      // 26, the first time stamp, has no menu item: its arrow alone.
      return find({{{0, 21, 31}, {kCmdSortByName, kSameColumn}},
                   {{1, 22, 32}, {kCmdSortByType, kSameColumn}},
                   {{2, 25, 37}, {kCmdSortBySize, 4}},
                   {{3, 17, 27}, {kCmdSortByDate, 6}},
                   {{26}, {kSameChecks, 5}}});
    case kLevelPages:
      return find({{{0, 11, 21, 31}, {kCmdSortByName, kSameColumn}},
                   {{1, 12, 22, 32}, {kCmdSortByType, kSameColumn}},
                   {{2, 25, 37}, {kCmdSortBySize, 6}},
                   {{3, 36}, {kCmdSortByDate, 5}}});
    default:
      return false;
  }
}

}  // namespace list_sorting

// Both stamps are converted to FILETIME, which compares as one number; the conversion ignores the
// day of the week, so a wrong one does not affect the order.
int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  FILETIME fa{};
  FILETIME fb{};
  if (!SystemTimeToFileTime(&a, &fa) || !SystemTimeToFileTime(&b, &fb)) return 0;
  return static_cast<int>(CompareFileTime(&fa, &fb));
}

// Called by the list during SortItems with the rows' item data, not their indexes. How that data
// is read depends on the level, so the level in the sort data must be that of the rows now in the
// list.
int CompareBoxListItems(LPARAM item1, LPARAM item2, LPARAM sort) {
  const auto& by = *reinterpret_cast<const BoxListSort*>(sort);
  const auto d1 = static_cast<ItemData>(item1);
  const auto d2 = static_cast<ItemData>(item2);
  int result = 0;
  switch (by.level) {
    case kLevelBoxes:
      result = list_sorting::CompareBoxes(by.boxes, BoxIndexOf(d1), BoxIndexOf(d2), by.code);
      break;
    case kLevelBoxTop:
    case kLevelFolder:
      result = list_sorting::CompareEntries(RecordOf(d1), RecordOf(d2), by.code);
      break;
    case kLevelPages:
      result = list_sorting::ComparePages(PageOf(d1), PageOf(d2), by.code);
      break;
    default:
      break;
  }
  // Only header codes obey the direction. The menu's codes 0 to 3 and the collection order 4 stay
  // ascending.
  return by.code > 10 && !by.ascending ? -result : result;
}

int HeaderSortCode(int level, int column) {
  // At the pages column 5 gives 10 x 3 + 1 + 5 = 36, which is accepted; at the box list column 2
  // gives 13, which is not, so the result is -1.
  const int code = 10 * list_sorting::LevelFactor(level) + 1 + column;
  const bool accepted =
      (code >= 0 && code <= 3) ||
      list_sorting::Is(code, {11, 12, 17, 21, 22, 25, 26, 27, 31, 32, 36, 37});
  return accepted ? code : -1;
}

// --- The list controller's side.

void ListController::CreateSortImages() {
  header_ = list_.GetHeaderCtrl();
  auto images = std::make_unique<CImageList>();
  // Kept only if the bitmap loads, so a null sort_images_ means there are no arrow images. The
  // header does not own the list it is given, which is why the controller holds on to it.
  if (images->Create(kSortArrowBitmap, list_sorting::kSortArrowSide, 1, kImageMask)) {
    sort_images_ = std::move(images);
  }
}

void ListController::SortList(int code) {
  BoxListSort sort;
  sort.level = state_.browser_level;
  sort.code = code;
  sort.ascending = state_.sort_ascending;
  sort.boxes = host_.BoxList();
  // Passing the address of a local is fine because SortItems returns only when the sort is done.
  list_.SortItems(CompareBoxListItems, reinterpret_cast<DWORD_PTR>(&sort));
}

void ListController::SortAgain(bool in_collection_order) {
  const int code = state_.sort_column;
  // -1 means no sort was chosen. Only then does the collection order apply, and it shows no arrow.
  if (code != -1) {
    SortList(code);
    ShowSortIndicator(code);
  } else if (in_collection_order) {
    SortList(kSortCodeCollectionOrder);
  }
}

void ListController::OnSortCommand(UINT command) {
  // Relies on the four command ids following one another in the order of the sort codes: the name
  // command gives 0, the date command 3.
  const int code = static_cast<int>(command - kCmdSortByName);
  CheckSortCommand(command);
  state_.sort_column = code;
  state_.sort_ascending = true;
  SortList(code);
  if (header_ == nullptr) return;
  if (sort_images_ != nullptr) header_->SetImageList(sort_images_.get());
  RemoveSortArrow();
  sort_arrow_column_ = list_sorting::CommandArrowColumn(code, state_.browser_level);
  PutSortArrow(sort_arrow_column_, list_sorting::ArrowImage(true));
}

void ListController::OnHeaderItemClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (header_ == nullptr) return;
  const int column = reinterpret_cast<NMHEADER*>(header)->iItem;
  const int code = HeaderSortCode(state_.browser_level, column);
  if (code == -1) return;
  // Worked out before sort_arrow_column_ is updated. A click on a new column sorts ascending, a
  // second click on it descending, a third ascending again. After the menu's Name command the
  // arrow is on column 0, so a click there gives descending at once.
  state_.sort_ascending = column != sort_arrow_column_ || !state_.sort_ascending;
  state_.sort_column = code;
  SortList(code);
  if (sort_images_ != nullptr) header_->SetImageList(sort_images_.get());
  if (column != sort_arrow_column_) RemoveSortArrow();
  sort_arrow_column_ = column;
  PutSortArrow(column, list_sorting::ArrowImage(state_.sort_ascending));
  const UINT command = list_sorting::HeaderCodeCommand(code);
  if (command != list_sorting::kSameChecks) CheckSortCommand(command);
}

void ListController::ShowSortIndicator(int code) {
  if (header_ == nullptr || sort_images_ == nullptr) return;
  header_->SetImageList(sort_images_.get());
  // Removed before the lookup, so a code this level does not show, such as 17 at the pages, ends
  // with no arrow.
  RemoveSortArrow();
  list_sorting::SortIndicator indicator{};
  if (!list_sorting::IndicatorOf(state_.browser_level, code, &indicator)) return;
  if (indicator.command != list_sorting::kSameChecks) CheckSortCommand(indicator.command);
  // For kSameColumn the arrow returns to the column it was just taken from.
  if (indicator.column != list_sorting::kSameColumn) sort_arrow_column_ = indicator.column;
  PutSortArrow(sort_arrow_column_, list_sorting::ArrowImage(state_.sort_ascending));
}

void ListController::RemoveSortArrow() {
  HDITEM item;
  item.mask = HDI_FORMAT;
  // The current format is read first so that only the image bit changes and the text and alignment
  // flags survive. A column the header does not have fails here and nothing is written.
  if (!header_->GetItem(sort_arrow_column_, &item)) return;
  item.fmt &= ~HDF_IMAGE;
  header_->SetItem(sort_arrow_column_, &item);
}

void ListController::PutSortArrow(int column, int image) {
  HDITEM item;
  item.mask = HDI_FORMAT;
  if (!header_->GetItem(column, &item)) return;
  // The mask is widened only for writing; without HDI_IMAGE the header would ignore iImage.
  item.mask = HDI_FORMAT | HDI_IMAGE;
  item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  item.iImage = image;
  header_->SetItem(column, &item);
}

void ListController::CheckSortCommand(UINT command) {
  CMenu* menu = window_.GetMenu();
  if (menu == nullptr) return;
  // Goes through all four items, so the previous check is cleared in the same pass that sets the
  // new one.
  for (UINT item : list_sorting::kSortCommands) {
    menu->CheckMenuItem(item, MF_BYCOMMAND | (item == command ? MF_CHECKED : MF_UNCHECKED));
  }
}
