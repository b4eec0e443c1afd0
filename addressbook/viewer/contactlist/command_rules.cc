// Command availability rules.

#include "addressbook/viewer/contactlist/command_rules.h"

namespace mfd::bookview {
namespace {

// A group node's own kind is 0, so the folder it hangs under tells which book it belongs to.
bool IsPrivateGroup(const ViewerNode& node) {
  return node.is_group() && node.groups_folder == kNodePrivateGroups;
}

// The picks of a context menu: by the destination kinds in picker mode,
// none in browse mode.
void AddPicks(PickKinds picks, ContextItems* items) {
  if (!picks.picker) return;
  items->select = picks.fax || picks.mail;
  items->select_fax = picks.fax;
  items->select_mail = picks.mail;
  items->selection = picks.fax || picks.mail;
}

// The arguments follow the field order of EditValues. All are bool, so reordering either side
// would still compile and switch the wrong commands.
EditValues Edit(bool new_contact, bool new_group, bool properties, bool remove, bool copy, bool paste) {
  return EditValues{new_contact, new_group, properties, remove, copy, paste};
}

// Reduces a context menu to the six edit commands, so that the main menu can show the same state
// as the menu just built.
EditValues EditOf(const ContextItems& items) {
  return Edit(items.new_contact, items.new_group, items.properties, items.remove, items.copy, items.paste);
}

}  // namespace

bool ViewerNode::in_import_book() const {
  return kind == kNodeImportBook || kind == kNodeImportGroups || kind == kNodeImportContacts ||
         (is_group() && groups_folder == kNodeImportGroups);
}

// Merges nodes that share list rules. Groups of the device and import books end in kOther along
// with those books' own nodes; only a private group joins kPrivate.
NodeClass ClassOf(const ViewerNode& node) {
  if (node.kind == kNodeRoot) return NodeClass::kRoot;
  if (node.kind == kNodePrivateBook || node.kind == kNodePrivateContacts || IsPrivateGroup(node)) {
    return NodeClass::kPrivate;
  }
  if (node.kind == kNodePrivateGroups) return NodeClass::kPrivateGroupsFolder;
  if (node.kind == kNodeDeviceGroups || node.kind == kNodeImportGroups) return NodeClass::kOtherGroupsFolder;
  if (node.kind == kNodeSearchBook || node.kind == kNodeSearchContacts) return NodeClass::kSearch;
  return NodeClass::kOther;
}

// Tests the kinds rather than the NodeClass, because nodes of one class differ here: the private
// book and its contacts folder are both kPrivate, yet only the book offers a new group.
EditValues NodeEditValues(const ViewerNode& node, Clipboard clipboard) {
  if (node.kind == kNodePrivateBook) return Edit(true, true, false, false, false, clipboard.contacts || clipboard.group);
  if (node.kind == kNodePrivateContacts) return Edit(true, false, false, false, false, clipboard.contacts);
  if (IsPrivateGroup(node)) return Edit(true, false, true, true, true, clipboard.contacts);
  if (node.kind == kNodePrivateGroups) return Edit(false, true, false, false, false, clipboard.group);
  if (node.is_group()) return Edit(false, false, true, false, true, false);  // device and import groups
  return EditValues{};
}

std::optional<MenuState> ListMenuState(const ViewerNode& node, int selected_rows, bool list_has_focus,
                                       Clipboard clipboard) {
  const NodeClass node_class = ClassOf(node);
  if (node_class == NodeClass::kRoot) return std::nullopt;
  // The search class is let through: with no row selected its case below sets nothing, so the
  // default state greys every edit command.
  if (selected_rows == 0 && !list_has_focus && node_class != NodeClass::kSearch) return std::nullopt;
  const bool many = selected_rows >= 2, one = selected_rows == 1;
  MenuState state;
  switch (node_class) {
    case NodeClass::kPrivateGroupsFolder:
      // The selected row is itself a group, so these are the values NodeEditValues gives a private
      // group's node. With two or more rows neither line applies and everything stays greyed.
      if (one) state.edit = Edit(true, false, true, true, true, clipboard.contacts);
      if (selected_rows == 0) state.edit = Edit(false, true, false, false, false, clipboard.group);
      break;
    case NodeClass::kOtherGroupsFolder:
      if (one) state.edit = Edit(false, false, true, false, true, false);
      break;
    case NodeClass::kPrivate:
    case NodeClass::kSearch:
      if (many) state.edit = Edit(false, false, false, true, true, false);
      // Properties needs exactly one contact, while copy and delete also work on several.
      if (one) state.edit = Edit(false, false, true, true, true, false);
      if (selected_rows == 0 && node_class == NodeClass::kPrivate) {
        state.edit = Edit(true, false, false, false, false, clipboard.contacts);
      }
      state.export_vcard = one;
      break;
    default:  // other
      // Contacts of the other books can be copied but not deleted.
      if (many) state.edit = Edit(false, false, false, false, true, false);
      if (one) state.edit = Edit(false, false, true, false, true, false);
      state.export_vcard = one;
      break;
  }
  // The import book's contacts are never exported.
  if (node.in_import_book()) state.export_vcard = false;
  return state;
}

EditValues SelectAllEditValues(const ViewerNode& node, EditValues before) {
  // New contact and new group keep their earlier values; the other four commands are set anew
  // below.
  EditValues after = before;
  after.copy = !node.is_groups_folder();
  after.properties = false;
  after.paste = false;
  const NodeClass node_class = ClassOf(node);
  // The private groups folder has a class of its own, so selecting all groups leaves delete
  // greyed.
  after.remove = node_class == NodeClass::kPrivate || node_class == NodeClass::kSearch;
  return after;
}

// The edit items here agree with NodeEditValues for the same node, so a rule changed in one place
// has to change in the other. `add` is set whenever a new contact or a new group is offered, since
// it opens the popup holding them. Any node not named gets a menu with every item false.
ContextItems TreeContextItems(const ViewerNode& node, Clipboard clipboard, PickKinds picks) {
  ContextItems items;
  if (node.kind == kNodePrivateBook) {
    items.add = items.new_contact = items.new_group = true;
    items.paste = clipboard.contacts || clipboard.group;
  } else if (node.kind == kNodePrivateGroups) {
    items.add = items.new_group = true;
    items.paste = clipboard.group;
  } else if (node.kind == kNodePrivateContacts) {
    items.add = items.new_contact = true;
    items.paste = clipboard.contacts;
  } else if (IsPrivateGroup(node)) {
    items.add = items.new_contact = items.copy = items.properties = items.remove = true;
    items.paste = clipboard.contacts;
    AddPicks(picks, &items);
  } else if (node.is_group()) {
    items.copy = items.properties = true;
    AddPicks(picks, &items);
  }
  return items;
}

std::optional<ContextItems> ListContextItems(const ViewerNode& node, int selected_rows, bool on_row,
                                             Clipboard clipboard, PickKinds picks,
                                             std::optional<EditValues>* main_menu) {
  // Cleared first, so that an empty value on return means the main menu keeps its present state.
  if (main_menu != nullptr) main_menu->reset();
  const NodeClass node_class = ClassOf(node);
  if (node_class == NodeClass::kRoot) return std::nullopt;
  ContextItems items;
  const bool folder = node_class == NodeClass::kPrivateGroupsFolder || node_class == NodeClass::kOtherGroupsFolder;
  if (selected_rows == 0) {
    if (on_row) return std::nullopt;
    if (node_class == NodeClass::kPrivateGroupsFolder) {
      items.add = items.new_group = true;
      items.paste = clipboard.group;
    } else if (node_class == NodeClass::kPrivate) {
      items.add = items.new_contact = true;
      items.paste = clipboard.contacts;
    } else if (!folder) {
      // Search and other books: no menu, every edit command greyed.
      if (main_menu != nullptr) *main_menu = EditValues{};
      return std::nullopt;
    }
    // The device and import groups folders arrive here with nothing set: their menu is still
    // returned, with every item disabled.
    if (main_menu != nullptr) *main_menu = EditOf(items);
    return items;
  }
  const bool one = selected_rows == 1;
  if (folder) {
    if (one && node_class == NodeClass::kPrivateGroupsFolder) {
      items.add = items.new_contact = items.copy = items.properties = items.remove = true;
      items.paste = clipboard.contacts;
    } else if (one) {
      items.copy = items.properties = true;
    }
    // With several groups selected, the picks are the only items that can be enabled.
    AddPicks(picks, &items);
  } else {
    items.copy = true;
    items.remove = node_class == NodeClass::kPrivate || node_class == NodeClass::kSearch;
    items.properties = one;
    items.export_vcard = one && !node.in_import_book();
    // A book's own node lists its contacts as its folder does: the same picks.
    AddPicks(picks, &items);
  }
  // With two or more rows `main_menu` stays empty, even though a menu is returned.
  if (one && main_menu != nullptr) *main_menu = EditOf(items);
  return items;
}

}  // namespace mfd::bookview
