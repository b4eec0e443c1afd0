/*
 * Runs the tab printing dialog, which shows 80 rows of page numbers through eight visible lines.
 * rows_ holds all rows, while the controls hold the current eight; StoreVisibleRows copies
 * controls to rows_ and ShowPage copies the other way, so a store must come before any step that
 * redraws. The chosen stock sets the tabs per bank and the shift, then redraws the rows. Two
 * flags, updating_ and rewriting_shift_, keep the change handlers from answering the dialog's own
 * writes. OK checks the fields, then compacts, sorts and joins the rows into the page list.
 */
#include "printassist/tab_printing_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "printassist/primary_tab_dialog.h"
#include "printassist/code_dialogs.h"
#include "printassist/strings.h"
#include "printassist/tab_dialogs_ids.h"

namespace mfd::printassist {
namespace {

constexpr UINT kIdsInsertBefore = 11050;
constexpr UINT kIdsUseFor = 11051;
constexpr UINT kIdsLowerDrawer = 12010;
constexpr UINT kIdsBypassFeeder = 12001;
constexpr UINT kIdsMillimetres = 12003;
constexpr UINT kIdsInches = 12004;
constexpr UINT kIdsTab = 12017;
constexpr UINT kIdsBank = 12018;
constexpr UINT kIdsSorted = 12013;
constexpr UINT kIdsLeftBlank = 12014;
constexpr UINT kIdsWarning = 12015;
constexpr UINT kIdsInvalidValue = 12016;
constexpr UINT kIdsNoDevice = 5014;
// 80 rows in pages of 8 give scroll positions 0 to 9.
constexpr int kLastScrollPosition = kTabRows / kVisibleTabRows - 1;
constexpr int kMaxPageDigits = 4;

CComboBox* Combo(CWnd& dialog, int id) { return static_cast<CComboBox*>(dialog.GetDlgItem(id)); }

void Enable(CWnd& dialog, int id, bool enable) {
  if (CWnd* item = dialog.GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

// A missing control counts as disabled.
bool IsEnabled(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item != nullptr && item->IsWindowEnabled();
}

void Show(CWnd& dialog, int id, bool show) {
  if (CWnd* item = dialog.GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

CTabPrintingDlg::CTabPrintingDlg(CWnd* parent)
    : CDialog(FindTemplate(kTabPrintingDialog), parent) {}

// Takes the caller's values before the dialog opens; nothing is shown yet. Null texts are allowed:
// a null page list leaves the list empty, and a null shift leaves the shift text already held.
void CTabPrintingDlg::SetParameters(const char* page_list, int stock, int paper_source,
                                    const char* image_shift) {
  input_page_list_.clear();
  stock_text_.clear();
  paper_text_.clear();
  if (page_list != nullptr) input_page_list_ = page_list;
  if (image_shift != nullptr) shift_input_ = image_shift;
  stock_index_ = stock;
  paper_index_ = paper_source;
  // Cancel hands the caller's shift back as it came, not zero.
  const ImageShift shift = ParseImageShift(shift_input_);
  image_shift_ = static_cast<float>(shift.value);
  unit_ = static_cast<int>(shift.unit);
}

// Fills the table that FillStockCombo and ApplyStockRule prefer over the built-in stocks. Any
// earlier table is dropped first, so after a failure, or with a null or empty address, the message
// appears and the built-in stocks are used.
void CTabPrintingDlg::LoadDeviceTabList(const char* address, int ipx) {
  device_table_.reset();
  if (address != nullptr && address[0] != '\0') {
    device_table_ = ReadDeviceTabTable(address, ipx == 1);
  }
  if (!device_table_) {
    MessageBox(nullptr, LoadText(kIdsNoDevice), LoadText(kIdsError).c_str(), MB_OK);
  }
}

// The four values are copied whatever DoModal answers, so after Cancel too the caller gets what
// the primary dialog's getters return. The table is only lent to that dialog, which ends before
// this method does.
void CTabPrintingDlg::RunPrimaryTabDialog(int tab_type, int stock, int paper_source,
                                          const char* image_shift) {
  CPrimaryTabDlg primary;
  primary.SetParameters(tab_type, stock, paper_source,
                        device_table_ ? &*device_table_ : nullptr, image_shift);
  primary.DoModal();
  stock_index_ = primary.GetTabManufacturer();
  paper_index_ = primary.GetPaperSource();
  unit_ = primary.GetShiftUnit();
  image_shift_ = primary.GetImageShift();
}

void CTabPrintingDlg::FormatImageShift(char* out) const {
  if (out == nullptr) return;
  // The namespace is spelled out because the method's own name hides the free function.
  const std::string text = printassist::FormatImageShift(
      ImageShift{image_shift_, unit_ == 1 ? ShiftUnit::kInches : ShiftUnit::kMillimetres});
  std::memcpy(out, text.c_str(), text.size() + 1);
}

// --- Opening ---

BOOL CTabPrintingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Writing to an edit field sends EN_CHANGE; the flag stops the handlers from treating these
  // first texts as typing.
  updating_ = true;
  rows_ = TabRows{};
  scroll_position_ = 0;
  if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(kIdRowScroll))) {
    bar->SetScrollRange(0, kLastScrollPosition);
    bar->SetScrollPos(0);
  }
  SetDlgItemText(kIdTabsPerBank, "5");
  Enable(*this, kIdTabsPerBank, false);
  Enable(*this, kIdRowScroll, false);
  FillStockCombo();
  FillModeCombos();
  // The rows must be on screen before ApplyStockRule runs, because it reads them back from the
  // controls.
  ShowInputRows();
  if (CComboBox* paper = Combo(*this, kIdPaperCombo)) {
    paper->ResetContent();
    paper->AddString(LoadText(kIdsLowerDrawer));
    paper->AddString(LoadText(kIdsBypassFeeder));
    // An index the list does not have falls back to the lower drawer.
    if (paper->SetCurSel(paper_index_) == CB_ERR) paper->SetCurSel(0);
  }
  updating_ = false;
  if (CComboBox* stock = Combo(*this, kIdStockCombo)) {
    if (stock->SetCurSel(stock_index_) != CB_ERR) {
      // SetCurSel sends no CBN_SELCHANGE, so the rule for the preselected stock is applied by
      // hand.
      ApplyStockRule();
    } else {
      stock->SetCurSel(1);
    }
  }
  // Comes last because ApplyStockRule writes the stock's own shift into the field, and the
  // caller's shift has to replace it.
  ShowImageShift();
  return TRUE;
}

void CTabPrintingDlg::FillStockCombo() {
  CComboBox* stock = Combo(*this, kIdStockCombo);
  if (stock == nullptr) return;
  stock->ResetContent();
  if (has_table()) {
    for (const DeviceTabRow& row : *device_table_) stock->AddString(row.name);
    return;
  }
  for (const char* name : ResourceTabStocks()) stock->AddString(name);
}

// The order of the two texts is relied on elsewhere: index 0 is insert before and index 1 is use
// for, as StoreVisibleRows and ShowPage read and set them. Only the first line starts enabled; the
// others open as pages are entered.
void CTabPrintingDlg::FillModeCombos() {
  insert_before_ = LoadText(kIdsInsertBefore);
  if (insert_before_.empty()) MessageBox(nullptr, "IDS_STR_TAB_INSERTBEFORE Failed", "TAB PRINTING", MB_OK);
  use_for_ = LoadText(kIdsUseFor);
  if (use_for_.empty()) MessageBox(nullptr, "IDS_STR_TAB_USEFOR Failed", "TAB PRINTING", MB_OK);
  for (int j = 0; j < kVisibleTabRows; ++j) {
    if (CComboBox* mode = Combo(*this, kIdModeCombo + j)) {
      mode->ResetContent();
      mode->AddString(insert_before_);
      mode->AddString(use_for_);
      mode->SetCurSel(0);
    }
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(kIdPageEdit + j))) {
      edit->SetLimitText(kMaxPageDigits);
    }
    SetDlgItemText(kIdPageEdit + j, "");
    EnableRow(j, j == 0);
  }
}

void CTabPrintingDlg::ShowInputRows() {
  // Without a list the dialog keeps the empty rows set up by OnInitDialog.
  if (input_page_list_.empty()) return;
  rows_ = ParsePageList(input_page_list_);
  if (CountFilledRows(rows_) > kVisibleTabRows - 1) Enable(*this, kIdRowScroll, true);
  for (int j = 0; j < kVisibleTabRows; ++j) {
    const TabRow& row = rows_[j];
    // An empty row keeps the blank text, the first mode and the state FillModeCombos gave it.
    if (row.page == 0) continue;
    if (!row.insert_before) Combo(*this, kIdModeCombo + j)->SetCurSel(1);
    SetDlgItemText(kIdPageEdit + j, std::to_string(row.page));
    EnableRow(j, true);
  }
}

void CTabPrintingDlg::ShowImageShift() {
  const ImageShift shift = ParseImageShift(shift_input_);
  image_shift_ = static_cast<float>(shift.value);
  unit_ = static_cast<int>(shift.unit);
  if (CComboBox* unit = Combo(*this, kIdTabShiftUnit)) {
    unit->ResetContent();
    // Millimetres first, inches second, so that the list index equals unit_.
    unit->AddString(LoadText(kIdsMillimetres));
    unit->AddString(LoadText(kIdsInches));
    unit->SetCurSel(unit_);
  }
  rewriting_shift_ = true;
  SetDlgItemText(kIdTabShift, ShowNumber("%0.3f", shift.value));
  rewriting_shift_ = false;
  SetDlgItemText(kIdTabShiftRange, RangeText(shift.unit, LoadText(kIdsInches)));
}

// --- The stock rule ---

void CTabPrintingDlg::ApplyStockRule() {
  CComboBox* stock = Combo(*this, kIdStockCombo);
  const int selected = stock != nullptr ? stock->GetCurSel() : CB_ERR;
  int count = 8;
  bool custom = false;
  double shift = kDefaultShiftMillimetres;
  if (has_table() && selected >= 0 && selected < static_cast<int>(device_table_->size())) {
    const DeviceTabRow& row = (*device_table_)[selected];
    // Kinds 3 and 4 bring their own count; a count of 0 there makes the field editable further
    // down.
    count = row.kind == 3 || row.kind == 4 ? row.per_bank : 8;
    // The division gives millimetres: a table value of 12700 becomes 12.7.
    shift = row.image_shift / 1000.0;
  } else if (!has_table() && selected >= 0) {
    const std::string text = stock->GetLBText(selected);
    // "25" has to be tested before "5", which it contains; otherwise a 25-tab stock would get 5
    // tabs.
    if (Contains(text, "25")) {
      count = 25;
    } else if (Contains(text, "5")) {
      count = 5;
    } else if (Contains(text, "Custom")) {
      custom = true;
    }
  }
  rewriting_shift_ = true;
  SetDlgItemText(kIdTabShift, ShowNumber("%0.3lf", shift));
  rewriting_shift_ = false;
  // The shift just written is in millimetres, so the unit and the range text must follow it.
  unit_ = 0;
  if (CComboBox* unit = Combo(*this, kIdTabShiftUnit)) unit->SetCurSel(0);
  SetDlgItemText(kIdTabShiftRange, RangeText(ShiftUnit::kMillimetres, LoadText(kIdsInches)));
  // Typed pages are saved before RefreshRows, which overwrites the visible lines from rows_.
  StoreVisibleRows();
  const bool editable = custom || count == 0;
  // An editable count starts at 5 for the user to change.
  if (editable) count = 5;
  Enable(*this, kIdTabsPerBank, editable);
  tabs_per_bank_ = count;
  // Without the flag this write would reach OnTabsPerBankChange and redraw the rows an extra time.
  updating_ = true;
  SetDlgItemText(kIdTabsPerBank, std::to_string(count));
  updating_ = false;
  RefreshRows();
}

void CTabPrintingDlg::OnStockChange() { ApplyStockRule(); }

void CTabPrintingDlg::OnStockEdit() {
  CComboBox* stock = Combo(*this, kIdStockCombo);
  if (stock == nullptr) return;
  // The typed text has to match a whole entry; -1 starts the search at the top. A match then
  // follows the same path as a choice from the list.
  const int found = stock->FindStringExact(-1, GetDlgItemText(kIdStockCombo));
  if (found == CB_ERR) {
    stock->SetCurSel(0);
    return;
  }
  stock->SetCurSel(found);
  ApplyStockRule();
}

// --- Rows ---

int CTabPrintingDlg::RowNumber(int visible) const {
  // Blank text gives 0, the same value that marks an empty row.
  return std::atoi(GetDlgItemText(kIdPageEdit + visible).c_str());
}

void CTabPrintingDlg::EnableRow(int visible, bool enable) {
  Enable(*this, kIdModeCombo + visible, enable);
  Enable(*this, kIdPageEdit + visible, enable);
}

void CTabPrintingDlg::StoreVisibleRows() {
  for (int j = 0; j < kVisibleTabRows; ++j) {
    // At position 2 the fourth line (j = 3) is row 19; position 9 ends at row 79, the last of the
    // array.
    TabRow& row = rows_[scroll_position_ * kVisibleTabRows + j];
    row.page = RowNumber(j);
    CComboBox* mode = Combo(*this, kIdModeCombo + j);
    // Only index 1 means use for; a missing list or no selection counts as insert before.
    row.insert_before = mode == nullptr || mode->GetCurSel() != 1;
  }
}

// Shows one page of rows and sets which lines can be edited. It does not save the page being left,
// so callers store that first. Filled rows are enabled, and the first empty line gets its page
// field opened so that entry can go on.
void CTabPrintingDlg::ShowPage(int position) {
  scroll_position_ = std::clamp(position, 0, kLastScrollPosition);
  updating_ = true;
  for (int j = 0; j < kVisibleTabRows; ++j) {
    const TabRow& row = rows_[scroll_position_ * kVisibleTabRows + j];
    if (CComboBox* mode = Combo(*this, kIdModeCombo + j)) {
      mode->SetCurSel(row.page != 0 && !row.insert_before ? 1 : 0);
    }
    SetDlgItemText(kIdPageEdit + j, row.page != 0 ? std::to_string(row.page) : "");
    EnableRow(j, row.page != 0);
  }
  updating_ = false;
  if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(kIdRowScroll))) {
    bar->SetScrollPos(scroll_position_);
  }
  ShowLabels();
  EnableFirstEmptyPageEdit();
  // The down arrow works only when the next page already has a first entry. At position 9 the next
  // row would be 80, so the bound is tested before the array is read.
  const int next_first = (scroll_position_ + 1) * kVisibleTabRows;
  SetDownArrow(next_first < kTabRows && rows_[next_first].page != 0);
}

void CTabPrintingDlg::ShowLabels() {
  // At least 1, so the divisions below never divide by zero.
  const int per_bank = std::max(tabs_per_bank_, 1);
  const std::string tab = LoadText(kIdsTab);
  const std::string bank = LoadText(kIdsBank);
  for (int j = 0; j < kVisibleTabRows; ++j) {
    const int row = scroll_position_ * kVisibleTabRows + j;
    // With 5 tabs per bank, row 7 is tab 3 of bank 2, as 7 % 5 + 1 = 3 and 7 / 5 + 1 = 2.
    SetDlgItemText(kIdTabLabel + j, tab + " " + std::to_string(row % per_bank + 1));
    SetDlgItemText(kIdBankLabel + j, bank + " " + std::to_string(row / per_bank + 1));
    // The first visible line names its bank even in mid-bank, so a scrolled page still tells where
    // it is.
    const bool bank_starts = j == 0 || row % per_bank == 0;
    Show(*this, kIdBankBitmap + j, bank_starts);
    Show(*this, kIdBankLabel + j, bank_starts);
  }
}

void CTabPrintingDlg::EnableFirstEmptyPageEdit() {
  for (int j = 0; j < kVisibleTabRows; ++j) {
    if (RowNumber(j) == 0) {
      // Only the page field opens here; the mode list follows once OnPageEdit accepts a number.
      Enable(*this, kIdPageEdit + j, true);
      return;
    }
  }
}

void CTabPrintingDlg::SetDownArrow(bool enabled) { down_arrow_enabled_ = enabled; }

// Looks at the first row of each page only: with 17 rows filled from the top, rows 0, 8 and 16 are
// set and the answer is 2.
int CTabPrintingDlg::LastPageWithEntries() const {
  int last = 0;
  for (int p = 0; p <= kLastScrollPosition; ++p) {
    if (rows_[p * kVisibleTabRows].page != 0) last = p;
  }
  return last;
}

void CTabPrintingDlg::Message(const std::string& text, const std::string& caption) {
  MessageBox(GetSafeHwnd(), text, caption.c_str(), MB_OK);
}

void CTabPrintingDlg::CompactWithMessage() {
  const int removed = CompactRows(rows_);
  // Says nothing when no gap was closed; empty rows after the last entry are not gaps.
  if (removed > 0) {
    Message(std::to_string(removed) + " " + LoadText(kIdsLeftBlank), LoadText(kIdsWarning));
  }
}

// Works on rows_ alone, so the visible lines must have been stored before. The view goes back to
// the first page, since closing gaps may have moved rows to other pages.
void CTabPrintingDlg::RefreshRows() {
  CompactWithMessage();
  const int filled = CountFilledRows(rows_);
  // Eight entries fit without scrolling; the ninth turns the bar on.
  Enable(*this, kIdRowScroll, filled > kVisibleTabRows);
  ShowPage(0);
}

// --- Entry rules ---

void CTabPrintingDlg::OnPageEdit(UINT id) {
  const int j = static_cast<int>(id) - kIdPageEdit;
  const std::string text = GetDlgItemText(id);
  if (text != "0") {
    // Recorded during the dialog's own writes as well, so a typed 0 goes back to the text of the
    // page now shown.
    shown_pages_[j] = text;
  } else if (!updating_) {
    // A page 0 does not exist: back to what was there.
    updating_ = true;
    SetDlgItemText(id, shown_pages_[j]);
    updating_ = false;
    return;
  }
  if (updating_) return;
  const int number = std::atoi(text.c_str());
  int above = 0;
  if (j > 0) {
    above = RowNumber(j - 1);
  } else if (scroll_position_ > 0) {
    // The line above the first visible one is the last row of the previous page, which only rows_
    // still holds.
    above = rows_[scroll_position_ * kVisibleTabRows - 1].page;
  }
  // Equal pages are in order. After page 5, typing 12 passes through "1", which opens nothing, and
  // then "12", which opens the next line.
  const bool in_order = number >= above;
  if (in_order) {
    Enable(*this, kIdModeCombo + j, true);
    if (j + 1 < kVisibleTabRows) EnableRow(j + 1, true);
  }
  // The rest concerns the last visible line, which decides whether the next page can be reached.
  if (j != kVisibleTabRows - 1) return;
  if (!in_order) {
    SetDownArrow(false);
    return;
  }
  Enable(*this, kIdModeCombo + j, true);
  // An enabled mode list marks a line already accepted, so all seven lines above must have theirs
  // before scrolling opens.
  bool all_above = true;
  for (int k = 0; k < j; ++k) all_above = all_above && IsEnabled(*this, kIdModeCombo + k);
  if (all_above) {
    Enable(*this, kIdRowScroll, true);
    SetDownArrow(true);
  }
}

void CTabPrintingDlg::OnTabsPerBankChange() {
  if (updating_) return;
  const std::string text = GetDlgItemText(kIdTabsPerBank);
  const int count = std::atoi(text.c_str());
  // Only whole counts the data exchange accepts (1 to 99) change the rows.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || count < 1 ||
      count > 99) {
    return;
  }
  // The visible pages go into rows_ before the new count relabels and redraws them.
  StoreVisibleRows();
  tabs_per_bank_ = count;
  RefreshRows();
}

// --- Scrolling ---

LRESULT CTabPrintingDlg::OnVScroll(WPARAM wparam, LPARAM) {
  if (!IsEnabled(*this, kIdRowScroll)) return 0;
  const int code = LOWORD(wparam);
  int target = scroll_position_;
  switch (code) {
    case SB_LINEUP:
      target = scroll_position_ - 1;
      break;
    case SB_LINEDOWN:
      target = down_arrow_enabled_ ? scroll_position_ + 1 : scroll_position_;
      break;
    case SB_PAGEUP:
    case SB_PAGEDOWN:
    case SB_THUMBTRACK:
      // Saved early so that LastPageWithEntries counts what was just typed.
      StoreVisibleRows();
      target = code == SB_PAGEUP     ? scroll_position_ - 1
               : code == SB_PAGEDOWN ? scroll_position_ + 1
                                     : static_cast<short>(HIWORD(wparam));
      target = std::min(target, LastPageWithEntries());
      break;
    default:
      break;
  }
  target = std::clamp(target, 0, kLastScrollPosition);
  if (target != scroll_position_) {
    // The arrows have not stored anything yet, and ShowPage would overwrite the typed lines.
    StoreVisibleRows();
    ShowPage(target);
  }
  // The bar moved itself; it shows the page shown.
  if (auto* bar = static_cast<CScrollBar*>(GetDlgItem(kIdRowScroll))) {
    bar->SetScrollPos(scroll_position_);
  }
  return 0;
}

// --- Image shift ---

std::string CTabPrintingDlg::ShiftText() const { return WithDot(GetDlgItemText(kIdTabShift)); }

void CTabPrintingDlg::ShowShiftDefault(ShiftUnit unit) {
  // The flag keeps OnShiftChange from checking a text the dialog wrote itself.
  rewriting_shift_ = true;
  SetDlgItemText(kIdTabShift, ShowNumber("%0.3f", DefaultShift(unit)));
  rewriting_shift_ = false;
}

void CTabPrintingDlg::OnUnitChange() {
  CComboBox* unit_combo = Combo(*this, kIdTabShiftUnit);
  if (unit_combo == nullptr) return;
  const int chosen = unit_combo->GetCurSel();
  // Choosing the same unit again must not convert the number a second time.
  if (chosen < 0 || chosen == unit_) return;
  const ShiftUnit to = chosen == 1 ? ShiftUnit::kInches : ShiftUnit::kMillimetres;
  const double converted = ConvertShift(std::atof(ShiftText().c_str()), to);
  unit_ = chosen;
  rewriting_shift_ = true;
  SetDlgItemText(kIdTabShift, ShowNumber("%0.3f", converted));
  rewriting_shift_ = false;
  SetDlgItemText(kIdTabShiftRange, RangeText(to, LoadText(kIdsInches)));
}

void CTabPrintingDlg::OnShiftChange() {
  if (rewriting_shift_) return;
  CComboBox* unit_combo = Combo(*this, kIdTabShiftUnit);
  const ShiftUnit unit = unit_combo != nullptr && unit_combo->GetCurSel() == 1
                             ? ShiftUnit::kInches
                             : ShiftUnit::kMillimetres;
  const std::string shown = GetDlgItemText(kIdTabShift);
  const double limit =
      unit == ShiftUnit::kInches ? kMaxShiftInchesCompared : kMaxShiftMillimetres;
  // Checked at each keystroke: text that cannot become a number, or a number above the unit's
  // limit, is replaced at once by the unit's default.
  if (!IsShiftTyping(shown, GetDecimalSeparator()) || std::atof(ShiftText().c_str()) > limit) {
    ShowShiftDefault(unit);
  }
}

// --- OK ---

void CTabPrintingDlg::OnOK() {
  CComboBox* unit_combo = Combo(*this, kIdTabShiftUnit);
  const bool inches = unit_combo != nullptr && unit_combo->GetCurSel() == 1;
  const std::string shift_text = ShiftText();
  const double shift = std::atof(shift_text.c_str());
  const std::string invalid = LoadText(kIdsInvalidValue);
  if (shift_text.empty() || shift > (inches ? kMaxShiftInchesCompared : kMaxShiftMillimetres)) {
    Message(invalid, LoadText(kIdsError));
    GotoDlgCtrl(GetDlgItem(kIdTabShift));
    return;
  }
  const std::string per_bank = GetDlgItemText(kIdTabsPerBank);
  const int count = std::atoi(per_bank.c_str());
  if (per_bank.empty() || count < 0 || count > 80) {
    Message(invalid, LoadText(kIdsError));
    GotoDlgCtrl(GetDlgItem(kIdTabsPerBank));
    return;
  }
  StoreVisibleRows();
  CompactWithMessage();
  // The filled count covers exactly the filled rows only because the gaps were closed just before.
  if (ExchangeSortRows(rows_, CountFilledRows(rows_))) {
    Message(LoadText(kIdsSorted), LoadText(kIdsWarning));
  }
  result_page_list_ = BuildPageList(rows_);
  if (CComboBox* stock = Combo(*this, kIdStockCombo)) {
    stock_index_ = stock->GetCurSel();
    stock_text_ = GetDlgItemText(kIdStockCombo);
  }
  if (CComboBox* paper = Combo(*this, kIdPaperCombo)) {
    paper_index_ = paper->GetCurSel();
    paper_text_ = GetDlgItemText(kIdPaperCombo);
  }
  rewriting_shift_ = true;
  // Written back in the form ShiftText gives, because DoDataExchange reads the field with a plain
  // atof.
  SetDlgItemText(kIdTabShift, shift == 0 ? std::string("0") : shift_text);
  rewriting_shift_ = false;
  CDialog::OnOK();
}

void CTabPrintingDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Only the way from controls to members is handled; opening fills the controls directly.
  if (dx->m_bSaveAndValidate) {
    DDX_CBIndex(dx, kIdTabShiftUnit, unit_);
    image_shift_ = static_cast<float>(std::atof(GetDlgItemText(kIdTabShift).c_str()));
    for (int j = 0; j < kVisibleTabRows; ++j) {
      // The text is fetched only to check its length; the pages themselves come from
      // StoreVisibleRows.
      std::string page = GetDlgItemText(kIdPageEdit + j);
      DDX_Text(dx, kIdPageEdit + j, page);
      DDV_MaxChars(dx, page, kMaxPageDigits);
    }
    DDX_Text(dx, kIdTabsPerBank, tabs_per_bank_);
    DDV_MinMaxInt(dx, tabs_per_bank_, 1, 99);
  }
}

const MessageMap* CTabPrintingDlg::GetMessageMap() const {
  // Built at the first call and kept, so the returned pointer stays valid; the base class's map is
  // chained in.
  static const MessageMap map =
      MessageMapBuilder<CTabPrintingDlg>(CDialog::GetMessageMap())
          .OnControl(CBN_SELCHANGE, kIdStockCombo, &CTabPrintingDlg::OnStockChange)
          .OnControl(CBN_EDITCHANGE, kIdStockCombo, &CTabPrintingDlg::OnStockEdit)
          .OnControl(EN_CHANGE, kIdTabsPerBank, &CTabPrintingDlg::OnTabsPerBankChange)
          .OnControl(CBN_SELCHANGE, kIdTabShiftUnit, &CTabPrintingDlg::OnUnitChange)
          .OnControl(EN_CHANGE, kIdTabShift, &CTabPrintingDlg::OnShiftChange)
          .OnControlRange(EN_CHANGE, kIdPageEdit, kIdPageEdit + kVisibleTabRows - 1,
                          &CTabPrintingDlg::OnPageEdit)
          .OnMessage(WM_VSCROLL, &CTabPrintingDlg::OnVScroll);
  return &map;
}

}  // namespace mfd::printassist
