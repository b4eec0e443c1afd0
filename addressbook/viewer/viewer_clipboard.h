// ViewerClipboard: the main window's internal clipboard. Copy notes the
// selected contacts' ids, or one group, with the book they come from; Paste
// copies them into the private book or one of its groups through
// contactdb.so. The system clipboard is never used. Paste keeps the
// clipboard, so the same contents can be pasted again; Delete empties it.
// Drops run the same Copy and Paste.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addressbook/viewer/contactlist/command_rules.h"
#include "addressbook/viewer/viewer_drag_drop.h"
#include "common/bookapi/contactdb.h"
#include "common/bookapi/contactdb_binding.h"
#include "platform/ui/controls/tree_ctrl.h"

namespace mfd::bookview {

class ViewerList;
class ViewerTree;
class WindowBars;

// The window's edit commands, which a copy or a paste changes.
class EditCommands {
 public:
  // Each value: 1 enabled, 0 greyed, any other value leaves the command as
  // it is.
  virtual void EnableEditCommands(int new_contact, int new_group, int properties, int remove, int copy, int paste) = 0;

 protected:
  ~EditCommands() = default;
};

class ViewerClipboard final : public DropActions {
 public:
  // `window` owns the boxes and the menu; the copy comes from `tree`'s
  // selected node or `list`'s selected rows, the paste lands there too;
  // `bars` hold the Paste button.
  ViewerClipboard(CWnd& window, ViewerTree& tree, ViewerList& list, WindowBars& bars, EditCommands& commands);
  ViewerClipboard(const ViewerClipboard&) = delete;
  ViewerClipboard& operator=(const ViewerClipboard&) = delete;

  void OnCopy();
  void OnPaste();
  // Copy: the selected rows' contacts, or the selected group node when the
  // tree has the focus or no row is selected.
  void CopySelectionToClipboard() override;
  // Selects `node` (its list is shown) and pastes the clipboard there.
  void PasteClipboardInto(HTREEITEM node) override;
  // Empties the clipboard; Paste becomes unavailable.
  void EmptyClipboard();

  // What the clipboard holds.
  Clipboard Copied() const { return Clipboard{m_bContactsCopied, m_bGroupCopied}; }

 private:
  void PasteGroup(const contactdb::ContactDbBinding& db);
  void PasteContacts(const contactdb::ContactDbBinding& db, ContactEntry& entry);

  CWnd& window_;
  ViewerTree& tree_;
  ViewerList& list_;
  WindowBars& bars_;
  EditCommands& commands_;

  // The contacts copied and the one a paste is at.
  std::vector<std::int32_t> m_copiedIds;
  std::vector<std::int32_t>::iterator m_itPaste;
  bool m_bGroupCopied = false;
  bool m_bContactsCopied = false;
  // The book of the copy (its node kind).
  int m_nCopySourceBook = 0;
  std::string m_strCopiedGroupName;
  int m_nCopiedGroupKey = 0;
};

}  // namespace mfd::bookview
