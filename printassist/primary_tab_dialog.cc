/*
 * Edits one tab stock, a paper source and an image shift in millimetres or inches. SetParameters
 * has to run before the dialog opens: it stores the starting indexes and the shift text, from
 * which OnInitDialog fills the controls. While the dialog is open, a change of stock or unit
 * rewrites the shift and its range text, and live_check_ tells OnShiftChange whether to police the
 * edit or leave alone what the code itself wrote. OnOK checks the shift, and DoDataExchange then
 * moves shift and unit into the members behind the getters.
 */
#include "printassist/primary_tab_dialog.h"

#include <cstdlib>

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "printassist/code_dialogs.h"
#include "printassist/strings.h"
#include "printassist/tab_dialogs_ids.h"
#include "printassist/tab_units.h"

namespace mfd::printassist {
namespace {

constexpr UINT kIdsLowerDrawer = 12010;
constexpr UINT kIdsBypassFeeder = 12001;
constexpr UINT kIdsMillimetres = 12003;
constexpr UINT kIdsInches = 12004;
constexpr UINT kIdsInvalidValue = 12016;

// The cast is unchecked, so `id` has to name a combo box. Callers test the result for null before
// using it.
CComboBox* Combo(CWnd& dialog, int id) { return static_cast<CComboBox*>(dialog.GetDlgItem(id)); }

// Index 1 of the unit combo is inches; anything else, CB_ERR (-1) included, counts as millimetres.
ShiftUnit UnitOf(int index) { return index == 1 ? ShiftUnit::kInches : ShiftUnit::kMillimetres; }

// The limit is in the unit being typed, so callers compare without converting.
double ComparedLimit(ShiftUnit unit) {
  return unit == ShiftUnit::kInches ? kMaxShiftInchesCompared : kMaxShiftMillimetres;
}

}  // namespace

CPrimaryTabDlg::CPrimaryTabDlg(CWnd* parent)
    : CDialog(FindTemplate(kPrimaryTabDialog), parent) {}

void CPrimaryTabDlg::SetParameters(int tab_type, int stock, int paper_source,
                                   const std::vector<DeviceTabRow>* table,
                                   const char* image_shift) {
  stock_index_ = tab_type == 2 ? 2 : tab_type == 3 ? 0 : stock;
  paper_index_ = paper_source;
  table_ = table;
  // Null keeps the text of an earlier call, or the empty one a new object starts with.
  if (image_shift != nullptr) shift_text_ = image_shift;
  stock_text_.clear();
  paper_text_.clear();
  // Cancel hands the caller's shift back as it came.
  const ImageShift shift = ParseImageShift(shift_text_);
  image_shift_ = static_cast<float>(shift.value);
  // ShiftUnit's values double as indexes of the unit combo, so they must match the order in which
  // OnInitDialog adds the strings.
  unit_ = static_cast<int>(shift.unit);
}

int CPrimaryTabDlg::CurrentUnit() const {
  const CComboBox* unit = static_cast<const CComboBox*>(GetDlgItem(kIdPrimaryShiftUnit));
  return unit != nullptr && unit->GetCurSel() == 1 ? 1 : 0;
}

void CPrimaryTabDlg::ShowShift(const char* format, double value) {
  // Setting an edit's text sends EN_CHANGE at once, which would run OnShiftChange on text the code
  // wrote. The old flag is restored, not set to true, so calls made during OnInitDialog leave the
  // check off.
  const bool live = live_check_;
  live_check_ = false;
  SetDlgItemText(kIdPrimaryShift, ShowNumber(format, value));
  live_check_ = live;
}

BOOL CPrimaryTabDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CComboBox* stock = Combo(*this, kIdStockCombo)) {
    stock->ResetContent();
    if (table_ != nullptr) {
      for (const DeviceTabRow& row : *table_) stock->AddString(row.name);
    } else {
      for (const char* name : ResourceTabStocks()) stock->AddString(name);
    }
  }
  if (CComboBox* paper = Combo(*this, kIdPaperCombo)) {
    paper->ResetContent();
    paper->AddString(LoadText(kIdsLowerDrawer));
    paper->AddString(LoadText(kIdsBypassFeeder));
    // The index is turned into its text and matched again; an empty or unmatched text falls back
    // to the first entry.
    const std::string wanted = paper->GetLBText(paper_index_);
    if (wanted.empty() || paper->SelectString(-1, wanted) == CB_ERR) paper->SetCurSel(0);
  }
  if (CComboBox* stock = Combo(*this, kIdStockCombo)) {
    const std::string wanted = stock->GetLBText(stock_index_);
    const int found = wanted.empty() ? CB_ERR : stock->FindStringExact(-1, wanted);
    if (found != CB_ERR) {
      stock->SetCurSel(found);
      // SetCurSel sends no CBN_SELCHANGE, so the handler is called by hand. The shift it writes is
      // replaced below by the one from shift_text_.
      OnStockChange();
    } else {
      stock->SetCurSel(1);
    }
  }
  const ImageShift shift = ParseImageShift(shift_text_);
  image_shift_ = static_cast<float>(shift.value);
  unit_ = static_cast<int>(shift.unit);
  if (CComboBox* unit = Combo(*this, kIdPrimaryShiftUnit)) {
    unit->ResetContent();
    unit->AddString(LoadText(kIdsMillimetres));
    unit->AddString(LoadText(kIdsInches));
    unit->SetCurSel(unit_);
  }
  ShowShift("%0.3f", shift.value);
  SetDlgItemText(kIdPrimaryShiftRange, RangeText(shift.unit, LoadText(kIdsInches)));
  // Set last, so that filling the controls is not taken for typing.
  live_check_ = true;
  return TRUE;
}

void CPrimaryTabDlg::OnStockChange() {
  CComboBox* stock = Combo(*this, kIdStockCombo);
  const int selected = stock != nullptr ? stock->GetCurSel() : CB_ERR;
  double shift = kDefaultShiftMillimetres;
  // The selection indexes the table directly, so combo and table must keep the same order. CB_ERR,
  // a null table or an index past its end leaves the default shift.
  if (table_ != nullptr && selected >= 0 && selected < static_cast<int>(table_->size())) {
    // Rows hold thousandths of a millimetre: 12700 gives 12.7, shown as 12.700.
    shift = (*table_)[selected].image_shift * 0.001;
  }
  ShowShift("%0.3lf", shift);
  if (CComboBox* unit = Combo(*this, kIdPrimaryShiftUnit)) unit->SetCurSel(0);
  SetDlgItemText(kIdPrimaryShiftRange, RangeText(ShiftUnit::kMillimetres, LoadText(kIdsInches)));
}

void CPrimaryTabDlg::OnUnitChange() {
  const int chosen = CurrentUnit();
  // Picking the same unit again must not convert the shown value a second time.
  if (chosen == unit_) return;
  const double value = std::atof(WithDot(GetDlgItemText(kIdPrimaryShift)).c_str());
  unit_ = chosen;
  ShowShift("%f", ConvertShift(value, UnitOf(chosen)));
  SetDlgItemText(kIdPrimaryShiftRange, RangeText(UnitOf(chosen), LoadText(kIdsInches)));
}

void CPrimaryTabDlg::OnShiftChange() {
  if (!live_check_) return;
  const ShiftUnit unit = UnitOf(CurrentUnit());
  const std::string shown = GetDlgItemText(kIdPrimaryShift);
  // Text that IsShiftTyping refuses, or a value above the limit, is replaced by the unit's
  // default; a value equal to the limit stays.
  if (!IsShiftTyping(shown, GetDecimalSeparator()) ||
      std::atof(WithDot(shown).c_str()) > ComparedLimit(unit)) {
    ShowShift("%0.3f", DefaultShift(unit));
  }
}

void CPrimaryTabDlg::OnOK() {
  if (CComboBox* stock = Combo(*this, kIdStockCombo)) {
    stock_index_ = stock->GetCurSel();
    stock_text_ = GetDlgItemText(kIdStockCombo);
  }
  if (CComboBox* paper = Combo(*this, kIdPaperCombo)) paper_index_ = paper->GetCurSel();
  const std::string text = WithDot(GetDlgItemText(kIdPrimaryShift));
  const double value = std::atof(text.c_str());
  // An empty edit would read as 0, so it needs its own test. Returning before CDialog::OnOK keeps
  // the dialog open.
  if (text.empty() || value > ComparedLimit(UnitOf(CurrentUnit()))) {
    MessageBox(nullptr, LoadText(kIdsInvalidValue), LoadText(kIdsError).c_str(), MB_OK);
    GotoDlgCtrl(GetDlgItem(kIdPrimaryShift));
    return;
  }
  // DoDataExchange reads the edit with plain atof, so the WithDot text is put back first. The
  // check goes off before that, or OnShiftChange could replace the text. A zero such as "0.000" is
  // written as "0".
  live_check_ = false;
  SetDlgItemText(kIdPrimaryShift, value == 0 ? std::string("0") : text);
  CDialog::OnOK();
}

void CPrimaryTabDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Only saving is handled here; OnInitDialog fills the controls itself.
  if (!dx->m_bSaveAndValidate) return;
  DDX_CBIndex(dx, kIdPrimaryShiftUnit, unit_);
  image_shift_ = static_cast<float>(std::atof(GetDlgItemText(kIdPrimaryShift).c_str()));
}

const MessageMap* CPrimaryTabDlg::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CPrimaryTabDlg>(CDialog::GetMessageMap())
          .OnControl(CBN_SELCHANGE, kIdStockCombo, &CPrimaryTabDlg::OnStockChange)
          .OnControl(CBN_SELCHANGE, kIdPrimaryShiftUnit, &CPrimaryTabDlg::OnUnitChange)
          .OnControl(EN_CHANGE, kIdPrimaryShift, &CPrimaryTabDlg::OnShiftChange);
  return &map;
}

}  // namespace mfd::printassist
