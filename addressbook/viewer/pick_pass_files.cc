// The picks' selection bookkeeping: each operation loads both selection
// files, runs on them in memory and saves what changed, so one operation's
// steps see each other and a failed write is always reported.

#include <functional>
#include <string>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/pick_pass.h"
#include "addressbook/viewer/contactlist/book_walks.h"
#include "addressbook/viewer/contactlist/contact_list_item.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "common/abfiles/selection_files.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"

namespace mfd::bookview {

// Keeps references only: the window, its controls, the books and the host must outlive this pass.
PickPass::PickPass(CWnd& window, CTreeCtrl& tree, CListCtrl& list, const ViewerBooks& books, PickHost& host)
    : window_(window), tree_(tree), list_(list), books_(books), host_(host) {}

// Saves nothing; a hold is written only by ReleaseSelectionFiles.
PickPass::~PickPass() = default;

// Built at first use and then kept. It gets pointers to this pass's counters and a callback that
// captures `this`, so it works on the live counts and the pass must stay at one address. The
// callback touches no selection file and can therefore run inside an operation.
SelectionBookkeeping& PickPass::Keeping() {
  if (!m_keeping) {
    m_keeping = std::make_unique<SelectionBookkeeping>(
        books_,
        PickCounters{&m_nSelectedContacts, &m_nFaxSelections, &m_nMailSelections, &m_nSelSections,
                     &m_nGroupSelSections},
        [this](int key, const BookFiles& book) { return GetGroupMemberKinds(key, book.group_file, book.contact_file); });
  }
  return *m_keeping;
}

// In browse mode the answer is true although `operation` never ran, so a caller that fills a
// variable in it must give that variable a usable start value.
bool PickPass::WithSelectionFiles(const SelectionOperation& operation) {
  // Browse mode neither reads nor writes the selection files.
  if (!IsPickerMode()) return true;
  if (m_heldFiles.has_value()) {
    // Nothing is saved here: the change stays in the held copy until ReleaseSelectionFiles writes
    // it.
    if (operation(m_heldFiles->picks, m_heldFiles->groups).ok()) return true;
    ShowLanguageError(&window_, kTextSelectionWrite);
    return false;
  }
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return false;
  if (win32::ProfileFolder().empty()) {
    ShowLanguageError(&window_, kTextNoProfile);
    return false;
  }
  const std::string format = LanguageText(language.get(), kTextSectionFormat);
  auto picks = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kContactPicks, format);
  auto groups = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kGroupStates, format);
  if (!picks.ok() || !groups.ok()) {
    ShowLanguageError(&window_, kTextSelectionFile);
    return false;
  }
  // The texts from before the operation are kept for comparison, so an operation that only reads
  // writes no file.
  const std::string picks_before = picks->Text(), groups_before = groups->Text();
  const Result<void> done = operation(*picks, *groups);
  // What was written before a failure stays, as key-by-key writes would.
  bool saved = true;
  // Save stands to the left of `&& saved`, so the second file is still written when the first one
  // failed.
  if (picks->Text() != picks_before) saved = picks->Save().ok() && saved;
  if (groups->Text() != groups_before) saved = groups->Save().ok() && saved;
  if (!done.ok() || !saved) {
    ShowLanguageError(&window_, kTextSelectionWrite);
    return false;
  }
  return true;
}

// While the files are held the caller gets a copy, and changes to it do not reach the held files;
// HeldGroups gives access to the held group file itself.
std::optional<abfiles::SelectionFile> PickPass::LoadSelectionFile(abfiles::SelectionFileKind kind, HMODULE language) {
  if (m_heldFiles.has_value()) {
    return kind == abfiles::SelectionFileKind::kContactPicks ? m_heldFiles->picks : m_heldFiles->groups;
  }
  auto file = abfiles::SelectionFile::Load(kind, LanguageText(language, kTextSectionFormat));
  if (!file.ok()) {
    ShowLanguageError(&window_, kTextSelectionFile);
    return std::nullopt;
  }
  return std::move(file.value());
}

// The pointer is good only until ReleaseSelectionFiles ends the hold, so it must not be kept
// beyond the command.
abfiles::SelectionFile* PickPass::HeldGroups() { return m_heldFiles.has_value() ? &m_heldFiles->groups : nullptr; }

// Only a call that answered true may be matched with a release; after false, either an outer
// command owns the hold or there is none.
bool PickPass::HoldSelectionFiles() {
  if (!IsPickerMode() || m_heldFiles.has_value()) return false;
  kvlang::LanguageLibrary language;
  if (!language || win32::ProfileFolder().empty()) return false;
  const std::string format = LanguageText(language.get(), kTextSectionFormat);
  auto picks = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kContactPicks, format);
  auto groups = abfiles::SelectionFile::Load(abfiles::SelectionFileKind::kGroupStates, format);
  // Unreadable files: each operation loads and reports them itself.
  if (!picks.ok() || !groups.ok()) return false;
  // Taken before the files are moved away; ReleaseSelectionFiles compares against these texts to
  // find what changed.
  std::string picks_text = picks->Text(), groups_text = groups->Text();
  m_heldFiles.emplace(HeldSelectionFiles{std::move(picks.value()), std::move(groups.value()), std::move(picks_text),
                                         std::move(groups_text)});
  return true;
}

bool PickPass::ReleaseSelectionFiles() {
  if (!m_heldFiles.has_value()) return true;
  // The files are moved out and the hold ended before the saves, so whatever runs while the error
  // box is open loads from disk and not from a copy whose save is already over.
  HeldSelectionFiles held = std::move(*m_heldFiles);
  m_heldFiles.reset();
  bool saved = true;
  if (held.picks.Text() != held.picks_loaded) saved = held.picks.Save().ok() && saved;
  if (held.groups.Text() != held.groups_loaded) saved = held.groups.Save().ok() && saved;
  if (!saved) ShowLanguageError(&window_, kTextSelectionWrite);
  return saved;
}

// Without the language library or the contact database the answer is kMemberKindsUnreadable. When
// the walk itself fails, its error code is used as the number of the text to show, and the answer
// is whatever MemberKinds returned.
int PickPass::GetGroupMemberKinds(int key, const std::string& group_file, const std::string& contact_file) {
  kvlang::LanguageLibrary language = LoadLanguage(&window_);
  if (!language) return kMemberKindsUnreadable;
  contactdb::ContactDbBinding db;
  if (!db.loaded()) {
    ShowLanguageError(&window_, kTextNoContactDb);
    return kMemberKindsUnreadable;
  }
  int error = kWalkOk;
  // The device book is recognised by its contact file, compared with the one in `books_`.
  const int kinds = BookWalks(db).MemberKinds(group_file, contact_file, key,
                                              contact_file == books_.device_book.contact_file, &error);
  if (error != kWalkOk) ShowLanguageError(&window_, error);
  return kinds;
}

// False can also mean that the operation failed or, in browse mode, never ran.
bool PickPass::SetGroupSelectionImage(int key, int kinds, const std::string& book) {
  bool reset = false;
  WithSelectionFiles([&](abfiles::SelectionFile&, abfiles::SelectionFile& groups) -> Result<void> {
    auto adjusted = Keeping().SetGroupSelectionImage(groups, key, kinds, book);
    if (!adjusted.ok()) return adjusted.error();
    reset = *adjusted;
    return {};
  });
  return reset;
}

// Starts from kGroupNothingToCorrect, so when the state cannot be read EndPick leaves the group's
// entry alone.
int PickPass::GetGroupSelectionState(const std::string& book, int key) {
  int state = kGroupNothingToCorrect;
  WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) -> Result<void> {
    auto found = Keeping().GetGroupSelectionState(picks, groups, book, key);
    if (!found.ok()) return found.error();
    state = *found;
    return {};
  });
  return state;
}

void PickPass::UpdateGroupSelection(const std::string& book, int key, int state) {
  WithSelectionFiles([&](abfiles::SelectionFile&, abfiles::SelectionFile& groups) {
    return Keeping().UpdateGroupSelection(groups, book, key, state);
  });
}

// The book comes from the tree's selected node, not from `key`, and the kind from the flags the
// last PickCommand set. A node of the group's own book must therefore be selected when this runs.
bool PickPass::SelectGroup(int key, int code) {
  const BookFiles* book = BookOfNode(books_, SelectedNode(tree_));
  if (book == nullptr) return false;
  return WithSelectionFiles([&](abfiles::SelectionFile&, abfiles::SelectionFile& groups) {
    return Keeping().SelectGroup(groups, book->name, key, code, m_bFaxCommand, m_bMailCommand);
  });
}

// Takes ids and pick codes from the selected rows as the list shows them now, so new codes must
// already be set as pictures. Rows without a record are skipped.
bool PickPass::SelectContacts() {
  HTREEITEM selected = tree_.GetSelectedItem();
  const ViewerNode node = NodeOf(tree_, selected);
  const BookFiles* book = BookOfNode(books_, node);
  if (book == nullptr) return false;
  // Outside a group the context keeps an empty group name and key 0.
  PickContext context{book->name, book->contact_file, "", 0};
  if (node.is_group()) {
    context.group_name = win32::ToAnsi(tree_.GetItemText(selected));
    context.group_key = node.group_key;
  }
  std::vector<PickedRow> rows;
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row != -1;
       row = list_.GetNextItem(row, LVNI_SELECTED)) {
    const auto* record = reinterpret_cast<const ContactListItem*>(list_.GetItemData(row));
    if (record == nullptr) continue;
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list_.GetItem(&item);
    rows.push_back({record->id, item.iImage});
  }
  return WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) {
    return Keeping().SelectContacts(picks, groups, context, rows);
  });
}

void PickPass::DropBookSelections(const std::string& book) {
  WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) {
    return Keeping().DropBookSelections(picks, groups, book);
  });
}

// Gives the caller no answer: WithSelectionFiles has already reported a failure, and in browse
// mode nothing happens.
void PickPass::RemoveContactSelection(int contact_id) {
  WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) {
    return Keeping().RemoveContactSelection(picks, groups, contact_id);
  });
}

// During a pick command this changes the held copy, so the drop reaches the disk only with that
// command's save.
void PickPass::DropEmptiedSelection(const std::string& fax, const std::string& mail, int code,
                                             int contact_id) {
  WithSelectionFiles([&](abfiles::SelectionFile& picks, abfiles::SelectionFile& groups) {
    return Keeping().DropEmptiedSelection(picks, groups, fax, mail, code, contact_id);
  });
}

}  // namespace mfd::bookview
