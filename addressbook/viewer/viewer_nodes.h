// The tree's nodes as the viewer's list and commands see them, and the
// books' names and file names from the language library.
#pragma once

#include <string>

#include "addressbook/viewer/contactlist/command_rules.h"
#include "addressbook/viewer/contactlist/selection_bookkeeping.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/win32/module.h"

namespace mfd::bookview {

// Text `id` of the language library in the ANSI code page, as the books and
// the selection files hold names.
std::string AnsiLanguageText(HMODULE language, UINT id);

// The six books' display names and file names (texts 59-66, 148-158).
ViewerBooks LoadViewerBooks(HMODULE language);

// The node `item` (a fixed node by its kind, a group node by its folder).
ViewerNode NodeOf(const CTreeCtrl& tree, HTREEITEM item);
// The selected node; the root when nothing is selected.
ViewerNode SelectedNode(const CTreeCtrl& tree);

// Deletes the group nodes under `book`'s groups folder (its first child).
void DeleteGroupNodes(CTreeCtrl& tree, HTREEITEM book);

// The book a node belongs to, or null for the root.
const BookFiles* BookOfNode(const ViewerBooks& books, const ViewerNode& node);

}  // namespace mfd::bookview
