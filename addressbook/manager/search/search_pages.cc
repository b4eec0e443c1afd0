// The simple and criteria pages: their fields and lists, the criteria lines'
// checks, and the keys they hand to the search dialog.

#include "addressbook/manager/search/search_pages.h"

#include "addressbook/manager/dialog_kit/page_keys.h"
#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/resources/search_ids.h"
#include "common/ansitext/ansi_text.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Drives two child pages of the search dialog. Notifications arrive through each page's message
// map. The criteria page keeps a record in lines_ for every line of its list box, and both must
// stay in the same order, since a list index is used as an index into lines_. changeFlag lets
// OnAdd run, while searchingFlag, raised between BeginSearch and EndSearch, stops edits and
// selections from enabling the buttons. Setting the value text from code also raises EN_CHANGE, so
// the order of resets matters.
constexpr UINT kFuriganaFieldText = 239;
constexpr UINT kMsgNoLineSelected = 81;
constexpr UINT kMsgEmptyValue = 138;
constexpr UINT kMsgNotKatakana = 468;
constexpr int kMaxLines = 3;
// The furigana field is left out here because OnInitDialog adds it only under code page 932.
constexpr UINT kFieldTexts[] = {119, 68, 69, 139, 140, 130, 141};
struct Condition {
  UINT text;
  int mode;
};
// The mode is not the place in the table: the second entry, text 133, has mode 3.
constexpr Condition kConditions[] = {{132, 0}, {133, 3}, {134, 1}, {135, 2}};

constexpr Label kSimpleLabels[] = {
    {kIdNameLabel, 121}, {kIdFaxLabel, 120}, {kIdMailLabel, 118}, {kIdSimpleFuriganaLabel, 465}};
constexpr Label kCriteriaLabels[] = {{kIdCriteriaGroup, 117}, {kIdFieldLabel, 227},
                                     {kIdConditionLabel, 228}, {kIdCriteriaLabel, 229},
                                     {kIdAddCriterion, 362}, {kIdRemoveCriterion, 128}};

bool Is932() { return win32::AnsiCodePage() == 932; }

void Enable(CWnd& page, int id, bool enable) {
  if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(enable);
}

// Null when the control is missing or is no combo box, so callers test the result.
CComboBox* Combo(const CWnd& page, int id) { return dynamic_cast<CComboBox*>(page.GetDlgItem(id)); }

std::string FuriganaLabel() { return Language(true).Text(kFuriganaFieldText); }

}  // namespace

CMNGRSimpleSearchPage::CMNGRSimpleSearchPage() : CDialog(kSimplePageTemplate) {}

BOOL CMNGRSimpleSearchPage::PreTranslateMessage(MSG* msg) {
  if (HandPageKeys(*this, *msg, kIdSearch, kSearchDialogMnemonics)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CMNGRSimpleSearchPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // The fax, mail and furigana limits are the widths of those SearchResultRow fields less the
  // terminator, such as 128 for faxNumber[129].
  SendDlgItemMessage(kIdName, EM_LIMITTEXT, 32);
  SendDlgItemMessage(kIdFax, EM_LIMITTEXT, 128);
  SendDlgItemMessage(kIdMail, EM_LIMITTEXT, 192);
  SendDlgItemMessage(kIdSimpleFurigana, EM_LIMITTEXT, 64);
  if (!Is932()) {
    for (int id : {kIdSimpleFurigana, kIdSimpleFuriganaLabel}) {
      if (CWnd* control = GetDlgItem(id)) {
        // Hiding alone would leave the label's Alt key working, so both controls are disabled too.
        control->EnableWindow(FALSE);
        control->ShowWindow(SW_HIDE);
      }
    }
  }
  const Language language;
  if (language) SetLabels(*this, language, kSimpleLabels);
  return TRUE;
}

void CMNGRSimpleSearchPage::OnSetfocusFurigana() { OpenKatakanaInput(GetDlgItem(kIdSimpleFurigana)); }

void CMNGRSimpleSearchPage::OnKillfocusFurigana() { CloseInput(GetDlgItem(kIdSimpleFurigana)); }

// The page is a child dialog, so cancelling asks for the dialog to close and does not run the base
// handler.
void CMNGRSimpleSearchPage::OnCancel() { RequestDialogClose(*this); }

const MessageMap* CMNGRSimpleSearchPage::GetMessageMap() const {
  using Self = CMNGRSimpleSearchPage;
  static const MessageMap map = MessageMapBuilder<Self>(CDialog::GetMessageMap())
                                    .OnControl(EN_SETFOCUS, kIdSimpleFurigana, &Self::OnSetfocusFurigana)
                                    .OnControl(EN_KILLFOCUS, kIdSimpleFurigana, &Self::OnKillfocusFurigana);
  return &map;
}

CMNGRCriteriaPage::CMNGRCriteriaPage() : CDialog(kCriteriaPageTemplate) {}

CMNGRCriteriaPage::~CMNGRCriteriaPage() = default;

BOOL CMNGRCriteriaPage::PreTranslateMessage(MSG* msg) {
  // The Add and Remove keys count only when the message is for this page or a control inside it.
  const bool mine = msg->hwnd == m_hWnd || IsChild(CWnd::FromHandle(msg->hwnd));
  if (mine && msg->message == WM_SYSKEYDOWN) {
    const Language language(true);
    const auto key = static_cast<UINT>(msg->wParam);
    // Calls OnAdd without looking at the button's state; changeFlag decides there whether anything
    // happens.
    if (language && key == GetLanguageMnemonic(language, kCriteriaMnemonics[0])) {
      OnAdd();
      return TRUE;
    }
    if (language && key == GetLanguageMnemonic(language, kCriteriaMnemonics[1])) {
      // OnRemove would warn when no line is selected, so a disabled button stops it here. The key
      // is used up either way.
      const CWnd* remove = GetDlgItem(kIdRemoveCriterion);
      if (remove != nullptr && remove->IsWindowEnabled()) OnRemove();
      return TRUE;
    }
  }
  if (HandPageKeys(*this, *msg, kIdSearch, kSearchDialogMnemonics)) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CMNGRCriteriaPage::OnInitDialog() {
  CDialog::OnInitDialog();
  SendDlgItemMessage(kIdValue, EM_LIMITTEXT, 256);
  const Language language;
  if (language) {
    SetLabels(*this, language, kCriteriaLabels);
    if (CComboBox* fields = Combo(*this, kIdField)) {
      for (UINT id : kFieldTexts) fields->AddString(language.Text(id));
      if (Is932()) fields->AddString(language.Text(kFuriganaFieldText));
    }
    if (CComboBox* conditions = Combo(*this, kIdCondition)) {
      for (const Condition& c : kConditions) conditions->AddString(language.Text(c.text));
    }
  }
  // The lists must be filled by now, or there would be no first entry to select.
  SelectFirstEntries();
  // Emptying the value just above raised EN_CHANGE, and OnCriterionChange set the flag, so it is
  // cleared only now.
  changeFlag = 0;
  Enable(*this, kIdAddCriterion, false);
  Enable(*this, kIdRemoveCriterion, false);
  return TRUE;
}

void CMNGRCriteriaPage::SelectFirstLists() {
  if (CComboBox* fields = Combo(*this, kIdField)) fields->SetCurSel(0);
  if (CComboBox* conditions = Combo(*this, kIdCondition)) conditions->SetCurSel(0);
}

// The emptied value runs OnCriterionChange, which raises changeFlag and reads the texts again.
// Callers that want the flag down or Add disabled must do so afterwards.
void CMNGRCriteriaPage::SelectFirstEntries() {
  SelectFirstLists();
  SetDlgItemText(kIdValue, "");
}

void CMNGRCriteriaPage::ReadTexts() {
  fieldText = GetDlgItemText(kIdField);
  conditionText = GetDlgItemText(kIdCondition);
  valueText = GetDlgItemText(kIdValue);
}

// Finds the condition by its text in the current language, so the label must come from the same
// texts as the list. An unknown label gives 0, which is also the mode of the first condition.
int CMNGRCriteriaPage::ModeOfCondition(const std::string& label) const {
  const Language language(true);
  for (const Condition& c : kConditions) {
    if (language.Text(c.text) == label) return c.mode;
  }
  return 0;
}

// Climbs from the page to the tab control and on to the dialog that owns the Search button. OnAdd
// and OnRemove call it after disabling their own button, as keyboard focus would otherwise stay on
// a disabled control.
void CMNGRCriteriaPage::FocusSearchButton() {
  CWnd* tab = GetParent();
  CWnd* dialog = tab != nullptr ? tab->GetParent() : nullptr;
  if (CWnd* search = dialog != nullptr ? dialog->GetDlgItem(kIdSearch) : nullptr) search->SetFocus();
}

void CMNGRCriteriaPage::OnSelchangeField() { OnCriterionChange(); }

// Can enable Add but does not disable it: when the value is deleted again the button stays on, and
// OnAdd answers with the empty-value warning.
void CMNGRCriteriaPage::OnCriterionChange() {
  changeFlag = 1;
  ReadTexts();
  if (!fieldText.empty() && !conditionText.empty() && !valueText.empty() && searchingFlag == 0) {
    Enable(*this, kIdAddCriterion, true);
  }
}

void CMNGRCriteriaPage::OnAdd() {
  // Without a change since the last call there is nothing new to add.
  if (changeFlag == 0) return;
  changeFlag = 0;
  ReadTexts();
  auto item = std::make_unique<CriterionItem>();
  item->fieldLabel = fieldText;
  item->conditionLabel = conditionText;
  item->value = valueText;
  item->mode = ModeOfCondition(conditionText);
  const Language language;
  if (!language) return;
  const UINT code_page = win32::AnsiCodePage();
  // A blank value is emptied in the control and in the record, so the check below covers both
  // blank and empty input.
  if (ansitext::IsBlankText(code_page, win32::ToAnsi(item->value))) {
    SetDlgItemText(kIdValue, "");
    item->value.clear();
  }
  CWnd* value = GetDlgItem(kIdValue);
  if (item->value.empty()) {
    language.ShowWarning(kMsgEmptyValue);
    if (value != nullptr) value->SetFocus();
    return;
  }
  // Only the furigana field asks for katakana, and only under code page 932; other fields take any
  // text that is not blank.
  if (Is932() && item->fieldLabel == language.Text(kFuriganaFieldText) &&
      !ansitext::IsKatakanaText(code_page, win32::ToAnsi(item->value))) {
    SetDlgItemText(kIdValue, "");
    language.ShowWarning(kMsgNotKatakana);
    if (value != nullptr) value->SetFocus();
    return;
  }
  const std::string line = item->fieldLabel + " " + item->conditionLabel + " " + item->value;
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdCriteria));
  bool known = false;
  const std::string folded = ansitext::FoldedCopy(code_page, win32::ToAnsi(line));
  for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
    const std::string existing = ansitext::FoldedCopy(code_page, win32::ToAnsi(list->GetText(i)));
    // The new line counts as known when a listed line begins with it, ignoring case. With a line
    // ending in "Anna" listed, the same field and condition with "Ann" is turned away; in the
    // opposite order both are taken.
    if (existing.compare(0, folded.size(), folded) == 0) known = true;
  }
  // A known line, or a fourth one, is dropped without a message and the controls keep their texts.
  if (list != nullptr && !known && list->GetCount() < kMaxLines) {
    list->AddString(line);
    // Keeps the record at the index of its line, which holds as long as the list box appends and
    // does not sort.
    lines_.push_back(std::move(item));
    SelectFirstEntries();
  }
  Enable(*this, kIdAddCriterion, false);
  FocusSearchButton();
}

void CMNGRCriteriaPage::OnRemove() {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdCriteria));
  const int selected = list != nullptr ? list->GetCurSel() : -1;
  // No selection gives -1, which ends in the warning like an index beyond the records.
  if (selected < 0 || selected >= static_cast<int>(lines_.size())) {
    const Language language;
    if (language) language.ShowWarning(kMsgNoLineSelected);
    if (CWnd* value = GetDlgItem(kIdValue)) value->SetFocus();
    return;
  }
  // Record and line go together at the same index; removing just one would pair later lines with
  // the wrong records.
  lines_.erase(lines_.begin() + selected);
  list->DeleteString(static_cast<UINT>(selected));
  SelectFirstEntries();
  Enable(*this, kIdRemoveCriterion, false);
  FocusSearchButton();
  changeFlag = 1;
}

void CMNGRCriteriaPage::OnSelchangeCriteriaList() {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdCriteria));
  const int selected = list != nullptr ? list->GetCurSel() : -1;
  if (selected < 0 || selected >= static_cast<int>(lines_.size())) return;
  // During a search the line is still loaded into the controls, but Remove stays off until
  // EndSearch.
  if (searchingFlag == 0) Enable(*this, kIdRemoveCriterion, true);
  const CriterionItem& item = *lines_[static_cast<std::size_t>(selected)];
  // A field that RemoveField has taken out is not found, and the resulting -1 clears the
  // selection.
  if (CComboBox* fields = Combo(*this, kIdField)) fields->SetCurSel(fields->FindString(-1, item.fieldLabel));
  if (CComboBox* conditions = Combo(*this, kIdCondition)) {
    conditions->SetCurSel(conditions->FindString(-1, item.conditionLabel));
  }
  SetDlgItemText(kIdValue, item.value);
  // SetCurSel sends no CBN_SELCHANGE, so the stored texts are refreshed here; OnSetfocusValue
  // relies on fieldText.
  ReadTexts();
}

void CMNGRCriteriaPage::OnSetfocusValue() {
  if (!Is932() || fieldText != FuriganaLabel()) return;
  // Remembers that this page opened the input, so that losing focus closes it even if the field
  // has changed since.
  imeFlag = 1;
  OpenKatakanaInput(GetDlgItem(kIdValue));
}

void CMNGRCriteriaPage::OnKillfocusValue() {
  if (imeFlag == 0) return;
  CloseInput(GetDlgItem(kIdValue));
  imeFlag = 0;
}

void CMNGRCriteriaPage::RemoveLinesOfField(const std::string& label) {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdCriteria));
  // Runs from the end so that an erased line does not shift those still to be checked: with
  // matches at 1 and 2, 2 goes first and 1 keeps its place.
  for (int i = static_cast<int>(lines_.size()) - 1; i >= 0; --i) {
    if (lines_[static_cast<std::size_t>(i)]->fieldLabel != label) continue;
    lines_.erase(lines_.begin() + i);
    if (list != nullptr) list->DeleteString(static_cast<UINT>(i));
  }
}

void CMNGRCriteriaPage::RemoveAllLines() {
  lines_.clear();
  if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdCriteria))) list->ResetContent();
}

void CMNGRCriteriaPage::AddField(const std::string& label) {
  CComboBox* fields = Combo(*this, kIdField);
  // The exact search keeps a longer entry that merely begins with the label from counting as
  // present.
  if (fields != nullptr && fields->FindStringExact(-1, label) < 0) fields->AddString(label);
}

// Changes the field list only; criteria lines that use the field stay until RemoveLinesOfField is
// called.
void CMNGRCriteriaPage::RemoveField(const std::string& label) {
  CComboBox* fields = Combo(*this, kIdField);
  if (fields == nullptr) return;
  const int at = fields->FindStringExact(-1, label);
  if (at >= 0) fields->DeleteString(static_cast<UINT>(at));
}

// Leaves the criteria lines in place. From here on searchingFlag keeps new input and selections
// from enabling the buttons.
void CMNGRCriteriaPage::BeginSearch() {
  SetDlgItemText(kIdValue, "");
  Enable(*this, kIdAddCriterion, false);
  Enable(*this, kIdRemoveCriterion, false);
  searchingFlag = 1;
}

void CMNGRCriteriaPage::EndSearch() {
  Enable(*this, kIdAddCriterion, false);
  const auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdCriteria));
  // A line may have been selected during the search without enabling Remove, so the button is set
  // from the present selection. Add waits for the next change.
  Enable(*this, kIdRemoveCriterion, list != nullptr && list->GetCurSel() >= 0);
  searchingFlag = 0;
}

void CMNGRCriteriaPage::OnCancel() { RequestDialogClose(*this); }

const MessageMap* CMNGRCriteriaPage::GetMessageMap() const {
  using Self = CMNGRCriteriaPage;
  static const MessageMap map = MessageMapBuilder<Self>(CDialog::GetMessageMap())
                                    .OnCommand(kIdAddCriterion, &Self::OnAdd)
                                    .OnCommand(kIdRemoveCriterion, &Self::OnRemove)
                                    .OnControl(CBN_SELCHANGE, kIdField, &Self::OnSelchangeField)
                                    .OnControl(CBN_SELCHANGE, kIdCondition, &Self::OnCriterionChange)
                                    .OnControl(EN_CHANGE, kIdValue, &Self::OnCriterionChange)
                                    .OnControl(LBN_SELCHANGE, kIdCriteria, &Self::OnSelchangeCriteriaList)
                                    .OnControl(EN_SETFOCUS, kIdValue, &Self::OnSetfocusValue)
                                    .OnControl(EN_KILLFOCUS, kIdValue, &Self::OnKillfocusValue);
  return &map;
}

}  // namespace mfd::bookmgr
