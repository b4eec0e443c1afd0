// The pick commands of the picker-mode window: Select Fax Number and Select
// E-Mail toggle the picks of the selected rows, of every member of a group,
// or of the groups selected in a groups list, within the caller's limit;
// Selection opens the Destinations dialog, whose OK ends the window.
//
// One command holds both selection files in memory for its whole run (its
// group passes included) and saves them once at its end.

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/destinations_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/win32/folders.h"

namespace mfd::bookview {
namespace {

// Holds the selection files for the outermost pick command only.
class HeldForCommand {
 public:
  // `hold` answers whether this call took the files. A nested pick command gets false and so
  // leaves the release to the outermost one.
  HeldForCommand(CAddressViewerDlg& window, bool (CAddressViewerDlg::*hold)(), bool (CAddressViewerDlg::*release)())
      : window_(window), release_(release), owner_((window.*hold)()) {}
  ~HeldForCommand() {
    if (owner_) (window_.*release_)();
  }
  HeldForCommand(const HeldForCommand&) = delete;
  HeldForCommand& operator=(const HeldForCommand&) = delete;

 private:
  CAddressViewerDlg& window_;
  bool (CAddressViewerDlg::*release_)();
  bool owner_;
};

// A selected row of the list.
struct SelectedRow {
  int index = 0;
  PickRow pick;
};

// Takes a snapshot of indexes, ids and picture codes, so callers can go on after the list has been
// refilled. A row without a record gets id 0; the picture doubles as the row's pick code.
std::vector<SelectedRow> SelectedRows(const CListCtrl& list) {
  std::vector<SelectedRow> rows;
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1; row = list.GetNextItem(row, LVNI_SELECTED)) {
    const auto* record = reinterpret_cast<const ContactListItem*>(list.GetItemData(row));
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = 0;
    list.GetItem(&item);
    rows.push_back({row, {record != nullptr ? record->id : 0, item.iImage}});
  }
  return rows;
}

// The limit warning: texts 320 and 322, the excess, text 323; caption 321.
void ShowLimitWarning(CWnd* owner, int excess) {
  win32::Library language(kLanguageLibrary);
  if (!language) {
    ShowLanguageMissing(owner);
    return;
  }
  auto text = [&](int id) { return LanguageText(language.get(), id); };
  const std::string message = text(320) + "\n" + text(322) + " " + std::to_string(excess) + " " + text(323);
  const std::string caption = text(321);
  MessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, message, caption.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

void CAddressViewerDlg::OnSelectFax() { PickCommand(PickKind::kFax); }

void CAddressViewerDlg::OnSelectMail() { PickCommand(PickKind::kMail); }

// Runs again from within itself for group passes. Returning before EndPick means the pass was
// refused, and the caller learns that from m_bLastPickDone, which EndPick sets to true.
void CAddressViewerDlg::PickCommand(PickKind kind) {
  CWaitCursor wait;
  win32::Library language(kLanguageLibrary);
  if (!language) {
    ShowLanguageMissing(this);
    return;
  }
  Keeping().m_bGroupEntryReset = false;
  m_bFaxCommand = kind == PickKind::kFax;
  m_bMailCommand = kind == PickKind::kMail;
  if (win32::ProfileFolder().empty()) {
    ShowLanguageError(this, kTextNoProfile);
    return;
  }
  HeldForCommand held(*this, &CAddressViewerDlg::HoldSelectionFiles, &CAddressViewerDlg::ReleaseSelectionFiles);
  HTREEITEM selected = m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(m_wndTree, selected);
  const bool rows_selected = m_wndList.GetSelectedCount() > 0;
  // Three cases: rows of a groups list, a whole group (no row selected, or the command came from
  // the tree's context menu state), and plain rows. With none of them, only EndPick runs.
  if (node.is_groups_folder()) {
    if (rows_selected && !PickGroupRows(kind, selected)) return;
  } else if (node.is_group() && (!rows_selected || m_bContextFromTree)) {
    if (!PickWholeGroup(kind, node)) return;
  } else if (rows_selected && !m_bContextFromTree) {
    if (!PickRows(kind)) return;
  }
  EndPick();
}

// Collects the stored codes of one book's groups. When a key occurs twice the first entry wins, so
// a later lookup finds at most one entry per key.
std::vector<std::pair<int, GroupEntry>> CAddressViewerDlg::GroupEntries(const std::string& book) {
  std::vector<std::pair<int, GroupEntry>> entries;
  WithSelectionFiles([&](abfiles::SelectionFile&, abfiles::SelectionFile& groups) -> Result<void> {
    for (int index = 0; index < m_nGroupSelSections; ++index) {
      const abfiles::GroupState state = groups.ReadGroup(index);
      if (state.book != book) continue;
      const bool known = std::any_of(entries.begin(), entries.end(),
                                     [&](const auto& entry) { return entry.first == state.group_key; });
      if (!known) entries.push_back({state.group_key, {state.image, state.fax_selected, state.mail_selected}});
    }
    return {};
  });
  return entries;
}

// Works by visiting each selected group in the tree and running the whole command on it. In this
// list a row's contact_id holds the group's key, which is matched against the item data of the
// folder's children.
bool CAddressViewerDlg::PickGroupRows(PickKind kind, HTREEITEM folder) {
  const BookFiles* book = BookOfNode(m_books, NodeOf(m_wndTree, folder));
  if (book == nullptr) return true;
  m_bGroupRowsPass = true;
  // Rows and entries are read before the loop, because selecting a child below moves the window
  // away from the groups list.
  const std::vector<SelectedRow> rows = SelectedRows(m_wndList);
  const auto entries = GroupEntries(book->name);
  for (const SelectedRow& row : rows) {
    const int key = row.pick.contact_id;
    HTREEITEM child = m_wndTree.GetChildItem(folder);
    while (child != nullptr && static_cast<int>(m_wndTree.GetItemData(child)) != key) {
      child = m_wndTree.GetNextSiblingItem(child);
    }
    if (child == nullptr) continue;
    std::optional<GroupEntry> entry;
    for (const auto& [entry_key, value] : entries) {
      if (entry_key == key) entry = value;
    }
    m_wndTree.SelectItem(child);
    m_wndTree.SetFocus();
    const PassFlags pass = GroupRowPass(kind, row.pick.code, entry);
    // Set before the nested command: with m_bGroupRowsPass on, PickWholeGroup leaves these two
    // flags alone and PickRows reads them.
    m_bNoNewPicks = pass.no_new_picks;
    m_bDropPicks = pass.drop_picks;
    PickCommand(kind);
    // A group that is empty or would pass the limit keeps its code, and the loop goes on with the
    // next row.
    if (!m_bLastPickDone) continue;
    if (const std::optional<int> code = GroupRowNewCode(kind, row.pick.code, pass)) SelectGroup(key, *code);
  }
  m_bGroupRowsPass = false;
  m_wndTree.SelectItem(folder);
  return true;
}

// Selects every row and runs the command a second time, which then takes the plain rows branch
// with m_bWholeGroupPass set.
bool CAddressViewerDlg::PickWholeGroup(PickKind kind, const ViewerNode& node) {
  // Must be cleared before the nested PickCommand, which would otherwise choose the whole group
  // branch again and recurse.
  m_bContextFromTree = false;
  m_bWholeGroupPass = true;
  if (m_wndList.GetItemCount() == 0) {
    // For a group picked directly, true lets EndPick clear the whole group flag. In a rows pass,
    // false skips EndPick, so the flag is cleared here and m_bLastPickDone tells the loop to leave
    // the group's code.
    if (!m_bGroupRowsPass) return true;
    m_bLastPickDone = false;
    m_bWholeGroupPass = false;
    return false;
  }
  const BookFiles* book = BookOfNode(m_books, node);
  std::optional<int> new_code;
  if (!m_bGroupRowsPass && book != nullptr) {
    std::optional<GroupEntry> entry;
    for (const auto& [key, value] : GroupEntries(book->name)) {
      if (key == node.group_key) entry = value;
    }
    // The members' kinds are looked up only for a group with no stored entry; otherwise 0 is
    // passed beside the entry.
    const int kinds =
        entry.has_value() ? 0 : GetGroupMemberKinds(node.group_key, book->group_file, book->contact_file);
    const GroupPass pass = WholeGroupPass(kind, entry, kinds);
    m_bNoNewPicks = pass.flags.no_new_picks;
    m_bDropPicks = pass.flags.drop_picks;
    new_code = pass.new_code;
  }
  OnSelectAll();
  PickCommand(kind);
  if (!m_bLastPickDone) {
    // Stopped at the limit: nothing changed, and the group keeps its code.
    m_bWholeGroupPass = false;
    return false;
  }
  if (!m_bGroupRowsPass && new_code.has_value()) SelectGroup(node.group_key, *new_code);
  return true;
}

// Counts first and changes afterwards, so a pass beyond the limit is refused as a whole with
// counters and pictures untouched.
bool CAddressViewerDlg::PickRows(PickKind kind) {
  const std::vector<SelectedRow> rows = SelectedRows(m_wndList);
  std::vector<PickRow> picks;
  picks.reserve(rows.size());
  for (const SelectedRow& row : rows) picks.push_back(row.pick);
  const PassFlags pass{m_bNoNewPicks, m_bDropPicks};
  // Null means each row toggles by its own code; in a whole group pass the two flags are handed to
  // the toggle as well.
  const PassFlags* whole_group = m_bWholeGroupPass ? &pass : nullptr;
  const PickChange change = CountToggles(kind, picks, whole_group);
  // Both kinds count towards the one limit, so the fax and e-mail totals go in together with the
  // change.
  const int excess = ExcessDestinations(m_nFaxSelections, m_nMailSelections, change.picks, g_nMaxDestinations);
  if (excess > 0) {
    ShowLimitWarning(this, excess);
    m_bLastPickDone = false;
    return false;
  }
  g_nSelectedContacts += change.contacts;
  (kind == PickKind::kFax ? m_nFaxSelections : m_nMailSelections) += change.picks;
  for (const SelectedRow& row : rows) {
    const std::optional<RowToggle> toggle = ToggleRow(kind, row.pick.code, whole_group);
    // No toggle means this row does not change in this pass, so its picture stays.
    if (!toggle.has_value()) continue;
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row.index;
    item.iSubItem = 0;
    item.iImage = toggle->code;
    m_wndList.SetItem(&item);
  }
  // Comes before the refill, which replaces the rows whose pictures were just set.
  SelectContacts();
  RefillList(m_wndTree.GetSelectedItem());
  return true;
}

// Brings the selected group's stored state in line with its members' picks, then resets the pass
// flags for the next command.
void CAddressViewerDlg::EndPick() {
  HTREEITEM selected = m_wndTree.GetSelectedItem();
  const ViewerNode node = NodeOf(m_wndTree, selected);
  if (node.is_group()) {
    if (const BookFiles* book = BookOfNode(m_books, node)) {
      const int state = GetGroupSelectionState(book->name, node.group_key);
      if (state != kGroupNothingToCorrect) UpdateGroupSelection(book->name, node.group_key, state);
    }
  }
  if (m_bWholeGroupPass) RefillList(selected);
  m_bWholeGroupPass = false;
  m_bLastPickDone = true;
}

// Selecting an item that is already selected raises no selection change, so the root is selected
// in between to force one.
void CAddressViewerDlg::RefillList(HTREEITEM item) {
  m_wndTree.SelectItem(m_hRootItem);
  m_wndTree.SelectItem(item);
}

void CAddressViewerDlg::OnSelection() {
  if (g_nSelectedContacts <= 0) return;
  CDestinationsDlg dialog(*this);
  if (dialog.DoModal() == IDOK) {
    UpdateData(TRUE);
    EndDialog(IDOK);
    return;
  }
  // Needed after Cancel too: Remove saves its changes at once, so the rows may show picks that no
  // longer exist.
  RefillList(m_wndTree.GetSelectedItem());
}

}  // namespace mfd::bookview
