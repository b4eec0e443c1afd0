// The personal page: its fields and their byte limits, the display-name list
// kept in step with the name parts, and its check when the sheet is confirmed.

#include "addressbook/manager/sheets/personal_page.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/sheets/display_names.h"
#include "addressbook/manager/sheets/field_checks.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Runs the contact sheet's personal page: it fills the controls, keeps the display name in step
// with the name parts, and checks the texts on confirmation. A name change leads through
// UpdateDisplayNames to a newly composed text, unless the person's own display name is to be kept;
// composed_ remembers the page's last composition to tell the two apart. A refused check leaves
// pendingField and clearPending behind, and the next activation uses them to move the focus.
// exchanging_ silences the change handlers while the page itself writes to the controls.
constexpr UINT kTitleText = 230;
constexpr UINT kSuffixesText = 79;
constexpr UINT kPrefixesText = 80;
constexpr int kOneTouchCount = 1200;

constexpr Label kLabels[] = {
    {1001, 1}, {kIdPrefixLabel, 2}, {1007, 3},  {1009, 4},  {1011, 5},  {1013, 6},  {1015, 7},
    {1017, 8}, {1019, 9},           {1021, 10}, {1023, 11}, {1025, 12}, {kIdFuriganaLabel, 239},
};

// A control and the limit it is given through EM_LIMITTEXT. The display name is a combo box and
// gets its limit separately.
struct Limit {
  int id;
  int bytes;
};
constexpr Limit kLimits[] = {
    {kIdName1, 32},  {kIdName2, 32},  {kIdCompany, 64}, {kIdDepartment, 64}, {kIdFax1, 128},
    {kIdFax2, 128},  {kIdEmail, 192}, {kIdNotes, 256},  {kIdFurigana, 64},
};

// The typed fields in the page's order, checked for what the book can store.
constexpr TypedField kTypedFields[] = {
    {kIdName1, 1007},    {kIdName2, 1009},  {kIdFurigana, kIdFuriganaLabel}, {kIdDisplayName, 1013},
    {kIdCompany, 1015},  {kIdDepartment, 1017}, {kIdFax1, 1019}, {kIdFax2, 1021},
    {kIdEmail, 1023},    {kIdNotes, 1025},
};

// Fields where typing goes past the input method, with their saved context.
constexpr int kNoInputFields[] = {kIdFax1, kIdFax2, kIdEmail};

bool Is932() { return win32::AnsiCodePage() == 932; }

// The form the page composes display names in: ANSI bytes while the code
// page holds every text, else the typed UTF-8, so that a name the sheet
// will refuse shows as typed rather than as question marks.
class NameForm {
 public:
  // List every text that will be joined or compared together: one that the code page cannot hold
  // switches the whole form to UTF-8, so the two encodings do not mix in one string.
  explicit NameForm(std::initializer_list<std::string_view> typed) {
    for (std::string_view text : typed) win32::ToCodePage(CP_ACP, text, &utf8_);
  }
  bool utf8() const { return utf8_; }
  std::string In(std::string_view typed) const { return utf8_ ? std::string(typed) : win32::ToAnsi(typed); }
  std::string Out(std::string_view text) const { return utf8_ ? std::string(text) : win32::FromAnsi(text); }

 private:
  bool utf8_ = false;
};

}  // namespace

CMNGRPersonal::CMNGRPersonal() : CPropertyPage(kPersonalTemplate), pageTitle(PageTitle(kTitleText)) {
  SetTitle(pageTitle);
}

void CMNGRPersonal::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBString(dx, kIdOneTouch, oneTouchId);
  DDX_CBIndex(dx, kIdPrefix, prefixIndex);
  DDX_Text(dx, kIdName1, name1);
  DDX_Text(dx, kIdFurigana, furigana);
  DDX_Text(dx, kIdName2, name2);
  DDX_CBIndex(dx, kIdSuffix, suffixIndex);
  DDX_Text(dx, kIdCompany, company);
  DDX_Text(dx, kIdDepartment, department);
  DDX_Text(dx, kIdDisplayName, displayName);
  DDX_Text(dx, kIdEmail, email);
  DDX_Text(dx, kIdFax1, fax1);
  DDX_Text(dx, kIdNotes, notes);
  DDX_Text(dx, kIdFax2, fax2);
}

void CMNGRPersonal::Exchange(BOOL save) {
  // Writing to the edit controls raises EN_CHANGE; without the flag the name handlers would
  // recompose the display name from half-filled fields.
  exchanging_ = true;
  UpdateData(save);
  exchanging_ = false;
}

CComboBox* CMNGRPersonal::DisplayList() const {
  return dynamic_cast<CComboBox*>(GetDlgItem(kIdDisplayName));
}

BOOL CMNGRPersonal::OnInitDialog() {
  // Covers the fields filled during the base call, for the same reason as in Exchange.
  exchanging_ = true;
  CPropertyPage::OnInitDialog();
  exchanging_ = false;
  // The name is what a person types first (the first tab stop, One-Touch,
  // takes no letters).
  if (CWnd* name = GetDlgItem(kIdName1)) name->SetFocus();
  for (const Limit& limit : kLimits) SendDlgItemMessage(limit.id, EM_LIMITTEXT, limit.bytes);
  if (CComboBox* display = DisplayList()) display->LimitText(static_cast<int>(kDisplayNameLimit));

  auto* one_touch = dynamic_cast<CComboBox*>(GetDlgItem(kIdOneTouch));
  if (one_touch != nullptr) {
    for (int n = 1; n <= kOneTouchCount; ++n) one_touch->AddString(std::to_string(n));
    // The list holds the numbers as text, so the stored one is found by exact match, once the
    // items exist. If there is no match, -1 clears the selection.
    if (existingEntry == 1) one_touch->SetCurSel(one_touch->FindStringExact(-1, oneTouchId));
  }

  const bool read_only = TheApp().bookKind != kPrivateBook;
  // Edit fields become read-only, which keeps their text selectable; the combo boxes are disabled
  // instead.
  if (read_only) {
    for (int id : {kIdCompany, kIdDepartment, kIdEmail, kIdName1, kIdFax1, kIdFurigana, kIdName2,
                   kIdNotes, kIdFax2}) {
      SendDlgItemMessage(id, EM_SETREADONLY, TRUE);
    }
    for (int id : {kIdDisplayName, kIdOneTouch, kIdPrefix, kIdSuffix}) {
      if (CWnd* list = GetDlgItem(id)) list->EnableWindow(FALSE);
    }
  }
  // On code page 932 furigana is editable in the private book and shown disabled in the others. On
  // other code pages it is hidden.
  const bool with_furigana = Is932() && !read_only;
  for (int id : {kIdFurigana, kIdFuriganaLabel}) {
    if (CWnd* control = GetDlgItem(id)) {
      control->EnableWindow(with_furigana);
      control->ShowWindow(with_furigana || (Is932() && read_only) ? SW_SHOW : SW_HIDE);
    }
  }
  if (Is932()) {
    for (int id : {kIdPrefix, kIdPrefixLabel}) {
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
    }
  }

  const Language language;
  if (language) SetLabels(*this, language, kLabels);
  // Must follow SetLabels, which would otherwise write the unswapped texts over the exchanged
  // ones.
  if (Is932()) LabelNamesLastFirst();
  if (!language) return TRUE;
  const std::string suffixes = language.Text(kSuffixesText);
  const std::string prefixes = language.Text(kPrefixesText);
  // The prefix list is not used on code page 932, so an empty text 80 matters just on the others.
  if (suffixes.empty() || (!Is932() && prefixes.empty())) {
    MessageBox(m_hWnd, "Error Loading String: pszStringBuffer", language.caption().c_str(),
               MB_OK | MB_ICONERROR);
    return TRUE;
  }
  auto fill = [&](int id, const std::string& items, const std::string& stored) {
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (list == nullptr) return;
    // The empty first item lets a person choose no prefix or suffix, and shifts the language's
    // items to index 1 and up.
    list->AddString("");
    for (const std::string& item : SplitTabs(items)) list->AddString(item);
    if (existingEntry == 1) list->SetCurSel(list->FindStringExact(-1, stored));
  };
  fill(kIdSuffix, suffixes, suffixText);
  if (!Is932()) fill(kIdPrefix, prefixes, prefixText);
  if (existingEntry == 1) NoteDerivedDisplayName();
  return TRUE;
}

// A stored display name that is the composition of the stored name parts
// follows them when they are edited, as one the page composed itself does.
void CMNGRPersonal::NoteDerivedDisplayName() {
  // The prefix is hidden on code page 932 and must not take part in the comparison.
  const std::string prefix = Is932() ? std::string() : prefixText;
  const std::string name1 = GetDlgItemText(kIdName1), name2 = GetDlgItemText(kIdName2);
  const NameForm form({prefix, name1, name2, suffixText, displayName});
  const std::string derived = JoinDisplayName(win32::AnsiCodePage(), form.In(prefix), form.In(name1),
                                              form.In(name2), form.In(suffixText), form.utf8());
  // With the names "Ann" and "Lee", a stored "Ann Lee" is noted as composed and will follow later
  // edits; a stored "Annie" is not noted and will be kept.
  if (!derived.empty() && derived == form.In(displayName)) composed_ = derived;
}

void CMNGRPersonal::LabelNamesLastFirst() {
  // The labels trade texts while the controls stay put, so on code page 932 the name1 control
  // takes the last name. ApplyCheck, ControlOfField and ComposeDisplayNames rely on this.
  const std::string first = GetDlgItemText(1007);
  SetDlgItemText(1007, GetDlgItemText(1009));
  SetDlgItemText(1009, first);
}

BOOL CMNGRPersonal::OnSetActive() {
  // Posted rather than sent, so the focus moves after the sheet has finished activating the page
  // and would not be overridden by it.
  if (pendingField != kFieldNone) PostMessage(kFocusInvalidFieldMessage);
  return CPropertyPage::OnSetActive();
}

BOOL CMNGRPersonal::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
  if (hdr != nullptr && hdr->code == PSN_APPLY && GetSheet() != nullptr &&
      hdr->hwndFrom == GetSheet()->m_hWnd) {
    *result = ApplyCheck();
    return TRUE;
  }
  return CPropertyPage::OnNotify(wparam, lparam, result);
}

LRESULT CMNGRPersonal::ApplyCheck() {
  if (TheApp().bookKind != kPrivateBook) return PSNRET_NOERROR;
  const Language language;
  if (!language) return PSNRET_NOERROR;
  // Has to come before the ANSI conversions below, which would lose the characters this looks for.
  if (const TypedField* field = FirstUnstorableField(*this, kTypedFields)) {
    WarnUnstorable(*this, language, field->label);
    pendingField = FieldOfControl(field->control);
    // The typed text stays in the field, so that the person can correct it.
    clearPending = 0;
    return PSNRET_INVALID;
  }
  const UINT code_page = win32::AnsiCodePage();
  // The checks go by first and last name, while the controls go by position; on code page 932 the
  // two are crossed.
  const int first_control = Is932() ? kIdName2 : kIdName1;
  const int last_control = Is932() ? kIdName1 : kIdName2;
  firstName = GetDlgItemText(first_control);
  lastName = GetDlgItemText(last_control);
  PersonalFields fields;
  fields.first_name = win32::ToAnsi(firstName);
  fields.last_name = win32::ToAnsi(lastName);
  fields.display_name = AnsiTextOf(*this, kIdDisplayName);
  fields.company = AnsiTextOf(*this, kIdCompany);
  fields.department = AnsiTextOf(*this, kIdDepartment);
  fields.fax1 = AnsiTextOf(*this, kIdFax1);
  fields.fax2 = AnsiTextOf(*this, kIdFax2);
  fields.email = AnsiTextOf(*this, kIdEmail);
  fields.furigana = AnsiTextOf(*this, kIdFurigana);
  if (std::optional<CheckFailure> failure = CheckPersonal(code_page, fields)) {
    language.ShowWarning(failure->message);
    // The focus is not moved here: the refusal keeps the sheet open, and OnSetActive picks up the
    // pending field.
    pendingField = failure->field;
    clearPending = failure->clear ? 1 : 0;
    return PSNRET_INVALID;
  }
  // Read as texts because the data exchange stores just the list indexes of prefix and suffix.
  prefixText = GetDlgItemText(kIdPrefix);
  suffixText = GetDlgItemText(kIdSuffix);
  Exchange(TRUE);
  return PSNRET_NOERROR;
}

int CMNGRPersonal::ControlOfField(int field) const {
  switch (field) {
    case kFieldFirstName: return Is932() ? kIdName2 : kIdName1;
    case kFieldLastName: return Is932() ? kIdName1 : kIdName2;
    case kFieldDisplayName: return kIdDisplayName;
    case kFieldCompany: return kIdCompany;
    case kFieldDepartment: return kIdDepartment;
    case kFieldFax1: return kIdFax1;
    case kFieldFax2: return kIdFax2;
    case kFieldEmail: return kIdEmail;
    case kFieldFurigana: return kIdFurigana;
    case kFieldNotes: return kIdNotes;
    // The codes of the sending options (9 to 12) have no control on this page and end here, as
    // kFieldNone does.
    default: return 0;
  }
}

int CMNGRPersonal::FieldOfControl(int control) const {
  // Inverts ControlOfField by trying codes 1 to 14, so the swap on code page 932 is defined in one
  // place. An unknown control gives kFieldNone.
  for (int field = kFieldFirstName; field <= kFieldNotes; ++field) {
    if (ControlOfField(field) == control) return field;
  }
  return kFieldNone;
}

LRESULT CMNGRPersonal::OnFocusInvalidField(WPARAM, LPARAM) {
  if (CWnd* control = GetDlgItem(ControlOfField(pendingField))) {
    GotoDlgCtrl(control);
    if (clearPending == 1) control->SetWindowText("");
    // A refused fax number is selected whole, so typing replaces it.
    if (pendingField == kFieldFax1 || pendingField == kFieldFax2) {
      control->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }
  }
  // Reset so that a later activation of the page does not move the focus again.
  pendingField = kFieldNone;
  clearPending = 0;
  return 0;
}

void CMNGRPersonal::ReadNameParts() {
  // Code page 932 has no visible prefix; the space stands in for it and is trimmed off when the
  // name is composed.
  prefixText = Is932() ? " " : GetDlgItemText(kIdPrefix);
  suffixText = GetDlgItemText(kIdSuffix);
}

// Rebuilds the drop-down list around the text shown now and returns true when that text was kept
// as the person's own. The prefix and suffix come from the members, so ReadNameParts must have run
// for a changed choice to count.
bool CMNGRPersonal::UpdateDisplayNames() {
  CComboBox* list = DisplayList();
  if (list == nullptr) return false;
  const UINT code_page = win32::AnsiCodePage();
  // Read before ResetContent, which empties the combo box's edit field along with its list.
  displayName = GetDlgItemText(kIdDisplayName);
  const std::string name1 = GetDlgItemText(kIdName1), name2 = GetDlgItemText(kIdName2);
  const NameForm form({prefixText, suffixText, name1, name2, displayName});
  const std::string prefix = form.In(prefixText);
  const std::string suffix = form.In(suffixText);
  const std::string first = form.In(name1);
  const std::string second = form.In(name2);
  const DisplayNameChoices choices =
      ComposeDisplayNames(code_page, NameParts{prefix, suffix, first, second, form.utf8()},
                          form.In(displayName), composed_);
  list->ResetContent();
  for (const std::string& entry : choices.entries) list->AddString(form.Out(entry));
  if (choices.selected >= 0) {
    list->SetCurSel(choices.selected);
  } else {
    // Puts back the text that ResetContent removed, when no entry matches it.
    list->SetWindowText(displayName);
  }
  return choices.retained;
}

void CMNGRPersonal::OnChangeName() {
  if (exchanging_) return;
  // Suppose the page last wrote "Ann" and name2 becomes "Lee": "Ann" is not among the new entries
  // but equals composed_, so "Ann Lee" replaces it. A typed "Annie" would be kept, and the handler
  // stops here.
  if (UpdateDisplayNames()) return;
  ReadNameParts();
  const std::string name1 = GetDlgItemText(kIdName1), name2 = GetDlgItemText(kIdName2);
  const NameForm form({prefixText, name1, name2, suffixText});
  const std::string text = JoinDisplayName(win32::AnsiCodePage(), form.In(prefixText), form.In(name1),
                                           form.In(name2), form.In(suffixText), form.utf8());
  // Kept in the form's encoding, because UpdateDisplayNames compares it with the converted display
  // name.
  composed_ = text;
  SetDlgItemText(kIdDisplayName, form.Out(text));
}

void CMNGRPersonal::OnChangeNameParts() {
  if (exchanging_) return;
  OnChangeName();
  // The pass inside OnChangeName used the prefix and suffix read earlier. Unless a typed name was
  // kept, they have been read again since, and this pass lists the new forms and selects the text
  // just written.
  UpdateDisplayNames();
}

void CMNGRPersonal::OnDropdownDisplayName() {
  if (exchanging_) return;
  // Refreshes the parts first, so the list that opens matches the prefix and suffix chosen now.
  ReadNameParts();
  UpdateDisplayNames();
}

void CMNGRPersonal::OnFocusNoInput(UINT id) {
  // The handler is registered for a range of control ids, so ids that are not in kNoInputFields
  // are passed over. The index also picks the slot that holds the field's saved context.
  for (std::size_t i = 0; i < std::size(kNoInputFields); ++i) {
    if (kNoInputFields[i] == static_cast<int>(id)) DetachInputMethod(GetDlgItem(id), &saved_contexts_[i]);
  }
}

void CMNGRPersonal::OnBlurNoInput(UINT id) {
  for (std::size_t i = 0; i < std::size(kNoInputFields); ++i) {
    // Must use the same slot as OnFocusNoInput, so that the field gets its own context back.
    if (kNoInputFields[i] == static_cast<int>(id)) AttachInputMethod(GetDlgItem(id), &saved_contexts_[i]);
  }
}

void CMNGRPersonal::OnFocusFurigana() { OpenKatakanaInput(GetDlgItem(kIdFurigana)); }

void CMNGRPersonal::OnBlurFurigana() { CloseInput(GetDlgItem(kIdFurigana)); }

const MessageMap* CMNGRPersonal::GetMessageMap() const {
  // Built on first use and shared by the pages of this class. Messages without an entry here are
  // left to the base class's map.
  static const MessageMap map =
      MessageMapBuilder<CMNGRPersonal>(CPropertyPage::GetMessageMap())
          .OnMessage(kFocusInvalidFieldMessage, &CMNGRPersonal::OnFocusInvalidField)
          .OnControl(EN_CHANGE, kIdName1, &CMNGRPersonal::OnChangeName)
          .OnControl(EN_CHANGE, kIdName2, &CMNGRPersonal::OnChangeNameParts)
          .OnControl(CBN_SELCHANGE, kIdPrefix, &CMNGRPersonal::OnChangeNameParts)
          .OnControl(CBN_SELCHANGE, kIdSuffix, &CMNGRPersonal::OnChangeNameParts)
          .OnControl(CBN_DROPDOWN, kIdDisplayName, &CMNGRPersonal::OnDropdownDisplayName)
          .OnControlRange(EN_SETFOCUS, kIdFax1, kIdEmail, &CMNGRPersonal::OnFocusNoInput)
          .OnControlRange(EN_KILLFOCUS, kIdFax1, kIdEmail, &CMNGRPersonal::OnBlurNoInput)
          .OnControl(EN_SETFOCUS, kIdFurigana, &CMNGRPersonal::OnFocusFurigana)
          .OnControl(EN_KILLFOCUS, kIdFurigana, &CMNGRPersonal::OnBlurFurigana);
  return &map;
}

}  // namespace mfd::bookmgr
