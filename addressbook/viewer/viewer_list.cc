// The list's fills for the selected node, the pictures from the selection
// files in picker mode, the display texts, the sort commands and their check
// marks, the view modes, double click, and the sort state stored when the
// window ends.

#include "addressbook/viewer/viewer_list.h"

#include <string>
#include <utility>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/contactlist/column_widths.h"
#include "addressbook/viewer/contactlist/group_pictures.h"
#include "addressbook/viewer/contactlist/list_fills.h"
#include "addressbook/viewer/pick_pass.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_app.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "addressbook/viewer/viewer_registry.h"
#include "addressbook/viewer/window_bars.h"
#include "common/abfiles/selection_files.h"
#include "platform/registry/registry.h"
#include "platform/ui/cursor.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/menu.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"

namespace mfd::bookview {
namespace {

// Under this ANSI code page the list has a fourth column, and the Furigana sort command is greyed
// and enabled along with it.
constexpr UINT kJapaneseCodePage = 932;
constexpr char kBackgroundPicture[] = "blue_whi.bmp";
constexpr COLORREF kNoColour = 0xFFFFFFFF;  // CLR_NONE: a transparent text background

// Takes the sort state by value, so a fill or a sort keeps working from the settings as they stood
// at the call even if the application object changes afterwards.
ListSortState SortStateOf(const CAddressViewerApp& app) {
  return ListSortState{app.m_nSortField, app.m_bSortAscending, app.m_bListShowsGroups};
}

// The tiled picture of the system folder behind transparent rows.
void ShowBackground(CListCtrl& list) {
  list.SetBkImage(win32::SystemFolder() + "/" + kBackgroundPicture);
  // Without a transparent text background each label would paint a solid box over the picture.
  list.SetTextBkColor(kNoColour);
  list.SetTextColor(RGB(0, 0, 0));
}

}  // namespace

// The arguments are kept as references, so the window, tree, books, bars and pick pass must all
// outlive this object. Only the callback is owned here.
ViewerList::ViewerList(CDialog& window, CTreeCtrl& tree, const ViewerBooks& books, WindowBars& bars, PickPass& picks,
                       std::function<void()> show_properties)
    : window_(window),
      tree_(tree),
      books_(books),
      bars_(bars),
      picks_(picks),
      show_properties_(std::move(show_properties)) {}

// Needed before the first view switch, because OnListView attaches the large pictures through the
// pointer made here. On failure the answer is false and neither list has been attached to the
// control.
bool ViewerList::CreateImageLists() {
  m_pSmallImages = std::make_unique<CImageList>();
  m_pLargeImages = std::make_unique<CImageList>();
  // The numbers after the bitmap id are the width of one picture and the growth step. The small
  // strip is 256 pixels wide, so a width of 32 cuts it into eight pictures, one for each selection
  // code. Magenta is the mask colour and has to match the background the strips are drawn on.
  if (!m_pSmallImages->Create(kSmallListBitmap, 32, 10, RGB(255, 0, 255)) ||
      !m_pLargeImages->Create(kLargeListBitmap, 64, 10, RGB(255, 0, 255))) {
    return false;
  }
  // The members own the image lists and the control only refers to them, which is why
  // SaveSortOrder detaches both before it frees them.
  m_wndList.SetImageList(m_pSmallImages.get(), LVSIL_SMALL);
  m_wndList.SetImageList(m_pLargeImages.get(), LVSIL_NORMAL);
  ShowBackground(m_wndList);
  return true;
}

// Resetting an empty pointer does nothing, so a call after SaveSortOrder has already freed the
// pictures has no effect.
void ViewerList::FreeImageLists() {
  m_pSmallImages.reset();
  m_pLargeImages.reset();
}

// Texts, order and widths here must agree with ShowColumnsFor, which rebuilds columns 1 to 3 after
// a groups folder was shown. The column index is also the sub-item number that OnListGetDispInfo
// hands to ColumnText.
void ViewerList::AddListColumns(HMODULE language) {
  m_wndList.InsertColumn(0, LanguageText(language, 67), LVCFMT_LEFT, kInitialColumnWidths[0]);
  m_wndList.InsertColumn(1, LanguageText(language, 68), LVCFMT_LEFT, kInitialColumnWidths[1]);
  m_wndList.InsertColumn(2, LanguageText(language, 69), LVCFMT_LEFT, kInitialColumnWidths[2]);
  if (win32::AnsiCodePage() == kJapaneseCodePage) {
    m_wndList.InsertColumn(3, LanguageText(language, 239), LVCFMT_LEFT, kInitialColumnWidths[3]);
  }
}

// Switches between the one-column layout of a groups folder and the full contact layout. The
// column count itself records which layout is in place, so no extra flag is kept. The menu items
// greyed here are read back by OnUpdateSortCommand.
void ViewerList::ShowColumnsFor(const ViewerNode& node, HMODULE language) {
  CMenu* menu = window_.GetMenu();
  const bool japanese = win32::AnsiCodePage() == kJapaneseCodePage;
  // Columns are deleted from the last one down, so the remaining indexes stay valid and column 0
  // survives. Four columns take three deletions, and a list that already has one column takes
  // none.
  if (node.is_groups_folder()) {
    while (m_wndList.GetColumnCount() > 1) m_wndList.DeleteColumn(m_wndList.GetColumnCount() - 1);
    FitListColumns(m_wndList);
    if (menu != nullptr) {
      menu->EnableMenuItem(kCmdSortFax, MF_BYCOMMAND | MF_GRAYED);
      menu->EnableMenuItem(kCmdSortEmail, MF_BYCOMMAND | MF_GRAYED);
      if (japanese) menu->EnableMenuItem(kCmdSortFurigana, MF_BYCOMMAND | MF_GRAYED);
    }
    return;
  }
  // A single column means that a groups folder was shown last. Any other count means the contact
  // columns are still there, and inserting again would double them.
  if (m_wndList.GetColumnCount() == 1) {
    m_wndList.InsertColumn(1, LanguageText(language, 68), LVCFMT_LEFT, kInitialColumnWidths[1]);
    m_wndList.InsertColumn(2, LanguageText(language, 69), LVCFMT_LEFT, kInitialColumnWidths[2]);
    if (japanese) {
      m_wndList.InsertColumn(3, LanguageText(language, 239), LVCFMT_LEFT, kInitialColumnWidths[3]);
      if (menu != nullptr) menu->EnableMenuItem(kCmdSortFurigana, MF_BYCOMMAND | MF_ENABLED);
    }
  }
  if (menu != nullptr) {
    // These two are enabled whether or not columns were rebuilt, while Furigana is enabled only
    // together with its column.
    menu->EnableMenuItem(kCmdSortFax, MF_BYCOMMAND | MF_ENABLED);
    menu->EnableMenuItem(kCmdSortEmail, MF_BYCOMMAND | MF_ENABLED);
  }
  FitListColumns(m_wndList);
}

// Makes a new filler for each operation over the same list and records. With a null language the
// count texts stay empty, as for the callers that only empty, sort, add a row or bring their own
// text.
ListFiller ViewerList::Filler(HMODULE language) {
  CountTexts texts;
  if (language != nullptr) {
    texts = CountTexts{LanguageText(language, kTextContactCount), LanguageText(language, kTextGroupCount),
                       LanguageText(language, kTextMemberCount)};
  }
  return ListFiller(m_wndList, &bars_.status_bar(), m_listRecords, win32::AnsiCodePage(), std::move(texts));
}

// Loads the language library just for this call. If it cannot be loaded, the count is still passed
// on with an empty text and no box is shown.
void ViewerList::ShowCount(UINT text_id, int rows, int limit) {
  kvlang::LanguageLibrary language;
  const std::string text = language ? LanguageText(language.get(), static_cast<int>(text_id)) : std::string();
  Filler(nullptr).ShowCount(text, rows, limit);
}

// Writes straight to pane 1 with the default drawing style, so it needs neither the language
// library nor a filler.
void ViewerList::ShowRootCount() { bars_.status_bar().SetText("0/0", 1, 0); }

void ViewerList::EmptyList() { Filler(nullptr).Empty(); }

void ViewerList::InsertAddedContactRow(const ContactEntry& entry) {
  Filler(nullptr).InsertAddedContact(entry);
  FitListColumns(m_wndList);
}

// The picks of a contact file's rows in picker mode, read once for the fill;
// nullopt in browse mode, or when the file cannot be read (shown).
std::optional<ShownContactPicks> ViewerList::PicksFor(const std::string& contact_file, std::optional<int> group_key,
                                                      HMODULE language) {
  if (!IsPickerMode()) return std::nullopt;
  auto picks = picks_.LoadSelectionFile(abfiles::SelectionFileKind::kContactPicks, language);
  if (!picks.has_value()) return std::nullopt;
  // Without a group key the picks are looked up for the contact file as a whole, and with one for
  // the members of that group.
  return ShownContactPicks::Read(*picks, picks_.m_nSelSections, contact_file, group_key);
}

bool ViewerList::FillListFromBook(const std::string& contact_file) { return FillContacts(contact_file, false); }

bool ViewerList::FillListOneTouch(const std::string& contact_file) { return FillContacts(contact_file, true); }

// The language library comes first because the messages for later failures are read from it. Both
// libraries are locals here, so the handle and the walks given to the step are valid only while it
// runs and must not be kept.
bool ViewerList::RunFill(const FillStep& fill) {
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return false;
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(&window_, kTextNoContactDb);
    return false;
  }
  const std::optional<int> error = fill(language.get(), BookWalks(db));
  // The columns are fitted before the answer is looked at, so this also happens after a fill that
  // failed part way.
  FitListColumns(m_wndList);
  // No value means the step has already shown its failure, and a second box must not follow.
  if (!error.has_value()) return false;
  if (*error != kWalkOk) {
    ShowLanguageError(&window_, *error);
    return false;
  }
  return true;
}

bool ViewerList::FillContacts(const std::string& contact_file, bool one_touch) {
  return RunFill([&](HMODULE language, const BookWalks& walks) -> std::optional<int> {
    // A selection file that cannot be read does not stop this fill. The picks are then empty and
    // the contacts are listed with a null pointer, just as in browse mode.
    const std::optional<ShownContactPicks> picks = PicksFor(contact_file, std::nullopt, language);
    CWaitCursor wait;
    ListFiller filler = Filler(language);
    // The pointer leads into the local optional above, so it is good only until this step returns.
    const ShownContactPicks* shown = picks.has_value() ? &*picks : nullptr;
    return one_touch ? filler.FillOneTouch(walks, contact_file, shown, SortStateOf(TheViewerApp()))
                     : filler.FillFromBook(walks, contact_file, shown, SortStateOf(TheViewerApp()));
  });
}

bool ViewerList::FillListFromGroup(const std::string& group_file, const std::string& contact_file) {
  return RunFill([&](HMODULE language, const BookWalks& walks) -> std::optional<int> {
    // The group's key is the item data of the selected tree node, so the group must already be
    // selected when the fill is called. The file names alone do not say which group is meant.
    const int key = static_cast<int>(tree_.GetItemData(tree_.GetSelectedItem()));
    CWaitCursor wait;
    // For the private book in picker mode, the group's own selection picture is worked out again
    // from its members before they are listed.
    if (IsPickerMode() && contact_file == books_.private_book.contact_file) {
      const int kinds = picks_.GetGroupMemberKinds(key, books_.private_book.group_file, contact_file);
      picks_.SetGroupSelectionImage(key, kinds, books_.private_book.name);
    }
    const std::optional<ShownContactPicks> picks = PicksFor(contact_file, key, language);
    // The device book is recognised by its contact file name, so the caller has to pass the name
    // exactly as it stands in the loaded books.
    const bool device_book = contact_file == books_.device_book.contact_file;
    return Filler(language).FillFromGroup(walks, group_file, contact_file, key, device_book,
                                          picks.has_value() ? &*picks : nullptr, SortStateOf(TheViewerApp()));
  });
}

// Has three ways to get the groups' pictures: none from a file in browse mode, from the group
// states the pick pass already holds, or from a selection file loaded for this fill and saved if
// it changed.
bool ViewerList::FillListWithGroups(const std::string& group_file, const std::string& book,
                                    const std::string& contact_file) {
  return RunFill([&](HMODULE language, const BookWalks& walks) -> std::optional<int> {
    const BookFiles files{book, contact_file, group_file};
    const bool device_book = contact_file == books_.device_book.contact_file;
    const ListSortState sort = SortStateOf(TheViewerApp());
    // The pictures object is passed by reference so that its first error can be read after the
    // walk. An error of the walk itself comes first, and a picture's error is reported only when
    // the walk ended well.
    auto fill = [&](GroupPictures& pictures) {
      const int error = Filler(language).FillWithGroups(walks, group_file, std::ref(pictures), sort);
      return error == kWalkOk ? pictures.first_error() : error;
    };
    if (!IsPickerMode()) {
      GroupPictures pictures(walks, files, device_book);
      return fill(pictures);
    }
    // Group states already held by the pick pass are used in place, and nothing is written to the
    // file here.
    if (abfiles::SelectionFile* held = picks_.HeldGroups()) {
      GroupPictures pictures(walks, files, device_book, picks_.Keeping(), *held, picks_.m_nGroupSelSections);
      return fill(pictures);
    }
    auto groups = picks_.LoadSelectionFile(abfiles::SelectionFileKind::kGroupStates, language);
    // Unlike the contact picks, group states that cannot be loaded end the fill before a row is
    // added.
    if (!groups.has_value()) return std::nullopt;
    GroupPictures pictures(walks, files, device_book, picks_.Keeping(), *groups, picks_.m_nGroupSelSections);
    const int error = fill(pictures);
    // The order of the tests matters: changed states are saved even when the fill failed, but a
    // failed save is reported only if there is no earlier error to show.
    if (pictures.changed() && !groups->Save().ok() && error == kWalkOk) return kTextSelectionWrite;
    return error;
  });
}

// Supplies a cell's text when the control asks for it. Without a text request, a usable buffer, a
// contact row or a record, the request is left as it came.
void ViewerList::OnListGetDispInfo(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr || info->item.cchTextMax <= 0) return;
  const ViewerNode node = SelectedNode(tree_);
  // Contact rows belong to a group, to a book other than the root, or to a kind from
  // kNodePrivateContacts to kNodeOneTouch. The last test relies on the numeric order of the kinds,
  // so a new kind inside that range counts as contact rows too.
  const bool contact_rows = node.is_group() || (node.is_book() && node.kind != kNodeRoot) ||
                            (node.kind >= kNodePrivateContacts && node.kind <= kNodeOneTouch);
  if (!contact_rows || info->item.lParam == 0) return;
  const auto* record = reinterpret_cast<const ContactListItem*>(info->item.lParam);
  const std::optional<std::string> text = ColumnText(win32::AnsiCodePage(), *record, info->item.iSubItem);
  if (!text.has_value()) return;
  // One byte is kept back for the terminator. With a buffer of 260 bytes, a text of 300 is cut to
  // 259 and the zero goes to index 259. The check for a positive size above keeps this subtraction
  // from wrapping.
  const std::size_t room = static_cast<std::size_t>(info->item.cchTextMax) - 1;
  const std::size_t length = std::min(room, text->size());
  text->copy(info->item.pszText, length);
  info->item.pszText[length] = '\0';
}

void ViewerList::SortList() {
  CAddressViewerApp& app = TheViewerApp();
  // The flag is raised for this one sort, since a groups list is compared differently from
  // contacts, and it is lowered again once the sort has returned.
  app.m_bListShowsGroups = SelectedNode(tree_).is_groups_folder();
  Filler(nullptr).Sort(SortStateOf(app));
  app.m_bListShowsGroups = false;
}

// The field is stored before sorting because SortList reads it from the application object. Later
// fills and SaveSortOrder use the same value.
void ViewerList::SortBy(int field) {
  TheViewerApp().m_nSortField = field;
  SortList();
}

void ViewerList::OnSortName() { SortBy(kSortFieldName); }
void ViewerList::OnSortFax() { SortBy(kSortFieldFax); }
void ViewerList::OnSortEmail() { SortBy(kSortFieldMail); }
void ViewerList::OnSortFurigana() { SortBy(kSortFieldFurigana); }

void ViewerList::OnSortAscending() {
  TheViewerApp().m_bSortAscending = true;
  SortList();
}

void ViewerList::OnSortDescending() {
  TheViewerApp().m_bSortAscending = false;
  SortList();
}

// The check marks follow the sort state: one key of the four, one order of
// the two.
void ViewerList::OnUpdateSortCommand(CCmdUI* ui) {
  const CAddressViewerApp& app = TheViewerApp();
  bool checked = false;
  switch (ui->m_nID) {
    case kCmdSortName: checked = app.m_nSortField == kSortFieldName; break;
    case kCmdSortFax: checked = app.m_nSortField == kSortFieldFax; break;
    case kCmdSortEmail: checked = app.m_nSortField == kSortFieldMail; break;
    case kCmdSortFurigana: checked = app.m_nSortField == kSortFieldFurigana; break;
    case kCmdSortAscending: checked = app.m_bSortAscending; break;
    case kCmdSortDescending: checked = !app.m_bSortAscending; break;
    // Other commands leave here with their check mark and enabled state untouched.
    default: return;
  }
  ui->SetCheck(checked ? 1 : 0);
  // Greyed keys (a groups list sorts by name only) stay greyed.
  CMenu* menu = window_.GetMenu();
  // Without a menu the state is 0, which counts as enabled. A command that is not in the menu
  // gives the invalid state and is disabled.
  const UINT state = menu != nullptr ? menu->GetMenuState(ui->m_nID, MF_BYCOMMAND) : 0;
  ui->Enable(state != kMenuStateInvalid && (state & (MF_GRAYED | MF_DISABLED)) == 0);
}

void ViewerList::OnListView(UINT command) {
  window_.UpdateData(TRUE);
  // Details is the starting value, so a command not named in the switch also shows the report
  // view.
  DWORD style = LVS_REPORT;
  switch (command) {
    case kCmdLargeIcons: style = LVS_ICON; break;
    case kCmdSmallIcons: style = LVS_SMALLICON; break;
    case kCmdListStyle: style = LVS_LIST; break;
    default: break;
  }
  // The view is a number in a two-bit field, not a set of separate flags: icon is 0, report 1,
  // small icon 2 and list 3. The whole mask has to be cleared first, or going from list to report
  // would leave the 2 behind and stay a list.
  m_wndList.ModifyStyle(LVS_TYPEMASK, style);
  ShowBackground(m_wndList);
  if (command == kCmdLargeIcons) m_wndList.SetImageList(m_pLargeImages.get(), LVSIL_NORMAL);
  // OnUpdateListView compares against this value, so exactly the last chosen view carries the
  // check mark.
  m_nListView = command;
}

void ViewerList::OnUpdateListView(CCmdUI* ui) { ui->SetCheck(ui->m_nID == m_nListView ? 1 : 0); }

// In a groups folder a double click opens the group by selecting its node in the tree. Elsewhere
// it runs the properties callback for a single selected row.
void ViewerList::OnListDblClk(NMHDR*, LRESULT*) {
  m_wndList.SetFocus();
  HTREEITEM selected = tree_.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_, selected);
  const int row = m_wndList.GetNextItem(-1, LVNI_SELECTED);
  if (node.is_groups_folder() && row >= 0) {
    const auto* record = reinterpret_cast<const ContactListItem*>(m_wndList.GetItemData(row));
    // The row's record and the tree node share the group's key, so the children of the folder are
    // searched for the one whose item data equals the record's id.
    for (HTREEITEM group = tree_.GetChildItem(selected); group != nullptr; group = tree_.GetNextSiblingItem(group)) {
      if (record != nullptr && static_cast<int>(tree_.GetItemData(group)) == record->id) {
        // Selecting the node notifies the window of the change, which may refill the list, so the
        // row's record is not used after this.
        tree_.SelectItem(group);
        tree_.SetFocus();
        return;
      }
    }
    return;
  }
  // A double click on the empty part of a groups list also gets here, but then the count is 0 and
  // nothing opens.
  if (m_wndList.GetSelectedCount() == 1) show_properties_();
}

// The rows go first, while the control and the records both still exist, and the pictures go last,
// after they have been detached.
void ViewerList::SaveSortOrder() {
  EmptyList();
  const CAddressViewerApp& app = TheViewerApp();
  registry::Key key = registry::Key::Create(HKEY_CURRENT_USER, kSortOrderKey);
  // The chain stops at the first failure, so the order is not written when the field could not be.
  // Ascending is stored as 1 and descending as 0.
  const bool stored = key && key.SetDword("SortingField", static_cast<DWORD>(app.m_nSortField)) == ERROR_SUCCESS &&
                      key.SetDword("SortingOrder", app.m_bSortAscending ? 1 : 0) == ERROR_SUCCESS;
  if (!stored) ShowLanguageWarning(&window_, kTextSettingsFailed);
  // The view keeps no pointer to the image lists that go now.
  m_wndList.SetImageList(nullptr, LVSIL_SMALL);
  m_wndList.SetImageList(nullptr, LVSIL_NORMAL);
  FreeImageLists();
}

}  // namespace mfd::bookview
