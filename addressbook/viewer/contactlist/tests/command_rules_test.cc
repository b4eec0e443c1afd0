// Command availability by node, selected rows, mode and clipboard: the node
// rules, the main menu for a list selection, Select All, and both context
// menus, each as a table of cases.

#include "addressbook/viewer/contactlist/command_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace mfd::bookview {
namespace command_rules_test {

// Runs the command rules over tables of nodes and compares the outcome as short strings. The nodes
// below are shared by the tests; the two Letters overloads turn the returned flags into letters,
// so a table row states its whole expected result in one word. NodeEditValues and TreeContextItems
// depend on the node, ListMenuState and ListContextItems also on the selected rows, and
// SelectAllEditValues on the values that were set before. Where a rule may decline to answer, a
// null pointer in the table stands for that.
const ViewerNode kRoot = ViewerNode::Fixed(kNodeRoot);
const ViewerNode kPrivateBook = ViewerNode::Fixed(kNodePrivateBook);
const ViewerNode kPrivateContacts = ViewerNode::Fixed(kNodePrivateContacts);
const ViewerNode kPrivateGroups = ViewerNode::Fixed(kNodePrivateGroups);
const ViewerNode kPrivateGroup = ViewerNode::Group(kNodePrivateGroups, 3);
const ViewerNode kDeviceBook = ViewerNode::Fixed(kNodeDeviceBook);
const ViewerNode kDeviceGroups = ViewerNode::Fixed(kNodeDeviceGroups);
const ViewerNode kDeviceGroup = ViewerNode::Group(kNodeDeviceGroups, 1);
const ViewerNode kImportGroup = ViewerNode::Group(kNodeImportGroups, 2);
const ViewerNode kImportContacts = ViewerNode::Fixed(kNodeImportContacts);
const ViewerNode kOneTouch = ViewerNode::Fixed(kNodeOneTouch);
const ViewerNode kSearchBook = ViewerNode::Fixed(kNodeSearchBook);
const ViewerNode kSearchContacts = ViewerNode::Fixed(kNodeSearchContacts);
const ViewerNode kMapiContacts = ViewerNode::Fixed(kNodeMapiContacts);

// Edit values written as six letters: N new contact, G new group, P
// properties, D delete, C copy, V paste; "-" greyed.
std::string Letters(const EditValues& v) {
  // Each command keeps its place, so the result has six characters and a greyed command still
  // shows where it belongs: \"--P-C-\" is Properties and Copy only.
  std::string s;
  s += v.new_contact ? 'N' : '-';
  s += v.new_group ? 'G' : '-';
  s += v.properties ? 'P' : '-';
  s += v.remove ? 'D' : '-';
  s += v.copy ? 'C' : '-';
  s += v.paste ? 'V' : '-';
  return s;
}

// Context items as letters: A add, N contact, G group, C copy, V paste,
// P properties, D delete, S select, F fax, M e-mail, L selection, X vCard.
std::string Letters(const ContextItems& i) {
  std::string s;
  // Items that are off leave no mark here, and letters come out in the order of this list.
  // Expected strings must follow it, with V before P and P before D. The list's element type is
  // deduced from the first entry, which is why that one alone spells out std::pair.
  for (auto [on, letter] : {std::pair{i.add, 'A'}, {i.new_contact, 'N'}, {i.new_group, 'G'}, {i.copy, 'C'},
                            {i.paste, 'V'}, {i.properties, 'P'}, {i.remove, 'D'}, {i.select, 'S'},
                            {i.select_fax, 'F'}, {i.select_mail, 'M'}, {i.selection, 'L'},
                            {i.export_vcard, 'X'}}) {
    if (on) s += letter;
  }
  return s;
}

// The first clipboard flag is a copied contact, the second a copied group. Paste follows the node:
// the contacts node and a single group take a contact, the groups folder takes a group. Device and
// search nodes never show paste here, whatever is on the clipboard.
TEST(NodeEditValues, ByNodeAndClipboard) {
  struct Row {
    ViewerNode node;
    Clipboard clipboard;
    const char* values;
  } rows[] = {
      {kPrivateBook, {}, "NG----"},
      {kPrivateBook, {false, true}, "NG---V"},
      {kPrivateContacts, {false, true}, "N-----"},  // a copied group is not pasted into contacts
      {kPrivateContacts, {true, false}, "N----V"},
      {kPrivateGroup, {true, false}, "N-PDCV"},
      {kPrivateGroups, {true, false}, "-G----"},
      {kPrivateGroups, {false, true}, "-G---V"},
      {kDeviceGroup, {true, true}, "--P-C-"},
      {kImportGroup, {}, "--P-C-"},
      {kDeviceBook, {true, true}, "------"},
      {kRoot, {true, true}, "------"},
      {kSearchContacts, {}, "------"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.node.kind) + "/" + std::to_string(row.node.groups_folder));
    EXPECT_EQ(Letters(NodeEditValues(row.node, row.clipboard)), row.values);
  }
}

// The row count drives the result: one row offers Properties, several rows do not, and vCard
// export appears only for a single contact row. With no row selected the node's own rules apply,
// but losing the focus then leaves the menu alone for private contacts, while the search contacts
// are still greyed.
TEST(ListMenuState, ByClassAndSelectedRows) {
  struct Row {
    ViewerNode node;
    int rows;
    bool focus;
    const char* values;  // nullptr: nothing changes
    bool vcard;
  } rows[] = {
      {kPrivateGroups, 2, true, "------", false},  // two groups: every edit command greyed
      {kPrivateGroups, 1, true, "N-PDCV", false},
      {kPrivateGroups, 0, true, "-G----", false},
      {kDeviceGroups, 2, true, "------", false},
      {kDeviceGroups, 1, true, "--P-C-", false},
      {kDeviceGroups, 0, true, "------", false},
      {kPrivateContacts, 2, false, "---DC-", false},
      {kPrivateGroup, 1, true, "--PDC-", true},
      {kPrivateBook, 0, true, "N----V", false},
      {kSearchContacts, 2, true, "---DC-", false},
      {kSearchBook, 1, false, "--PDC-", true},
      {kSearchContacts, 0, false, "------", false},  // the search class changes without the focus
      {kMapiContacts, 2, true, "----C-", false},
      {kOneTouch, 1, true, "--P-C-", true},
      {kImportContacts, 1, true, "--P-C-", false},  // the import book is never exported
      {kDeviceBook, 0, true, "------", false},
      {kPrivateContacts, 0, false, nullptr, false},
      {kRoot, 1, true, nullptr, false},
  };
  // A contact is on the clipboard for every row of the table. That is why the private book with
  // nothing selected shows V while the groups folder with nothing selected does not: a contact
  // cannot be pasted there.
  const Clipboard clipboard{true, false};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.node.kind) + " rows " + std::to_string(row.rows));
    const auto state = ListMenuState(row.node, row.rows, row.focus, clipboard);
    if (row.values == nullptr) {
      EXPECT_FALSE(state.has_value());
      // Skips the checks below, which would read an empty optional and build a string from a null
      // pointer.
      continue;
    }
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(Letters(state->edit), row.values);
    EXPECT_EQ(state->export_vcard, row.vcard);
  }
}

TEST(SelectAllEditValues, CopyAndDeleteByNode) {
  // Everything starts switched on, so each dash in the results is a command the call turned off.
  // Properties and Paste go off for all four nodes, while the two New commands stay as they were.
  const EditValues before{true, true, true, true, true, true};
  EXPECT_EQ(Letters(SelectAllEditValues(kPrivateGroups, before)), "NG----");  // groups: no copy, no delete
  EXPECT_EQ(Letters(SelectAllEditValues(kPrivateContacts, before)), "NG-DC-");
  EXPECT_EQ(Letters(SelectAllEditValues(kSearchBook, before)), "NG-DC-");
  EXPECT_EQ(Letters(SelectAllEditValues(kDeviceBook, before)), "NG--C-");
}

// In the pick flags the second adds F and the third M; S and L come with them. {true, true, false}
// on a private group gives SFL after the edit items. {true, false, false} on a device group gives
// plain CP: with neither fax nor e-mail to pick, Select is left out too.
TEST(TreeContextItems, ByNodeModeAndClipboard) {
  struct Row {
    ViewerNode node;
    Clipboard clipboard;
    PickKinds picks;
    const char* items;
  } rows[] = {
      {kRoot, {true, true}, {true, true, true}, ""},
      {kDeviceBook, {true, true}, {true, true, true}, ""},
      {kPrivateBook, {}, {}, "ANG"},
      {kPrivateBook, {false, true}, {}, "ANGV"},
      {kPrivateGroups, {true, false}, {}, "AG"},
      {kPrivateContacts, {true, false}, {}, "ANV"},
      {kPrivateGroup, {true, false}, {}, "ANCVPD"},
      {kPrivateGroup, {}, {true, true, false}, "ANCPDSFL"},
      {kOneTouch, {true, true}, {true, true, true}, ""},
      {kDeviceGroup, {true, true}, {}, "CP"},  // browse mode: Copy and Properties only
      {kImportGroup, {}, {true, false, true}, "CPSML"},
      {kDeviceGroup, {}, {true, false, false}, "CP"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.node.kind) + "/" + std::to_string(row.node.groups_folder));
    EXPECT_EQ(Letters(TreeContextItems(row.node, row.clipboard, row.picks)), row.items);
  }
}

// The context menu and the main menu are separate results. A right click on empty space in the
// search contacts opens no menu yet greys the main menu, and three device groups in picker mode
// open a menu but leave the main menu alone. An empty string in `items` means a menu object with
// nothing switched on, which differs from null, where no menu is returned.
TEST(ListContextItems, ByClassRowsAndMode) {
  const PickKinds browse{};
  const PickKinds no_fax{true, false, true};
  const PickKinds both{true, true, true};
  struct Row {
    ViewerNode node;
    int rows;
    bool on_row;
    Clipboard clipboard;
    PickKinds picks;
    const char* items;      // nullptr: no menu
    const char* main_menu;  // nullptr: the main menu is left alone
  } rows[] = {
      {kPrivateGroups, 0, false, {false, true}, both, "AGV", "-G---V"},
      {kDeviceGroups, 0, false, {true, true}, both, "", "------"},
      {kPrivateGroups, 0, true, {}, both, nullptr, nullptr},
      {kPrivateGroups, 1, true, {true, false}, browse, "ANCVPD", "N-PDCV"},
      {kPrivateGroups, 1, true, {}, no_fax, "ANCPDSML", "N-PDC-"},
      {kDeviceGroups, 1, true, {}, browse, "CP", "--P-C-"},
      {kDeviceGroups, 3, true, {}, browse, "", nullptr},
      {kDeviceGroups, 3, true, {}, both, "SFML", nullptr},
      {kPrivateContacts, 0, false, {true, false}, both, "ANV", "N----V"},  // empty space after copying
      {kPrivateContacts, 0, true, {}, both, nullptr, nullptr},
      {kSearchContacts, 0, false, {true, true}, both, nullptr, "------"},
      {kDeviceBook, 0, false, {}, both, nullptr, "------"},
      {kPrivateContacts, 1, true, {}, no_fax, "CPDSMLX", "--PDC-"},  // fax disabled: no Fax Number
      {kPrivateBook, 1, true, {}, both, "CPDSFMLX", "--PDC-"},      // picks on the book's own node too
      {kSearchContacts, 1, true, {}, both, "CPDSFMLX", "--PDC-"},
      {kSearchBook, 1, true, {}, both, "CPDSFMLX", "--PDC-"},
      {kDeviceBook, 1, true, {}, browse, "CPX", "--P-C-"},           // a device contact: no Delete
      {kOneTouch, 1, true, {}, both, "CPSFMLX", "--P-C-"},
      {kImportContacts, 1, true, {}, both, "CPSFML", "--P-C-"},      // never exported
      {kPrivateGroup, 2, true, {}, both, "CDSFML", nullptr},
      {kPrivateBook, 2, true, {}, both, "CDSFML", nullptr},
      {kMapiContacts, 2, true, {}, both, "CSFML", nullptr},
      {kRoot, 1, true, {}, both, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.node.kind) + " rows " + std::to_string(row.rows) +
                 (row.on_row ? " on a row" : " on empty space"));
    // Starts with a value, so finding it empty afterwards proves that the call cleared it.
    std::optional<EditValues> main_menu = EditValues{};
    const auto items = ListContextItems(row.node, row.rows, row.on_row, row.clipboard, row.picks, &main_menu);
    if (row.items == nullptr) {
      EXPECT_FALSE(items.has_value());
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the optional.
      ASSERT_TRUE(items.has_value());
      EXPECT_EQ(Letters(*items), row.items);
    }
    if (row.main_menu == nullptr) {
      EXPECT_FALSE(main_menu.has_value());
    } else {
      ASSERT_TRUE(main_menu.has_value());
      EXPECT_EQ(Letters(*main_menu), row.main_menu);
    }
  }
}

}  // namespace command_rules_test
}  // namespace mfd::bookview
