// Tree nodes and books.

#include "addressbook/viewer/viewer_nodes.h"

#include "addressbook/viewer/viewer_language.h"
#include "platform/win32/text.h"

namespace mfd::bookview {

std::string AnsiLanguageText(HMODULE language, UINT id) {
  return win32::ToAnsi(LanguageText(language, static_cast<int>(id)));
}

// Each inner list is the display name, the contact file and the group file. The three books with
// an empty last entry have no group file. Values are assigned by position, so the rows must keep
// the order of the members of ViewerBooks.
ViewerBooks LoadViewerBooks(HMODULE language) {
  auto text = [language](UINT id) { return AnsiLanguageText(language, id); };
  return ViewerBooks{{text(59), text(148), text(149)}, {text(60), text(150), text(151)},
                     {text(61), text(152), ""},         {text(62), text(154), ""},
                     {text(63), text(156), ""},         {text(66), text(157), text(158)}};
}

// Item data has two meanings: a group's key directly under a groups folder, and a node kind
// elsewhere. Only the parent tells them apart, so a value of 5 is group 5 in one place and kind 5
// in another.
ViewerNode NodeOf(const CTreeCtrl& tree, HTREEITEM item) {
  if (item == nullptr) return ViewerNode::Fixed(kNodeRoot);
  const int data = static_cast<int>(tree.GetItemData(item));
  const HTREEITEM parent = tree.GetParentItem(item);
  if (parent != nullptr) {
    const ViewerNode above = ViewerNode::Fixed(static_cast<int>(tree.GetItemData(parent)));
    if (above.is_groups_folder()) return ViewerNode::Group(above.kind, data);
  }
  return ViewerNode::Fixed(data);
}

ViewerNode SelectedNode(const CTreeCtrl& tree) { return NodeOf(tree, tree.GetSelectedItem()); }

void DeleteGroupNodes(CTreeCtrl& tree, HTREEITEM book) {
  const HTREEITEM folder = tree.GetChildItem(book);
  if (folder == nullptr) return;
  // The first child is fetched anew each time, because a deleted item can no longer be asked for
  // its sibling.
  for (HTREEITEM group = tree.GetChildItem(folder); group != nullptr; group = tree.GetChildItem(folder)) {
    tree.DeleteItem(group);
  }
}

const BookFiles* BookOfNode(const ViewerBooks& books, const ViewerNode& node) {
  // A group node is looked up by the kind of its folder.
  const int kind = node.is_group() ? node.groups_folder : node.kind;
  switch (kind) {
    case kNodePrivateBook:
    case kNodePrivateGroups:
    case kNodePrivateContacts: return &books.private_book;
    case kNodeDeviceBook:
    case kNodeDeviceGroups:
    case kNodeOneTouch: return &books.device_book;
    case kNodeMapiBook:
    case kNodeMapiContacts: return &books.mapi_book;
    case kNodeWabBook:
    case kNodeWabContacts: return &books.wab_book;
    case kNodeSearchBook:
    case kNodeSearchContacts: return &books.search_book;
    case kNodeImportBook:
    case kNodeImportGroups:
    case kNodeImportContacts: return &books.import_book;
    // Kinds without a book end here too, so callers must test for null.
    default: return nullptr;
  }
}

}  // namespace mfd::bookview
