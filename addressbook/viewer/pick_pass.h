// PickPass: the picker-mode window's picks. Select Fax Number and Select
// E-Mail toggle the picks of the selected rows, of every member of a group,
// or of the groups selected in a groups list, within the caller's limit;
// Selection opens the Destinations dialog. The pass keeps the pick counters
// and the selection files' bookkeeping (TempSel.dat, TempGrpSel.dat) that
// the list's pictures and the other commands read and change.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/viewer/contactlist/pick_rules.h"
#include "addressbook/viewer/contactlist/selection_bookkeeping.h"
#include "addressbook/viewer/viewer_nodes.h"
#include "common/abfiles/selection_files.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"

namespace mfd::bookview {

// What a pick command asks of its window.
class PickHost {
 public:
  // Whether the last context menu or click came from the tree, and its end.
  virtual bool ContextFromTree() const = 0;
  virtual void ForgetTreeContext() = 0;
  // Select All on the list.
  virtual void SelectAllRows() = 0;
  // Selects the root, then `item` again, so that the list is filled anew.
  virtual void RefillList(HTREEITEM item) = 0;
  // The Destinations dialog ended with OK: the window ends with IDOK.
  virtual void EndWithDestinations() = 0;

 protected:
  ~PickHost() = default;
};

class PickPass {
 public:
  // `window` owns the boxes and the Destinations dialog; the picks are made
  // on `tree`'s selected node and `list`'s selected rows of `books`.
  PickPass(CWnd& window, CTreeCtrl& tree, CListCtrl& list, const ViewerBooks& books, PickHost& host);
  ~PickPass();
  PickPass(const PickPass&) = delete;
  PickPass& operator=(const PickPass&) = delete;

  // The pick commands (pick_pass.cc).
  void OnSelectFax();
  void OnSelectMail();
  void OnSelection();

  // The bookkeeping (pick_pass_files.cc), picker mode only. Its flags
  // (m_bGroupEntryReset and the others) live in Keeping().
  SelectionBookkeeping& Keeping();
  using SelectionOperation =
      std::function<Result<void>(abfiles::SelectionFile& picks, abfiles::SelectionFile& groups)>;
  // Loads both selection files, runs `operation`, saves what changed; shows
  // the failure (343 for a write) and answers false. While a command holds
  // the files, runs on the held copy instead.
  bool WithSelectionFiles(const SelectionOperation& operation);
  // One selection file for a list fill: the held copy while a command holds
  // it; nullopt after showing why it cannot be read.
  std::optional<abfiles::SelectionFile> LoadSelectionFile(abfiles::SelectionFileKind kind, HMODULE language);
  // The held TempGrpSel.dat while a command holds the files, else null.
  abfiles::SelectionFile* HeldGroups();
  bool SelectContacts();
  bool SelectGroup(int key, int code);
  int GetGroupMemberKinds(int key, const std::string& group_file, const std::string& contact_file);
  bool SetGroupSelectionImage(int key, int kinds, const std::string& book);
  int GetGroupSelectionState(const std::string& book, int key);
  void UpdateGroupSelection(const std::string& book, int key, int state);
  void DropBookSelections(const std::string& book);
  void RemoveContactSelection(int contact_id);
  void DropEmptiedSelection(const std::string& fax, const std::string& mail, int code, int contact_id);

  // Contacts picked while the window runs, and the picks of each kind.
  int m_nSelectedContacts = 0;
  int m_nFaxSelections = 0;
  int m_nMailSelections = 0;
  // Selection-file counters: indexes given out so far in this window's life.
  int m_nSelSections = 0;
  int m_nGroupSelSections = 0;

 private:
  // One pass of Select Fax Number or Select E-Mail on the selected node;
  // the group passes run it again.
  void PickCommand(PickKind kind);
  bool PickGroupRows(PickKind kind, HTREEITEM folder);
  bool PickWholeGroup(PickKind kind, const ViewerNode& node);
  bool PickRows(PickKind kind);
  void EndPick();
  // The entries of `book` in TempGrpSel.dat by group key (the first of each).
  std::vector<std::pair<int, GroupEntry>> GroupEntries(const std::string& book);

  // Both selection files kept in memory for one command: the bookkeeping
  // and the list fills read and change this copy, saved once at the end
  // (each save rewrites and syncs a whole file). Hold answers false when a
  // command already holds them (or they cannot be read); Release saves what
  // changed and answers false after showing text 343.
  struct HeldSelectionFiles {
    abfiles::SelectionFile picks;
    abfiles::SelectionFile groups;
    std::string picks_loaded;
    std::string groups_loaded;
  };
  bool HoldSelectionFiles();
  bool ReleaseSelectionFiles();

  CWnd& window_;
  CTreeCtrl& tree_;
  CListCtrl& list_;
  const ViewerBooks& books_;
  PickHost& host_;

  // Which pick command runs.
  bool m_bFaxCommand = false;
  bool m_bMailCommand = false;
  // The passes of one command.
  bool m_bLastPickDone = true;
  bool m_bNoNewPicks = false;
  bool m_bDropPicks = false;
  bool m_bWholeGroupPass = false;
  bool m_bGroupRowsPass = false;
  std::optional<HeldSelectionFiles> m_heldFiles;
  std::unique_ptr<SelectionBookkeeping> m_keeping;
};

}  // namespace mfd::bookview
