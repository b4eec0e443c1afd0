// The search dialog's handlers: data sources, the search of a book or a
// directory, the result list, Add to book and Select, and the keyboard.

#include "addressbook/manager/search/search_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/dialog_kit/page_keys.h"
#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/dialog_kit/tab_pages.h"
#include "addressbook/manager/dialog_kit/tabbed_list_dialog.h"
#include "addressbook/manager/ldap/ldap_server_store.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/search/book_search.h"
#include "addressbook/manager/search/dest_selection_dialog.h"
#include "addressbook/manager/search/ldap_filter.h"
#include "addressbook/manager/search/search_selection.h"
#include "common/abfiles/book_folder.h"
#include "common/abfiles/selection_files.h"
#include "common/ansitext/ansi_text.h"
#include "common/bookapi/contact_text_fields.h"
#include "common/bookapi/dirquery.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// Runs an address search from typing to hand-back. OnSearch checks the values of the page in
// front, clears old results and branches on the chosen source: a book is read at once and its
// sorted rows fill the list, while a directory search is started and reports back through three
// messages that add rows, show texts and end the search. List items hold bare pointers to rows
// owned by the dialog, so items must go before rows. OnSelect first stores directory rows in the
// search book, then writes the chosen rows to the selection file and closes.
constexpr UINT kTitleText = 234;
// These numbers are ids of texts looked up in the language library at run time. Some are words for
// the screen, others, like kSearchBookFile, are file names, so the same id must serve both display
// and comparison.
constexpr UINT kSimpleTabText = 115;
constexpr UINT kCriteriaTabText = 116;
constexpr UINT kNameField = 119;
constexpr UINT kFaxField = 68;
constexpr UINT kMailField = 69;
constexpr UINT kFuriganaField = 239;
constexpr UINT kSectionFormatText = 243;
constexpr UINT kSearchBookLabel = 63;
constexpr UINT kSearchBookFile = 156;
constexpr UINT kMsgNoValues = 77;
constexpr UINT kMsgNoRowSelected = 81;
constexpr UINT kMsgNoCriteria = 138;
constexpr UINT kMsgNoSource = 167;
constexpr UINT kMsgNotKatakana = 468;
constexpr UINT kMsgNoDirQuery = 338;
constexpr UINT kMsgFilterTooLong = 471;
constexpr UINT kMsgAlreadySelected = 458;
constexpr UINT kLimitText = 320;
constexpr UINT kLimitCaption = 321;
constexpr UINT kLimitBefore = 322;
constexpr UINT kLimitAfter = 323;
constexpr DWORD kHelpContext = 1004;
constexpr double kPageHeight = 0.87;

constexpr Label kLabels[] = {{kIdDataSourceLabel, 114}, {kIdSearch, 123},     {kIdStop, 124},
                             {kIdSelect, 450},      {kIdNewSearch, 125},  {kIdAddToBook, 126},
                             {kIdCloseSearch, 127}, {IDHELP, 359}};

// The books a data source entry can name: label, contact file, kind.
struct BookSource {
  UINT label;
  UINT file;
  int kind;
};
// The first four labels are also the first four entries FillDataSources adds, in this order. The
// fifth, the import book, is listed when its file exists.
constexpr BookSource kBooks[] = {{59, 148, kSourcePrivate}, {60, 150, kSourceDevice},
                                 {61, 152, kSourceMapi},    {62, 154, kSourceWindows},
                                 {66, 157, kSourceImport}};

// One result column: the text id of its header and its width in pixels.
struct Column {
  UINT header;
  int width;
};
// Columns in display order for code pages other than 932. With 932, kFuriganaColumn goes in before
// index 4, so the column headed by text 70 moves from 4 to 5 and the one headed by 130 from 5 to
// 6.
constexpr Column kColumns[] = {{122, 115}, {119, 127}, {68, 95}, {69, 183}, {70, 100}, {130, 100}};
constexpr Column kFuriganaColumn = {239, 100};

// Tells books from directories by the entry's text, since books carry no item data of their own.
// Null means the text is no book label, and OnSearch then takes the entry for a directory server.
const BookSource* BookOfText(const Language& language, const std::string& text) {
  for (const BookSource& book : kBooks) {
    if (language.Text(book.label) == text) return &book;
  }
  return nullptr;
}

bool Blank(const std::string& utf8) {
  return ansitext::IsBlankText(win32::AnsiCodePage(), win32::ToAnsi(utf8));
}

// Turns a criteria line's translated label back into a filter field. When nothing matches, *known
// is false and the returned kName is a mere filler that the caller must ignore. The furigana label
// (239) is not in the table, so it ends up here as unknown.
FilterField FieldOfLabel(const Language& language, const std::string& label, bool* known) {
  struct Field {
    UINT text;
    FilterField field;
  };
  static constexpr Field kFields[] = {
      {119, FilterField::kName},      {68, FilterField::kFax},       {69, FilterField::kMail},
      {139, FilterField::kFirstName}, {140, FilterField::kLastName}, {130, FilterField::kCompany},
      {141, FilterField::kDepartment}};
  for (const Field& f : kFields) {
    if (language.Text(f.text) == label) {
      *known = true;
      return f.field;
    }
  }
  *known = false;
  return FilterField::kName;
}

}  // namespace

CMNGRSearchDlg::CMNGRSearchDlg(CWnd* owner) : CDialog(kSearchTemplate, owner) {}

CMNGRSearchDlg::~CMNGRSearchDlg() = default;

// The three lookups give null when the control is missing or of another class, which is why their
// callers test the result.
CListCtrl* CMNGRSearchDlg::Results() const { return dynamic_cast<CListCtrl*>(GetDlgItem(kIdResults)); }
CTabCtrl* CMNGRSearchDlg::Tab() const { return dynamic_cast<CTabCtrl*>(GetDlgItem(kIdSearchTab)); }
CComboBox* CMNGRSearchDlg::Sources() const { return dynamic_cast<CComboBox*>(GetDlgItem(kIdDataSource)); }

void CMNGRSearchDlg::EnableControl(int id, bool enable) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

// Builds the dialog in steps that depend on each other: pages and image list exist before
// OpenTabbedListDialog uses them, the code page is known before the columns are laid out, and the
// sources are filled before one is selected. A failing step returns TRUE early and leaves the
// later ones undone.
BOOL CMNGRSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  codePage = static_cast<int>(win32::AnsiCodePage());
  const Language language;
  if (!language) return TRUE;
  CTabCtrl* tab = Tab();
  CListCtrl* list = Results();
  if (tab == nullptr || list == nullptr) return TRUE;

  simplePage_ = std::make_unique<CMNGRSimpleSearchPage>();
  criteriaPage_ = std::make_unique<CMNGRCriteriaPage>();
  images_ = std::make_unique<CImageList>();
  const TabbedListParts parts{{kSimpleTabText, simplePage_.get()}, {kCriteriaTabText, criteriaPage_.get()},
                              kPageHeight, kTitleText, kLabels};
  if (!OpenTabbedListDialog(*this, *tab, *list, *images_, language, parts)) return TRUE;
  // Nothing is selected and no search runs yet, so these three have nothing to act on.
  for (int id : {kIdSelect, kIdStop, kIdAddToBook}) EnableControl(id, false);

  const bool cp932 = codePage == 932;
  // The comparison needs the same flag as the column layout, because a column number from 4 upward
  // means something different with the furigana column present.
  order_.cp932 = cp932;
  int column = 0;
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    if (cp932 && i == 4) {
      list->InsertColumn(column++, language.Text(kFuriganaColumn.header), LVCFMT_LEFT, kFuriganaColumn.width);
    }
    list->InsertColumn(column++, language.Text(kColumns[i].header), LVCFMT_LEFT, kColumns[i].width);
  }
  if (cp932) {
    const registry::Key key = registry::Key::Open(HKEY_CURRENT_USER, kViewerSettingsKey);
    // Read for code page 932 alone, as FuriganaUsable is its one reader here. A missing key or
    // value counts as 0, which leaves furigana usable for the device book.
    deviceFamilyFlag = key ? key.GetDword("XJ3030").value_or(0) : 0;
  }
  if (!FillDataSources(language)) return TRUE;
  SelectInitialSource();
  SetDefID(kIdSearch);  // Return searches
  if (cp932) ApplyFuriganaRules(false);
  // A first book is chosen: the person types the name to look for first.
  if (CWnd* name = simplePage_->GetDlgItem(kIdName)) name->SetFocus();
  // FALSE tells Windows that the focus has been set here. TRUE would let it move the focus to the
  // first control in tab order.
  return FALSE;
}

// Fills the combo box with the fixed books, then the import book if present, then the configured
// directories. False means an error was shown or the combo box is missing, and OnInitDialog then
// stops before choosing a source.
bool CMNGRSearchDlg::FillDataSources(const Language& language) {
  CComboBox* sources = Sources();
  if (sources == nullptr) return false;
  for (UINT label : {59u, 60u, 61u, 62u}) sources->AddString(language.Text(label));
  const std::optional<std::filesystem::path> folder = abfiles::BookFolderPath();
  if (!folder) {
    language.ShowError(kMsgBadArgument);
    return false;
  }
  std::error_code error;
  // The error_code overload reports a failed file check as "not there" instead of throwing.
  if (std::filesystem::is_regular_file(*folder / language.Text(157), error)) {
    sources->AddString(language.Text(66));
  }
  const std::optional<int> count = ReadLdapServerCount(false);
  // Servers are numbered from 1. An unreadable count just means no directories are listed, while
  // an unreadable name inside the count is an error that ends the filling.
  for (int n = 1; count && n <= *count; ++n) {
    const std::optional<std::string> name = ReadLdapServerName(n, 255);
    if (!name) {
      language.ShowError(kMsgSettingsNotWritten);
      return false;
    }
    const int at = sources->AddString(*name);
    // The server number travels as item data, and OnSearch reads it back to find that server's
    // settings. The name alone would not give the number.
    sources->SetItemData(at, static_cast<DWORD_PTR>(n));
  }
  return true;
}

// Chooses the source stored in the registry and writes 0 when no value was stored. Selecting from
// code sends no CBN_SELCHANGE, so OnInitDialog has to apply the furigana rules itself afterwards.
void CMNGRSearchDlg::SelectInitialSource() {
  const registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kViewerSettingsKey);
  if (!key) return;
  std::optional<DWORD> value = key.GetDword("DataSourceValue");
  if (!value) {
    key.SetDword("DataSourceValue", 0);
    value = 0;
  }
  // A value naming no book leaves the first chosen: a name typed and Return
  // search without a choice first.
  const int book = *value >= 1 && *value <= 4 ? static_cast<int>(*value) - 1 : 0;
  if (CComboBox* sources = Sources()) sources->SetCurSel(book);
}

// Whether the chosen source can be searched by furigana: the private and import books can, the
// device book can unless deviceFamilyFlag is 1, and the other books and the directories cannot.
// With no source chosen, the caller's own answer is returned.
bool CMNGRSearchDlg::FuriganaUsable(bool unselected_usable) const {
  const CComboBox* sources = Sources();
  const int selected = sources != nullptr ? sources->GetCurSel() : -1;
  if (selected < 0) return unselected_usable;
  const Language language(true);
  const std::string text = sources->GetLBText(selected);
  if (text == language.Text(59) || text == language.Text(66)) return true;
  return text == language.Text(60) && deviceFamilyFlag != 1;
}

// Matches the furigana input to the chosen source, on the page in front only. The hidden page may
// therefore be out of step until OnSelchangeTab calls this again. A tab change with no source
// chosen alters nothing.
void CMNGRSearchDlg::ApplyFuriganaRules(bool tab_change) {
  if (codePage != 932 || simplePage_ == nullptr || criteriaPage_ == nullptr) return;
  const CComboBox* sources = Sources();
  if (tab_change && (sources == nullptr || sources->GetCurSel() < 0)) return;
  const bool usable = FuriganaUsable(true);
  const CTabCtrl* tab = Tab();
  if (tab != nullptr && tab->GetCurSel() == 1) {
    const std::string label = Language(true).Text(kFuriganaField);
    if (usable) {
      criteriaPage_->AddField(label);
    } else {
      // Lines already using the field go first, then the field itself. Otherwise a criterion the
      // source cannot answer would stay in the list with no matching entry to pick.
      criteriaPage_->RemoveLinesOfField(label);
      criteriaPage_->RemoveField(label);
      criteriaPage_->SelectFirstLists();
    }
    return;
  }
  if (CWnd* furigana = simplePage_->GetDlgItem(kIdSimpleFurigana)) {
    // The text is emptied before the field is disabled, so that an old reading does not sit in a
    // field that can no longer be edited.
    if (!usable) furigana->SetWindowText("");
    furigana->EnableWindow(usable);
  }
}

void CMNGRSearchDlg::OnSelchangeDataSource() {
  if (CComboBox* sources = Sources()) dataSourceIndex = sources->GetCurSel();
  ApplyFuriganaRules(false);
}

// Brings the chosen page forward and hides the other. With code page 932 it then reapplies the
// furigana rules, which had skipped the hidden page, and puts the focus on the new page's first
// input.
void CMNGRSearchDlg::OnSelchangeTab(NMHDR*, LRESULT*) {
  const CTabCtrl* tab = Tab();
  if (tab == nullptr || simplePage_ == nullptr || criteriaPage_ == nullptr) return;
  const bool criteria = tab->GetCurSel() == 1;
  if (criteria) {
    SwitchTabPage(criteriaPage_.get(), simplePage_.get());
  } else {
    SwitchTabPage(simplePage_.get(), criteriaPage_.get());
  }
  if (codePage != 932) return;
  ApplyFuriganaRules(true);
  CWnd* first = criteria ? criteriaPage_->GetDlgItem(kIdField) : simplePage_->GetDlgItem(kIdName);
  if (first != nullptr) first->SetFocus();
}

// Undoes what OnSearch did to the buttons and ends the criteria page's search state. Every way out
// of a search must come through here, or Search would stay disabled. Select and Add to book are
// left alone, because they depend on the row selection.
void CMNGRSearchDlg::RestoreButtons() {
  EnableControl(kIdStop, false);
  EnableControl(kIdSearch, true);
  EnableControl(kIdNewSearch, true);
  // EndSearch pairs with the BeginSearch in OnSearch. criteriaSearch_ remembers that the call is
  // due even if the person has changed tabs since, and it is cleared only after the test.
  if (criteriaSearch_ && criteriaPage_ != nullptr) criteriaPage_->EndSearch();
  criteriaSearch_ = false;
}

// Switches the Close button and the system menu's Close together, since the title bar offers a
// second way out.
void CMNGRSearchDlg::EnableClose(bool enable) {
  EnableControl(kIdCloseSearch, enable);
  if (CMenu* menu = GetSystemMenu(FALSE)) {
    menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  }
}

// Copies the page's fields into its text members and decides whether the search may go on. A field
// of blanks is emptied on screen too, so it counts as not filled in. False means a warning was
// shown and the focus was set for a correction.
bool CMNGRSearchDlg::ReadSimpleValues(const Language& language) {
  CMNGRSimpleSearchPage& page = *simplePage_;
  auto read = [&](int id, std::string* text) {
    *text = page.GetDlgItemText(id);
    if (Blank(*text)) {
      page.SetDlgItemText(id, "");
      text->clear();
    }
  };
  read(kIdName, &page.nameText);
  read(kIdFax, &page.faxText);
  read(kIdMail, &page.mailText);
  page.furiganaText.clear();
  CWnd* furigana = page.GetDlgItem(kIdSimpleFurigana);
  // A disabled furigana field is not read, so its value stays empty for sources that cannot use
  // it.
  if (codePage == 932 && furigana != nullptr && furigana->IsWindowEnabled()) {
    const std::string text = furigana->GetWindowText();
    if (!text.empty() && !Blank(text)) {
      // Text that is not katakana ends the search even when a name, fax number or address was
      // given as well.
      if (!ansitext::IsKatakanaText(932, win32::ToAnsi(text))) {
        language.ShowWarning(kMsgNotKatakana);
        furigana->SetWindowText("");
        furigana->SetFocus();
        return false;
      }
      page.furiganaText = text;
    }
  }
  if (page.nameText.empty() && page.faxText.empty() && page.mailText.empty() &&
      page.furiganaText.empty()) {
    language.ShowWarning(kMsgNoValues);
    if (CWnd* name = page.GetDlgItem(kIdName)) name->SetFocus();
    return false;
  }
  return true;
}

// Starts a search of the chosen source. The buttons are switched before the checks, so each early
// return has to call RestoreButtons. Old rows are cleared first too, which means a refused search
// still leaves an empty list.
void CMNGRSearchDlg::OnSearch() {
  // The button is disabled during a search, but this guard also stops a call that comes by another
  // route.
  if (searching == 1 || simplePage_ == nullptr || criteriaPage_ == nullptr) return;
  const CWaitCursor wait;
  EnableControl(kIdStop, true);
  if (CListCtrl* list = Results()) list->SetFocus();
  for (int id : {kIdSearch, kIdNewSearch, kIdSelect}) EnableControl(id, false);
  stopFlag = 0;
  // Assumes a directory until the source proves to be a book. EnableRowButtons reads this flag to
  // decide whether Add to book makes sense.
  directoryFlag = 1;
  const Language language;
  if (!language) {
    RestoreButtons();
    return;
  }
  ClearRows();
  const CTabCtrl* tab = Tab();
  // The kind of search is fixed here. Later steps use this flag and not the tab, which the person
  // can change while a directory search runs.
  criteriaSearch_ = tab != nullptr && tab->GetCurSel() == 1;
  if (!criteriaSearch_) {
    if (!ReadSimpleValues(language)) {
      RestoreButtons();
      return;
    }
  } else {
    criteriaPage_->BeginSearch();
    if (criteriaPage_->lines().empty()) {
      language.ShowWarning(kMsgNoCriteria);
      RestoreButtons();
      return;
    }
  }
  CComboBox* sources = Sources();
  const int selected = sources != nullptr ? sources->GetCurSel() : -1;
  if (selected < 0) {
    language.ShowWarning(kMsgNoSource);
    if (sources != nullptr) sources->SetFocus();
    RestoreButtons();
    return;
  }
  // Kept as a member because OnSelect names the source of the rows from it. By then the combo box
  // may show something else.
  selectedSourceText = sources->GetLBText(selected);
  if (const BookSource* book = BookOfText(language, selectedSourceText)) {
    sourceKind = book->kind;
    TheApp().searchOutcome = 0;
    directoryFlag = 0;
    SearchSelectedBook(language, language.AnsiText(book->file));
    return;
  }
  StartDirectorySearch(language, static_cast<int>(sources->GetItemData(selected)));
}

// Turns the active page's values into criteria, reads the book and fills the list, all before
// returning. There is no searching state for a book, so the buttons are restored right here.
void CMNGRSearchDlg::SearchSelectedBook(const Language& language, const std::string& contact_file) {
  std::vector<BookCriterion> criteria;
  UINT chain_failure = kMsgNoMemory;
  if (!criteriaSearch_) {
    const CMNGRSimpleSearchPage& page = *simplePage_;
    auto add = [&](UINT field, const std::string& value) {
      // An empty field adds no criterion. With just a name and a mail address typed, the book is
      // searched by two criteria, each with mode 0.
      if (!value.empty()) criteria.push_back({language.AnsiText(field), win32::ToAnsi(value), 0});
    };
    add(kNameField, page.nameText);
    add(kFaxField, page.faxText);
    add(kMailField, page.mailText);
    add(kFuriganaField, page.furiganaText);
  } else {
    chain_failure = kMsgNoSource;
    for (const auto& line : criteriaPage_->lines()) {
      criteria.push_back({win32::ToAnsi(line->fieldLabel), win32::ToAnsi(line->value), line->mode});
    }
  }
  SearchBook(language, criteria, contact_file, chain_failure, &bookRows_);
  // The list was cleared for this search: the rows go in already sorted.
  order_.column = sortColumn;
  order_.descending = sortDescending != 0;
  // Sorting before insertion lets each row be appended at the end, which keeps the order without a
  // second sort in the control.
  SortSearchRows(bookRows_.rows, order_);
  CListCtrl* list = Results();
  for (SearchResultRow* row : bookRows_.rows) {
    if (list != nullptr) list->InsertCallbackItem(list->GetItemCount(), reinterpret_cast<LPARAM>(row));
  }
  EnableControl(kIdAddToBook, false);
  if (list != nullptr) list->SetFocus();
  RestoreButtons();
}

// Builds the query text for a directory from the page that started the search. Furigana has no
// part in it: the simple filter is not given it, and a criteria line with that label is dropped as
// unknown.
std::string CMNGRSearchDlg::DirectoryFilter(const Language& language) const {
  if (!criteriaSearch_) {
    return SimpleSearchFilter(win32::ToAnsi(simplePage_->nameText), win32::ToAnsi(simplePage_->faxText),
                              win32::ToAnsi(simplePage_->mailText));
  }
  std::vector<FilterCriterion> criteria;
  for (const auto& line : criteriaPage_->lines()) {
    bool known = false;
    const FilterField field = FieldOfLabel(language, line->fieldLabel, &known);
    if (known) criteria.push_back({field, win32::ToAnsi(line->value), line->mode});
  }
  return CriteriaFilter(criteria);
}

// Checks everything that can fail early, fills the request and hands it to the search session.
// Each failure shows its message and restores the buttons. On success the buttons stay as they are
// until OnSearchEnded.
void CMNGRSearchDlg::StartDirectorySearch(const Language& language, int server) {
  sourceKind = kSourceDirectory;
  auto request = std::make_unique<LDAPSearchRequest>();
  *request = LDAPSearchRequest{};
  {
    // The library is opened here just to test that it and its function can be found, so that the
    // person is told before a search is started.
    const win32::Library dirquery("dirquery.dll");
    if (!dirquery) {
      language.ShowError(kMsgNoDirQuery);
      RestoreButtons();
      return;
    }
    if (dirquery.Get<GetLDAPDataFn>("GetLDAPData") == nullptr) {
      language.ShowError(kMsgBadArgument);
      RestoreButtons();
      return;
    }
    if (!ReadLDAPServerSettings(language, server, request.get())) {
      language.ShowError(kMsgSettingsNotWritten);
      RestoreButtons();
      return;
    }
  }
  const std::string filter = DirectoryFilter(language);
  // A filter of exactly kMaxFilterLength characters still passes. A longer one is refused whole,
  // since a cut filter would be malformed or ask for something else.
  if (filter.size() > kMaxFilterLength) {
    language.ShowWarning(kMsgFilterTooLong);
    RestoreButtons();
    return;
  }
  PutField(request->filter, filter);
  PutField(request->server, win32::ToAnsi(selectedSourceText));
  // The window handle is where the search's row, text and end messages are sent.
  request->dialog = m_hWnd;
  // Closing is blocked before the start, because the search reports to this window. If the start
  // fails, it has to be allowed again.
  EnableClose(false);
  if (!directory_.Start(std::move(request))) {
    language.ShowError(kMsgNoMemory);
    EnableClose(true);
    RestoreButtons();
    return;
  }
  searching = 1;
}

// Takes over one found row, whose ownership arrives in the LPARAM. The row goes to the top of the
// list and is sorted once at the end. Moving the unique_ptr into rows_ does not move the row
// itself, so the address given to the list stays good.
LRESULT CMNGRSearchDlg::OnSearchRow(WPARAM, LPARAM row) {
  std::unique_ptr<SearchResultRow> owned(reinterpret_cast<SearchResultRow*>(row));
  if (owned == nullptr) return 0;
  if (CListCtrl* list = Results()) list->InsertCallbackItem(0, reinterpret_cast<LPARAM>(owned.get()));
  rows_.push_back(std::move(owned));
  return 0;
}

// Shows a message on behalf of the search, by text id and icon, so that the box belongs to the
// dialog and opens on its thread.
LRESULT CMNGRSearchDlg::OnSearchBox(WPARAM id, LPARAM icon) {
  if (id == 0) {
    // The search thread found no language library: its own wording, no icon.
    kvlang::ShowMissing(m_hWnd, {"Unable to load Language.dll", kFallbackCaption, MB_OK});
    return 0;
  }
  const Language language(true);
  if (language) {
    MessageBox(m_hWnd, language.Text(static_cast<UINT>(id)), language.caption().c_str(),
               MB_OK | static_cast<UINT>(icon));
  }
  return 0;
}

// Closes a directory search, whether it ran out, failed or was stopped. The session is finished
// first, and only then are the buttons, Close and a new search allowed again. A zero `read` leaves
// the list unsorted and the focus where it was.
LRESULT CMNGRSearchDlg::OnSearchEnded(WPARAM read, LPARAM) {
  directory_.Finish();
  if (read != 0) {
    SortRows();
    if (CListCtrl* list = Results()) list->SetFocus();
  }
  RestoreButtons();
  EnableClose(true);
  searching = 0;
  return 0;
}

// Asks the search to stop without ending it here: `searching` stays 1 and Close stays blocked
// until OnSearchEnded arrives. Stop is disabled at once, as a second request would add nothing.
void CMNGRSearchDlg::OnStop() {
  stopFlag = 1;
  directory_.Stop();
  EnableControl(kIdStop, false);
  if (CListCtrl* list = Results()) list->SetFocus();
}

// Returns to the order the caller set in sortColumn and sortDescending. An order chosen by
// clicking a header is thus replaced when the next search fills the list.
void CMNGRSearchDlg::SortRows() {
  order_.column = sortColumn;
  order_.descending = sortDescending != 0;
  if (CListCtrl* list = Results()) list->SortItems(&CompareSearchResults, reinterpret_cast<DWORD_PTR>(&order_));
}

void CMNGRSearchDlg::OnColumnclickResults(NMHDR* header, LRESULT*) {
  const auto* info = reinterpret_cast<const NMLISTVIEW*>(header);
  // The direction flips on each click, whichever column is hit. Starting ascending, a click on
  // column 1 sorts it descending, and a click on column 2 next sorts that one ascending.
  order_.descending = !order_.descending;
  order_.column = info->iSubItem;
  if (CListCtrl* list = Results()) list->SortItems(&CompareSearchResults, reinterpret_cast<DWORD_PTR>(&order_));
}

// Supplies cell text on demand, since the items were inserted as callback items with nothing but a
// row pointer.
void CMNGRSearchDlg::OnGetdispinfoResults(NMHDR* header, LRESULT*) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  const auto* row = reinterpret_cast<const SearchResultRow*>(info->item.lParam);
  if (row == nullptr || info->item.pszText == nullptr || info->item.cchTextMax <= 0) return;
  const char* text = ResultColumnText(*row, info->item.iSubItem, codePage == 932);
  if (text == nullptr) return;
  const std::string shown = win32::FromAnsi(text);
  // One place is kept for the terminator: with cchTextMax 260, at most 259 characters are copied
  // and the zero goes to index 259 or earlier.
  const std::size_t length = std::min<std::size_t>(shown.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
  std::memcpy(info->item.pszText, shown.data(), length);
  info->item.pszText[length] = '\0';
}

void CMNGRSearchDlg::EnableRowButtons() {
  const CListCtrl* list = Results();
  const bool any = list != nullptr && list->GetSelectedCount() > 0;
  // Select needs a selected row and at least one kind of destination the caller accepts. Add to
  // book needs a selected row from a directory, as book rows are already stored.
  EnableControl(kIdSelect, any && (faxAllowed == 1 || mailAllowed == 1));
  EnableControl(kIdAddToBook, any && directoryFlag == 1);
}

void CMNGRSearchDlg::OnClickResults(NMHDR*, LRESULT*) { EnableRowButtons(); }

// Covers selection changes made with the keyboard, which bring no click.
void CMNGRSearchDlg::OnItemchangedResults(NMHDR*, LRESULT*) { EnableRowButtons(); }

// Empties the list before freeing the rows, because a remaining item would point to a freed row
// and the next repaint would read it.
void CMNGRSearchDlg::ClearRows() {
  if (CListCtrl* list = Results()) list->DeleteAllItems();
  rows_.clear();
  bookRows_ = SearchRows();
}

// Returns both pages, the list and the source to an empty state. The source ends up with no
// selection, so the next search warns until one is picked. With no source, furigana counts as
// usable, hence the field is enabled and offered again.
void CMNGRSearchDlg::OnNewSearch() {
  ClearRows();
  if (simplePage_ != nullptr) {
    for (int id : {kIdName, kIdMail, kIdFax}) simplePage_->SetDlgItemText(id, "");
  }
  if (criteriaPage_ != nullptr) {
    criteriaPage_->SelectFirstEntries();
    criteriaPage_->RemoveAllLines();
  }
  if (codePage == 932 && simplePage_ != nullptr && criteriaPage_ != nullptr) {
    if (CWnd* furigana = simplePage_->GetDlgItem(kIdSimpleFurigana)) {
      furigana->EnableWindow(TRUE);
      furigana->SetWindowText("");
    }
    criteriaPage_->AddField(Language(true).Text(kFuriganaField));
  }
  if (CComboBox* sources = Sources()) sources->SetCurSel(-1);
  EnableControl(kIdSelect, false);
  EnableControl(kIdAddToBook, false);
}

// Collects the selected rows in list order. The pointers still belong to rows_ or bookRows_ and
// are good until ClearRows.
std::vector<SearchResultRow*> CMNGRSearchDlg::SelectedRows() const {
  std::vector<SearchResultRow*> selected;
  const CListCtrl* list = Results();
  for (int row = list != nullptr ? list->GetNextItem(-1, LVNI_SELECTED) : -1; row >= 0;
       row = list->GetNextItem(row, LVNI_SELECTED)) {
    if (auto* data = reinterpret_cast<SearchResultRow*>(list->GetItemData(row))) selected.push_back(data);
  }
  return selected;
}

// Stores each selected row that has a name and a way to be reached, opening and closing the book
// around each one. A failure stops the loop, but rows stored before it keep their contactId, so a
// second attempt goes on with the rest. Rows passed over do not count as a failure.
bool CMNGRSearchDlg::AddSelectedToBook(const Language& language) {
  EnableControl(kIdAddToBook, false);
  TheApp().searchOutcome = 1;
  const std::vector<SearchResultRow*> rows = SelectedRows();
  if (rows.empty()) {
    language.ShowWarning(kMsgNoRowSelected);
    return false;
  }
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return false;
  }
  const std::string file = language.AnsiText(kSearchBookFile);
  const UINT code_page = ansitext::ProcessCodePage();
  const auto add = book.Get<AddNewContactFn>("AddNewContact");
  for (SearchResultRow* row : rows) {
    // A nonzero contactId marks a row already stored. Skipping it keeps Add to book followed by
    // Select from creating the same contact twice.
    if (row->contactId != 0) continue;
    const bool named = (row->firstName[0] != '\0' || row->lastName[0] != '\0') &&
                       !ansitext::IsBlankText(code_page, row->firstName) &&
                       !ansitext::IsBlankText(code_page, row->lastName);
    const bool reachable = row->faxNumber[0] != '\0' || row->faxNumber2[0] != '\0' || row->emailAddress[0] != '\0';
    // For example, a row with a name but neither fax number nor mail address is passed over
    // silently and keeps contactId 0.
    if (!named || !reachable) continue;
    ContactEntry entry{};
    using contactdb::ContactText;
    for (const auto& [which, text] : {std::pair{ContactText::kFirstName, row->firstName},
                                      {ContactText::kLastName, row->lastName},
                                      {ContactText::kCompanyName, row->company},
                                      {ContactText::kDepartmentName, row->department},
                                      {ContactText::kFaxNumber, row->faxNumber},
                                      {ContactText::kFaxNumber2, row->faxNumber2},
                                      {ContactText::kEmailAddress, row->emailAddress},
                                      {ContactText::kNotes, row->notes},
                                      {ContactText::kDisplayName, row->displayName},
                                      {ContactText::kPrefix, row->prefix},
                                      {ContactText::kSuffix, row->suffix},
                                      {ContactText::kOneTouchId, row->oneTouchId}}) {
      const std::span<char> field = contactdb::TextField(entry, which);
      // The field's own size is passed along so that a longer text cannot run past it.
      ansitext::CopyTextToField(code_page, field.data(), field.size(), text);
    }
    if (!book.HasOpenClose()) {
      language.ShowError(kMsgContactNotStored);
      return false;
    }
    // From here on the book is open, and each way out of this pass must close it.
    if (!book.OpenWithRetry(file, 'w')) {
      language.ShowError(kMsgFileNotOpened);
      return false;
    }
    const int result = add != nullptr ? add(&entry, 0, kAddContactStore, file.c_str()) : 0;
    if (result == kContactDbOk) {
      book.Close();
      // The new id is what lets OnSelect name this row as an entry of the search book.
      row->contactId = entry.contact_id;
      continue;
    }
    if (result == kContactDbContactsFull || result == kContactDbGroupFull) {
      language.ShowWarning(kMsgBookFull);
      book.Close();
      return false;
    }
    language.ShowError(kMsgContactNotStored);
    book.Close();
    return false;
  }
  EnableControl(kIdAddToBook, false);
  return true;
}

void CMNGRSearchDlg::OnAddToBook() {
  const Language language;
  if (language) AddSelectedToBook(language);
}

// Asks which kinds to use, stores directory rows if needed, checks the limit and writes the
// selection file. The counters the caller reads back change only once the write has been tried.
void CMNGRSearchDlg::OnSelect() {
  CMNGRDestSelectionDlg kinds(this);
  kinds.m_faxAllowed = faxAllowed;
  kinds.m_mailAllowed = mailAllowed;
  if (kinds.DoModal() != IDOK) return;
  const Language language;
  if (!language) return;
  if (win32::ProfileFolder().empty()) {
    language.ShowError(kMsgBadArgument);
    return;
  }
  SelectionSource source;
  if (sourceKind == kSourceDirectory) {
    // Rows from a directory are named as entries of the search book, since that is where they get
    // stored. Rows from a book keep the label and file of the book that was searched.
    source = {language.AnsiText(kSearchBookLabel), language.AnsiText(kSearchBookFile)};
    // Only this Select's storing counts: a failure was told, and the dialog
    // closes without writing.
    if (!AddSelectedToBook(language)) {
      OnCloseButton();
      return;
    }
  } else if (const BookSource* book = BookOfText(language, selectedSourceText)) {
    source = {language.AnsiText(book->label), language.AnsiText(book->file)};
  }
  TheApp().searchOutcome = 2;

  std::vector<const SearchResultRow*> rows;
  // SelectedRows is asked after the storing, so contactId already shows which directory rows made
  // it into the book.
  for (const SearchResultRow* row : SelectedRows()) {
    // A directory row Add to book did not store has no entry to name.
    if (sourceKind != kSourceDirectory || row->contactId != 0) rows.push_back(row);
  }
  Result<abfiles::SelectionFile> file =
      abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kContactPicks, language.AnsiText(kSectionFormatText));
  if (!file.ok()) {
    language.ShowError(kMsgExchangeFileNotWritten);
    return;
  }
  const DestinationKinds chosen{kinds.m_faxChosen == 1, kinds.m_mailChosen == 1};
  SelectionCounters counters{entryCount, selectedCount, faxCount, mailCount};
  // Counts what the rows would add before anything is written, so that going over the limit leaves
  // the selection file as it was.
  const SelectionGain gain = CountSelection(*file, rows, chosen, source, counters);
  const int total = faxCount + mailCount + gain.fax + gain.mail;
  // Reaching the limit exactly is allowed. With a maximum of 50, 30 fax and 15 mail destinations
  // already there and a gain of 4 and 3, the total is 52 and the message says 2 too many.
  if (maxDestinations < total) {
    const std::string text = language.Text(kLimitText) + "\n" + language.Text(kLimitBefore) + " " +
                             std::to_string(total - maxDestinations) + " " + language.Text(kLimitAfter);
    MessageBox(m_hWnd, text, language.Text(kLimitCaption).c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  const SelectionOutcome outcome = WriteSelection(*file, rows, chosen, source, &counters);
  // Copied back before the outcome is tested, so the members follow whatever WriteSelection left
  // in the counters, even after a failure.
  entryCount = counters.entryCount;
  selectedCount = counters.selectedCount;
  faxCount = counters.faxCount;
  mailCount = counters.mailCount;
  if (outcome.write != SelectionWrite::kWritten) {
    language.ShowError(kMsgExchangeFileNotWritten);
    // This failure closes the dialog, while the others leave it open with the selection still in
    // place.
    if (outcome.write == SelectionWrite::kNewEntryFailed) OnCloseButton();
    return;
  }
  if (outcome.alreadySelected) {
    MessageBox(m_hWnd, language.Text(kMsgAlreadySelected), language.caption().c_str(), MB_OK);
  }
  OnCloseButton();
}

void CMNGRSearchDlg::OnHelp() { ShowSheetHelp(m_hWnd, kHelpContext); }

// Sees keys before the dialog manager does, for messages to the dialog or a window inside it,
// including the controls on the pages. Tab moves between the tab control, the Search button and
// the page in front. A handled key returns TRUE, so the base class does not process it again, even
// if the command closed the dialog.
BOOL CMNGRSearchDlg::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd || IsChild(CWnd::FromHandle(msg->hwnd))) {
    const CTabCtrl* tab = Tab();
    CWnd* page = tab != nullptr && tab->GetCurSel() == 1 ? static_cast<CWnd*>(criteriaPage_.get())
                                                         : static_cast<CWnd*>(simplePage_.get());
    if (HandDialogTab(*msg, {GetDlgItem(kIdSearchTab), GetDlgItem(kIdSearch), page})) return TRUE;
    if (msg->message == WM_SYSKEYDOWN && OnAltKey(static_cast<UINT>(msg->wParam))) return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

// Finds the button whose translated text carries this key as its mnemonic, so the keys follow the
// language. The first match in the table wins, and the criteria page is asked last. A match is
// consumed even when its command may not run now.
bool CMNGRSearchDlg::OnAltKey(UINT key) {
  const Language language(true);
  if (!language) return false;
  auto enabled = [&](int id) {
    const CWnd* button = GetDlgItem(id);
    return button != nullptr && button->IsWindowEnabled();
  };
  struct Command {
    UINT text;
    int button;
    void (CMNGRSearchDlg::*run)();
    bool when_enabled;  // else: in any case, but not while a search runs
  };
  static constexpr Command kCommands[] = {
      {126, kIdAddToBook, &CMNGRSearchDlg::OnAddToBook, true},
      {124, kIdStop, &CMNGRSearchDlg::OnStop, true},
      {125, kIdNewSearch, &CMNGRSearchDlg::OnNewSearch, true},
      {450, kIdSelect, &CMNGRSearchDlg::OnSelect, true},
      {127, kIdCloseSearch, &CMNGRSearchDlg::OnCloseButton, false},
      {359, IDHELP, &CMNGRSearchDlg::OnHelp, false},
      {123, kIdSearch, &CMNGRSearchDlg::OnSearch, false},
  };
  for (const Command& c : kCommands) {
    if (GetLanguageMnemonic(language, c.text) != key) continue;
    // Help (359) runs even during a search. Close and Search wait until none is running, and the
    // others follow the state of their button.
    const bool acts = c.when_enabled ? enabled(c.button) : (c.text == 359 || searching == 0);
    if (acts) (this->*c.run)();
    return true;
  }
  if (criteriaPage_ != nullptr && criteriaPage_->m_hWnd != nullptr &&
      IsMnemonicOf(language, key, kCriteriaMnemonics)) {
    criteriaPage_->PostMessage(WM_SYSKEYDOWN, key, 0);
    return true;
  }
  return false;
}

// The common way out, refused while a directory search runs. Lines, pages and rows are cleared
// while the dialog's window still exists. The result is always 0, so the caller learns the outcome
// from the public members and searchOutcome.
void CMNGRSearchDlg::OnCloseButton() {
  if (searching == 1) return;
  // The window handle is tested too, because a page object can exist without its window if the
  // setup stopped early.
  if (criteriaPage_ != nullptr && criteriaPage_->m_hWnd != nullptr) {
    criteriaPage_->RemoveAllLines();
    criteriaPage_->DestroyWindow();
  }
  if (simplePage_ != nullptr && simplePage_->m_hWnd != nullptr) simplePage_->DestroyWindow();
  ClearRows();
  EndDialog(0);
}

// Escape and the title bar's Close arrive here and get the same refusal during a search as the
// button.
void CMNGRSearchDlg::OnCancel() { OnCloseButton(); }

const MessageMap* CMNGRSearchDlg::GetMessageMap() const {
  using Self = CMNGRSearchDlg;
  // Built once, on the first call, and chained to CDialog's map for whatever is not listed here.
  // The last three entries are the messages of a running directory search.
  static const MessageMap map =
      MessageMapBuilder<Self>(CDialog::GetMessageMap())
          .OnControl(CBN_SELCHANGE, kIdDataSource, &Self::OnSelchangeDataSource)
          .OnNotify(TCN_SELCHANGE, kIdSearchTab, &Self::OnSelchangeTab)
          .OnCommand(kIdSearch, &Self::OnSearch)
          .OnCommand(kIdStop, &Self::OnStop)
          .OnCommand(kIdNewSearch, &Self::OnNewSearch)
          .OnCommand(kIdAddToBook, &Self::OnAddToBook)
          .OnCommand(kIdCloseSearch, &Self::OnCloseButton)
          .OnCommand(IDHELP, &Self::OnHelp)
          .OnCommand(kIdSelect, &Self::OnSelect)
          .OnNotify(LVN_COLUMNCLICK, kIdResults, &Self::OnColumnclickResults)
          .OnNotify(LVN_GETDISPINFO, kIdResults, &Self::OnGetdispinfoResults)
          .OnNotify(NM_CLICK, kIdResults, &Self::OnClickResults)
          .OnNotify(LVN_ITEMCHANGED, kIdResults, &Self::OnItemchangedResults)
          .OnMessage(kSearchRowMessage, &Self::OnSearchRow)
          .OnMessage(kSearchBoxMessage, &Self::OnSearchBox)
          .OnMessage(kSearchEndedMessage, &Self::OnSearchEnded);
  return &map;
}

}  // namespace mfd::bookmgr
