// The pick commands. One command holds both selection files in memory for
// its whole run (its group passes included) and saves them once at its end.

#include "addressbook/viewer/pick_pass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "addressbook/viewer/contactlist/contact_list_item.h"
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
  // Calls `hold` at once and keeps its answer. Only the call that began the hold gets true, so the
  // nested PickCommand calls of a group pass share the files without ending the hold early.
  HeldForCommand(PickPass& pass, bool (PickPass::*hold)(), bool (PickPass::*release)())
      : pass_(pass), release_(release), owner_((pass.*hold)()) {}
  // Runs on every way out of PickCommand once the hold exists, a stop at the limit included. The
  // answer of `release_` can be dropped because ReleaseSelectionFiles shows its own failure.
  ~HeldForCommand() {
    if (owner_) (pass_.*release_)();
  }
  HeldForCommand(const HeldForCommand&) = delete;
  HeldForCommand& operator=(const HeldForCommand&) = delete;

 private:
  PickPass& pass_;
  bool (PickPass::*release_)();
  bool owner_;
};

// A selected row of the list.
struct SelectedRow {
  int index = 0;
  PickRow pick;
};

// Copies the rows out, because a change of the tree selection refills the list. A row's picture
// index serves as its pick code; a row without a record gets id 0.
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
  kvlang::LanguageLibrary language = LoadLanguage(owner);
  if (!language) return;
  auto text = [&](int id) { return LanguageText(language.get(), id); };
  // With an excess of 3, the second line reads text 322, then " 3 ", then text 323.
  const std::string message = text(320) + "\n" + text(322) + " " + std::to_string(excess) + " " + text(323);
  const std::string caption = text(321);
  MessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, message, caption.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

void PickPass::OnSelectFax() { PickCommand(PickKind::kFax); }

void PickPass::OnSelectMail() { PickCommand(PickKind::kMail); }

// Calls itself through the group passes: for a groups folder it runs again on each selected group,
// and for a group again with all rows selected, where PickRows does the toggling. A level that was
// stopped returns without EndPick.
void PickPass::PickCommand(PickKind kind) {
  CWaitCursor wait;
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return;
  Keeping().m_bGroupEntryReset = false;
  m_bFaxCommand = kind == PickKind::kFax;
  m_bMailCommand = kind == PickKind::kMail;
  if (win32::ProfileFolder().empty()) {
    ShowLanguageError(&window_, kTextNoProfile);
    return;
  }
  // Lives until after EndPick, so the corrections made there are still part of the one save.
  HeldForCommand held(*this, &PickPass::HoldSelectionFiles, &PickPass::ReleaseSelectionFiles);
  HTREEITEM selected = tree_.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_, selected);
  const bool rows_selected = list_.GetSelectedCount() > 0;
  // With the context in the tree, a group is taken whole even if some of its rows are selected,
  // and on a node that is neither group nor groups folder the selected rows are left alone.
  if (node.is_groups_folder()) {
    if (rows_selected && !PickGroupRows(kind, selected)) return;
  } else if (node.is_group() && (!rows_selected || host_.ContextFromTree())) {
    if (!PickWholeGroup(kind, node)) return;
  } else if (rows_selected && !host_.ContextFromTree()) {
    if (!PickRows(kind)) return;
  }
  EndPick();
}

// In browse mode, or when the files cannot be read, the operation does not run and the result is
// empty, which the callers treat as groups without an entry.
std::vector<std::pair<int, GroupEntry>> PickPass::GroupEntries(const std::string& book) {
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

// Rows and entries are read before the loop, since its passes refill the list and can change the
// entries. A group that is empty or stopped at the limit is skipped and the next row still tried.
// The answer is always true, so the outer EndPick runs and sets m_bLastPickDone again.
bool PickPass::PickGroupRows(PickKind kind, HTREEITEM folder) {
  const BookFiles* book = BookOfNode(books_, NodeOf(tree_, folder));
  if (book == nullptr) return true;
  m_bGroupRowsPass = true;
  const std::vector<SelectedRow> rows = SelectedRows(list_);
  const auto entries = GroupEntries(book->name);
  for (const SelectedRow& row : rows) {
    const int key = row.pick.contact_id;
    HTREEITEM child = tree_.GetChildItem(folder);
    while (child != nullptr && static_cast<int>(tree_.GetItemData(child)) != key) {
      child = tree_.GetNextSiblingItem(child);
    }
    if (child == nullptr) continue;
    std::optional<GroupEntry> entry;
    for (const auto& [entry_key, value] : entries) {
      if (entry_key == key) entry = value;
    }
    // PickCommand works on the selected node, and SelectGroup takes its book from it, so the group
    // stays selected until both are done.
    tree_.SelectItem(child);
    tree_.SetFocus();
    const PassFlags pass = GroupRowPass(kind, row.pick.code, entry);
    m_bNoNewPicks = pass.no_new_picks;
    m_bDropPicks = pass.drop_picks;
    PickCommand(kind);
    if (!m_bLastPickDone) continue;
    if (const std::optional<int> code = GroupRowNewCode(kind, row.pick.code, pass)) SelectGroup(key, *code);
  }
  m_bGroupRowsPass = false;
  tree_.SelectItem(folder);
  return true;
}

bool PickPass::PickWholeGroup(PickKind kind, const ViewerNode& node) {
  // Must come before the nested PickCommand: with the tree context still set, that call would take
  // the whole group again and recurse without end. The empty-list test below prevents the same, as
  // no row could then be selected.
  host_.ForgetTreeContext();
  m_bWholeGroupPass = true;
  if (list_.GetItemCount() == 0) {
    if (!m_bGroupRowsPass) return true;
    m_bLastPickDone = false;
    m_bWholeGroupPass = false;
    return false;
  }
  const BookFiles* book = BookOfNode(books_, node);
  std::optional<int> new_code;
  if (!m_bGroupRowsPass && book != nullptr) {
    std::optional<GroupEntry> entry;
    for (const auto& [key, value] : GroupEntries(book->name)) {
      if (key == node.group_key) entry = value;
    }
    // The members are walked only for a group that has no entry yet.
    const int kinds =
        entry.has_value() ? 0 : GetGroupMemberKinds(node.group_key, book->group_file, book->contact_file);
    const GroupPass pass = WholeGroupPass(kind, entry, kinds);
    m_bNoNewPicks = pass.flags.no_new_picks;
    m_bDropPicks = pass.flags.drop_picks;
    new_code = pass.new_code;
  }
  host_.SelectAllRows();
  PickCommand(kind);
  if (!m_bLastPickDone) {
    // Stopped at the limit: nothing changed, and the group keeps its code.
    m_bWholeGroupPass = false;
    return false;
  }
  if (!m_bGroupRowsPass && new_code.has_value()) SelectGroup(node.group_key, *new_code);
  return true;
}

// Counts the toggles and checks the limit first; counters, pictures and files change only after
// that, so a pass over the limit leaves them all as they were.
bool PickPass::PickRows(PickKind kind) {
  const std::vector<SelectedRow> rows = SelectedRows(list_);
  std::vector<PickRow> picks;
  picks.reserve(rows.size());
  for (const SelectedRow& row : rows) picks.push_back(row.pick);
  const PassFlags pass{m_bNoNewPicks, m_bDropPicks};
  // Null for rows picked one by one: the two flags may still hold the values of an earlier group
  // pass and must not count then.
  const PassFlags* whole_group = m_bWholeGroupPass ? &pass : nullptr;
  const PickChange change = CountToggles(kind, picks, whole_group);
  const int excess = ExcessDestinations(m_nFaxSelections, m_nMailSelections, change.picks, g_nMaxDestinations);
  if (excess > 0) {
    ShowLimitWarning(&window_, excess);
    m_bLastPickDone = false;
    return false;
  }
  m_nSelectedContacts += change.contacts;
  (kind == PickKind::kFax ? m_nFaxSelections : m_nMailSelections) += change.picks;
  for (const SelectedRow& row : rows) {
    const std::optional<RowToggle> toggle = ToggleRow(kind, row.pick.code, whole_group);
    if (!toggle.has_value()) continue;
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row.index;
    item.iSubItem = 0;
    item.iImage = toggle->code;
    list_.SetItem(&item);
  }
  // SelectContacts reads the new codes back from the pictures of the selected rows, so it must
  // follow the SetItem calls and come before RefillList, which fills the list anew.
  SelectContacts();
  host_.RefillList(tree_.GetSelectedItem());
  return true;
}

// The group's stored state is corrected before the refill, so the list is filled after the
// correction. In nested passes the innermost level clears m_bWholeGroupPass, which keeps the outer
// levels from refilling again.
void PickPass::EndPick() {
  HTREEITEM selected = tree_.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_, selected);
  if (node.is_group()) {
    if (const BookFiles* book = BookOfNode(books_, node)) {
      const int state = GetGroupSelectionState(book->name, node.group_key);
      if (state != kGroupNothingToCorrect) UpdateGroupSelection(book->name, node.group_key, state);
    }
  }
  if (m_bWholeGroupPass) host_.RefillList(selected);
  m_bWholeGroupPass = false;
  m_bLastPickDone = true;
}

// The dialog is handed this pass itself, so after any end but OK the list is filled again to match
// the picks as the dialog left them.
void PickPass::OnSelection() {
  if (m_nSelectedContacts <= 0) return;
  CDestinationsDlg dialog(window_, *this);
  if (dialog.DoModal() == IDOK) {
    host_.EndWithDestinations();
    return;
  }
  host_.RefillList(tree_.GetSelectedItem());
}

}  // namespace mfd::bookview
