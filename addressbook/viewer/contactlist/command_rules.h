// Which of the viewer's commands are available for the selected tree node
// and the rows selected in the list: the edit commands of the main menu and
// tool bar, and the items of the tree's and the list's context menus. Pure
// rules; the window applies them.
#pragma once

#include <optional>

namespace mfd::bookview {

// Node kinds: the tree's item data of its fixed nodes.
enum TreeNodeKind : int {
  kNodeRoot = 1001,
  kNodePrivateBook = 1002,
  kNodeDeviceBook = 1003,
  kNodeMapiBook = 1004,
  kNodeWabBook = 1005,
  kNodeSearchBook = 1006,
  kNodeImportBook = 1007,
  kNodePrivateGroups = 1008,
  kNodeDeviceGroups = 1009,
  kNodeImportGroups = 1012,
  kNodePrivateContacts = 1013,
  kNodeMapiContacts = 1014,
  kNodeWabContacts = 1015,
  kNodeSearchContacts = 1016,
  kNodeImportContacts = 1017,
  kNodeOneTouch = 1018,
};

// A tree node: a fixed node by its kind, or a group node by the kind of the
// groups folder it hangs under (and its key).
struct ViewerNode {
  int kind = kNodeRoot;     // 0 for a group node
  int groups_folder = 0;    // a group node's folder: 1008, 1009 or 1012
  int group_key = 0;

  static ViewerNode Fixed(int kind) { return ViewerNode{kind, 0, 0}; }
  static ViewerNode Group(int folder, int key) { return ViewerNode{0, folder, key}; }
  bool is_group() const { return kind == 0; }
  bool is_groups_folder() const {
    return kind == kNodePrivateGroups || kind == kNodeDeviceGroups || kind == kNodeImportGroups;
  }
  // The root or one of the six book nodes.
  bool is_book() const { return kind >= kNodeRoot && kind <= kNodeImportBook; }
  // In the import book: its node, its folders, its groups.
  bool in_import_book() const;
};

enum class NodeClass {
  kRoot,
  kPrivate,               // 1002, 1013, a group under 1008
  kPrivateGroupsFolder,   // 1008
  kOtherGroupsFolder,     // 1009, 1012
  kSearch,                // 1006, 1016
  kOther,                 // every other node below the root
};
NodeClass ClassOf(const ViewerNode& node);

// What the internal clipboard holds.
struct Clipboard {
  bool contacts = false;
  bool group = false;
};

// The six edit commands: true enabled, false greyed.
struct EditValues {
  bool new_contact = false;
  bool new_group = false;
  bool properties = false;
  bool remove = false;  // Delete
  bool copy = false;
  bool paste = false;
  bool operator==(const EditValues&) const = default;
};

// The node rules: the edit commands for a node with no list rows in play
// (after a tree selection, and when the list loses the focus).
EditValues NodeEditValues(const ViewerNode& node, Clipboard clipboard);

// The main menu and tool bar for the list's selection: nullopt when nothing
// changes (the root; no row selected while the list lacks the focus, except
// in the search class).
struct MenuState {
  EditValues edit;
  bool export_vcard = false;
  bool operator==(const MenuState&) const = default;
};
std::optional<MenuState> ListMenuState(const ViewerNode& node, int selected_rows, bool list_has_focus,
                                       Clipboard clipboard);

// The edit commands after Select All.
EditValues SelectAllEditValues(const ViewerNode& node, EditValues before);

// The items of the context menus (true enabled).
struct ContextItems {
  bool add = false;  // the Add popup
  bool new_contact = false;
  bool new_group = false;
  bool copy = false;
  bool paste = false;
  bool properties = false;
  bool remove = false;
  bool select = false;  // the Select popup
  bool select_fax = false;
  bool select_mail = false;
  bool selection = false;
  bool export_vcard = false;  // the list's menu only
  bool operator==(const ContextItems&) const = default;
};

// The picker's destination kinds.
struct PickKinds {
  bool picker = false;  // picker mode (a printer was named)
  bool fax = false;
  bool mail = false;
};

// The tree's context menu for the node hit.
ContextItems TreeContextItems(const ViewerNode& node, Clipboard clipboard, PickKinds picks);

// The list's context menu: nullopt when no menu is shown. `on_row`: the
// click hit a row. `main_menu` (when given) receives the edit values the
// main menu and tool bar take as well, in the cases that set them.
std::optional<ContextItems> ListContextItems(const ViewerNode& node, int selected_rows, bool on_row,
                                             Clipboard clipboard, PickKinds picks,
                                             std::optional<EditValues>* main_menu);

}  // namespace mfd::bookview
