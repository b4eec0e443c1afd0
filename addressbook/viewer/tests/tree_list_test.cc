// The viewer's tree and list as a user meets them, over books the tests
// build: the fixed and group nodes, what each node shows and enables, the
// context menus by node, rows and mode, sorting and its stored order.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/gdi.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"
#include "tests/support/assert_ok.h"
#include "tests/support/scoped_env.h"

namespace bookview_test {
namespace {

// Commands of the main menu.
constexpr UINT kNewContact = 32771, kNewGroup = 32772, kProperties = 32773, kDelete = 32774;
constexpr UINT kPaste = 32778, kCopy = 32780, kSelectAll = 32781, kExit = 32783;
constexpr UINT kSortName = 32789, kSortFax = 32790, kSortMail = 32791;
constexpr UINT kSortAscending = 32792, kSortDescending = 32793;
constexpr char kSortOrderKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\SortOrder";

std::vector<std::string> Path(std::initializer_list<UINT> texts) {
  std::vector<std::string> path{Text(58)};
  for (UINT id : texts) path.push_back(Text(id));
  return path;
}

// Edit commands as six letters: N new contact, G new group, P properties,
// D delete, C copy, V paste; "-" greyed.
std::string EditLetters(HWND window) {
  std::string s;
  for (auto [command, letter] : {std::pair{kNewContact, 'N'}, {kNewGroup, 'G'}, {kProperties, 'P'},
                                 {kDelete, 'D'}, {kCopy, 'C'}, {kPaste, 'V'}}) {
    s += MenuEnabled(window, command) ? letter : '-';
  }
  return s;
}

// Items of the open context menu that are enabled, by their command (or
// "Add" / "Select" for the popups), in menu order; dismisses the menu.
std::vector<std::string> EnabledContextItems() {
  std::vector<std::string> enabled;
  auto menu = automation::ReadContextMenu();
  EXPECT_TRUE(menu.ok());
  if (!menu.ok()) return enabled;
  for (const auto& entry : *menu) {
    if (!entry.enabled || entry.separator) continue;
    if (entry.popup) {
      enabled.push_back(entry.text);
      continue;
    }
    enabled.push_back(std::to_string(entry.command));
  }
  EXPECT_TRUE(automation::ChooseContextMenuItem(0).ok());
  return enabled;
}

class TreeListTest : public testing::Test {
 protected:
  // The private book: Anna (fax), Bert (e-mail), Carl (both) and Dora
  // (neither); group 3 "Sales" holds Anna and Carl. The device book's copy:
  // one contact in group 1 "Team". The import book: group 2 "Imported".
  void BuildBooks() {
    Books books;
    books.StoreGroup(BookFile(149), 3, "Sales");
    books.Store(BookFile(148), Contact("Anna", "Berg", "0301", ""), 3);
    books.Store(BookFile(148), Contact("Bert", "Cole", "", "bert@example.org"));
    books.Store(BookFile(148), Contact("Carl", "Dahl", "0303", "carl@example.org"), 3);
    books.Store(BookFile(148), Contact("Dora", "Eck", "", ""));
    books.StoreGroup(BookFile(151), 1, "Team");
    ContactEntry jo = Contact("Jo", "Fox", "0311", "jo@example.org");
    jo.group_membership_kinds[0] = 2;
    books.Store(BookFile(150), jo, 1);
    books.StoreGroup(BookFile(158), 2, "Imported");
    books.Store(BookFile(157), Contact("Ida", "Gram", "0321", ""), 2);
  }

  HWND Open(bool picker) {
    run_ = std::make_unique<ViewerRun>([this, picker] {
      return picker ? viewer_.open_new("Fax", 400, "FaxData", 1, 1) : viewer_.open("", 0xFFFFFFFFu, "");
    });
    window_ = run_->WaitForWindow();
    return window_;
  }

  void TearDown() override {
    if (run_ != nullptr && window_ != nullptr && IsWindow(window_)) {
      EXPECT_TRUE(automation::ClickMenuItem(window_, kExit).ok());
    }
    if (run_ != nullptr) {
      EXPECT_EQ(run_->Result(), 1);
    }
  }

  Viewer viewer_;
  std::unique_ptr<ViewerRun> run_;
  HWND window_ = nullptr;
};

TEST_F(TreeListTest, FirstStartWithoutBooksShowsTheFixedNodes) {
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  const std::vector<std::string> expected = {
      "0 " + Text(58),     "1 " + Text(59) + " *", "2 " + Text(417), "2 " + Text(65),
      "1 " + Text(60),     "2 " + Text(417),        "2 " + Text(64), "1 " + Text(61),
      "2 " + Text(65),     "1 " + Text(62),        "2 " + Text(65), "1 " + Text(63),
      "2 " + Text(65),     "1 " + Text(66),        "2 " + Text(417), "2 " + Text(65),
  };
  EXPECT_EQ(TreeLines(window), expected);
  EXPECT_TRUE(ListNames(window).empty());
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 0/2000");
  EXPECT_FALSE(MenuEnabled(window, kSelectAll));
  EXPECT_EQ(EditLetters(window), "NG----");
  // The root clears the list and counts nothing.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58)}));
  EXPECT_EQ(StatusPane(window, 1), "0/0");
  EXPECT_EQ(EditLetters(window), "------");
}

TEST_F(TreeListTest, GroupNodesOfThePrivateDeviceAndImportBooks) {
  BuildBooks();
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  auto tree = automation::GetTree(window, kIdTree);
  ASSERT_OK(tree);
  std::vector<std::string> groups;
  for (const auto& node : *tree) {
    if (node.depth == 3) groups.push_back(node.text);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"Sales", "Team", "Imported"}));
  // The private book is selected and lists its contacts with their
  // pictures: fax only 0, e-mail only 1, both 4, neither 0.
  const auto rows = ReadListRows(window);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].columns, (std::vector<std::string>{"Anna Berg", "0301", ""}));
  std::vector<int> pictures;
  for (const auto& row : rows) pictures.push_back(row.picture);
  EXPECT_EQ(pictures, (std::vector<int>{0, 1, 4, 0}));
  EXPECT_EQ(StatusPane(window, 1), Text(367) + " 4/2000");
  EXPECT_TRUE(MenuEnabled(window, kSelectAll));
}

TEST_F(TreeListTest, EachNodeSetsColumnsButtonsCommandsAndRows) {
  BuildBooks();
  HWND window = Open(true);
  ASSERT_NE(window, nullptr);
  struct Row {
    std::vector<std::string> path;
    int columns;
    SelectButtons buttons;
    const char* edit;
    std::vector<std::string> names;
    std::string count;
    bool export_enabled;
  } rows[] = {
      // A book's own node offers the picks its contacts folder offers.
      {Path({59}), 3, {true, true, true}, "NG----", {"Anna Berg", "Bert Cole", "Carl Dahl", "Dora Eck"},
       Text(367) + " 4/2000", true},
      {Path({59, 65}), 3, {true, true, true}, "N-----", {"Anna Berg", "Bert Cole", "Carl Dahl", "Dora Eck"},
       Text(367) + " 4/2000", true},
      {Path({59, 417}), 1, {true, true, true}, "-G----", {"Sales"}, Text(368) + " 1/200", true},
      {{Text(58), Text(59), Text(417), "Sales"}, 3, {true, true, true}, "N-PDC-", {"Anna Berg", "Carl Dahl"},
       Text(369) + " 2/400", true},
      {Path({60}), 3, {true, true, true}, "------", {"Jo Fox"}, Text(367) + " 1/2000", true},
      {{Text(58), Text(60), Text(417), "Team"}, 3, {true, true, true}, "--P-C-", {"Jo Fox"},
       Text(369) + " 1/400", true},
      {Path({63}), 3, {true, true, true}, "------", {}, Text(367) + " 0/2000", true},
      {Path({66}), 3, {true, true, true}, "------", {"Ida Gram"}, Text(367) + " 1/2000", false},
      {Path({66, 417}), 1, {true, true, true}, "------", {"Imported"}, Text(368) + " 1/200", false},
      {{Text(58), Text(66), Text(417), "Imported"}, 3, {true, true, true}, "--P-C-", {"Ida Gram"},
       Text(369) + " 1/400", false},
      {{Text(58)}, 3, {false, false, false}, "------", {}, "0/0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.back());
    ASSERT_OK(automation::SelectTreeItem(window, kIdTree, row.path));
    auto headers = automation::GetColumnHeaders(window, kIdList);
    ASSERT_OK(headers);
    EXPECT_EQ(static_cast<int>(headers->size()), row.columns);
    EXPECT_EQ(ReadSelectButtons(window), row.buttons);
    EXPECT_EQ(EditLetters(window), row.edit);
    EXPECT_EQ(ListNames(window), row.names);
    EXPECT_EQ(StatusPane(window, 1), row.count);
    EXPECT_EQ(MenuEnabled(window, kSortFax), row.columns > 1);
    // File > Export (position 9 of the File menu): not for the root or the import book.
    bool export_enabled = false;
    ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
      CMenu* file = dialog.GetMenu()->GetSubMenu(0);
      export_enabled = (file->GetMenuState(9, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0;
    }));
    EXPECT_EQ(export_enabled, row.export_enabled);
    EXPECT_EQ(MenuEnabled(window, kSelectAll), !row.names.empty());
  }
}

// The width of `text` in the font of `list`.
int TextWidth(CListCtrl& list, const std::string& text) {
  HDC dc = GetDC(list.m_hWnd);
  HGDIOBJ old = SelectObject(dc, mfd::ui::GetWindowFont(list.m_hWnd));
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(list.m_hWnd, dc);
  return extent.cx;
}

// The report view's columns are as wide as their widest text (long fax
// numbers and e-mail addresses shown whole) while the pane has room, and
// together no wider than the pane.
TEST_F(TreeListTest, ColumnsTakeTheWidthTheirTextsNeedWithinThePane) {
  Books books;
  books.Store(BookFile(148), Contact("Bo", "Li", "1", ""));
  books.Store(BookFile(148), Contact("Max", "Ohm", "+49 (0) 30 1234 5678-90", "max.ohm@mail-host.example.com"));
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({59})));
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& top) {
    auto* list = dynamic_cast<CListCtrl*>(top.GetDlgItem(kIdList));
    ASSERT_NE(list, nullptr);
    RECT client{};
    list->GetClientRect(&client);
    int total = 0;
    for (int column = 0; column < list->GetColumnCount(); ++column) {
      const int width = list->GetColumnWidth(column);
      total += width;
      for (int row = 0; row < list->GetItemCount(); ++row) {
        const std::string text = list->GetItemText(row, column);
        EXPECT_GT(width, TextWidth(*list, text)) << "column " << column << " cuts " << text;
      }
    }
    EXPECT_LE(total, client.right - client.left);
  }));
}

TEST_F(TreeListTest, ADeviceGroupMemberShowsItsMembershipKind) {
  BuildBooks();
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58), Text(60), Text(417), "Team"}));
  const auto rows = ReadListRows(window);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].picture, 1);  // an e-mail member, though Jo has a fax number too
  // The groups list shows each group's member kinds.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({59, 417})));
  const auto groups = ReadListRows(window);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].picture, 4);  // Anna offers fax, Carl both
  // Double-clicking the group row opens the group's node.
  ASSERT_OK(automation::DoubleClickItem(window, kIdList, 0));
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Anna Berg", "Carl Dahl"}));
}

TEST_F(TreeListTest, TreeContextMenuByNodeAndMode) {
  BuildBooks();
  struct Row {
    bool picker;
    std::vector<std::string> path;
    std::vector<std::string> enabled;
  } rows[] = {
      {false, Path({59}), {Text(126), "32771", "32772"}},
      {false, Path({59, 417}), {Text(126), "32772"}},
      {false, Path({59, 65}), {Text(126), "32771"}},
      {false, {Text(58), Text(59), Text(417), "Sales"}, {Text(126), "32771", "32780", "32773", "32774"}},
      {true, {Text(58), Text(59), Text(417), "Sales"},
       {Text(126), "32771", "32780", "32773", "32774", Text(293), "32807", "32808", "32809"}},
      {false, {Text(58), Text(60), Text(417), "Team"}, {"32780", "32773"}},  // Copy and Properties only
      {false, Path({60}), {}},
      {false, Path({60, 64}), {}},
  };
  for (bool picker : {false, true}) {
    HWND window = Open(picker);
    ASSERT_NE(window, nullptr);
    for (const Row& row : rows) {
      if (row.picker != picker) continue;
      SCOPED_TRACE(row.path.back());
      // A person opens the parents first.
      for (std::size_t depth = 1; depth < row.path.size(); ++depth) {
        const std::vector<std::string> parent(row.path.begin(), row.path.begin() + static_cast<long>(depth));
        ASSERT_OK(automation::ExpandTreeItem(window, kIdTree, parent, true));
      }
      ASSERT_OK(automation::RightClickTreeItem(window, kIdTree, row.path));
      EXPECT_EQ(EnabledContextItems(), row.enabled);
      // The right-clicked node is selected.
      auto tree = automation::GetTree(window, kIdTree);
      ASSERT_OK(tree);
      for (const auto& node : *tree) {
        if (node.selected) {
          EXPECT_EQ(node.text, row.path.back());
        }
      }
    }
    // Empty space: no menu, the selection stays.
    const auto before = TreeLines(window);
    LONG bottom = 0;
    ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
      RECT client{};
      dialog.GetDlgItem(kIdTree)->GetClientRect(&client);
      bottom = client.bottom - 2;
    }));
    ASSERT_OK(automation::RightClickAt(window, kIdTree, POINT{40, bottom}));
    EXPECT_FALSE(automation::ReadContextMenu(std::chrono::milliseconds(300)).ok());
    EXPECT_EQ(TreeLines(window), before);
    ASSERT_OK(automation::ClickMenuItem(window, kExit));
    EXPECT_EQ(run_->Result(), 1);
    run_.reset();
  }
}

TEST_F(TreeListTest, ListContextMenuAndMenuStateBySelectedRows) {
  BuildBooks();
  HWND window = Open(true);
  ASSERT_NE(window, nullptr);
  // One private contact: Copy, Properties, Delete, the picks, vCard export.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({59, 65})));
  ASSERT_OK(automation::RightClickItem(window, kIdList, 0));
  EXPECT_EQ(EnabledContextItems(),
            (std::vector<std::string>{"32780", "32773", "32774", Text(293), "32807", "32808", "32809", "32838"}));
  EXPECT_EQ(EditLetters(window), "--PDC-");
  // Empty space after nothing was copied: Add and Contact.
  ASSERT_OK(automation::RightClickItem(window, kIdList, -1));
  EXPECT_EQ(EnabledContextItems(), (std::vector<std::string>{Text(126), "32771"}));
  EXPECT_EQ(EditLetters(window), "N-----");
  // Select All: every row, Copy and Delete on, Properties and Paste off.
  ASSERT_OK(automation::ClickMenuItem(window, kSelectAll));
  auto selected = automation::OnWindowThread(window, [&](CWnd& dialog) {
    EXPECT_EQ(dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kIdList))->GetSelectedCount(), 4u);
  });
  ASSERT_OK(selected);
  EXPECT_EQ(EditLetters(window), "N--DC-");
  // Two groups selected in the private groups folder: every edit command greyed.
  Books().StoreGroup(BookFile(149), 4, "Board");
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, {Text(58)}));
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({59, 417})));
  ASSERT_OK(automation::ClickMenuItem(window, kSelectAll));
  ASSERT_OK(automation::Select(window, kIdList, 0));
  ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
    auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kIdList));
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  }));
  EXPECT_EQ(EditLetters(window), "------");
  // The search book has no contacts: no menu on its empty space.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({63, 65})));
  ASSERT_OK(automation::RightClickItem(window, kIdList, -1));
  EXPECT_FALSE(automation::ReadContextMenu(std::chrono::milliseconds(300)).ok());
  EXPECT_EQ(EditLetters(window), "------");
}

TEST_F(TreeListTest, SortingByEachFieldAndTheOrderStoredAtExit) {
  BuildBooks();
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  ASSERT_OK(automation::ClickMenuItem(window, kSortDescending));
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Dora Eck", "Carl Dahl", "Bert Cole", "Anna Berg"}));
  ASSERT_OK(automation::ClickMenuItem(window, kSortMail));
  EXPECT_EQ(ListNames(window), (std::vector<std::string>{"Carl Dahl", "Bert Cole", "Dora Eck", "Anna Berg"}));
  ASSERT_OK(automation::ClickMenuItem(window, kSortFax));
  EXPECT_EQ(ListNames(window).front(), "Carl Dahl");
  auto checked = automation::GetMenuItem(window, kSortFax);
  ASSERT_OK(checked);
  EXPECT_TRUE(checked->checked);
  auto name = automation::GetMenuItem(window, kSortName);
  ASSERT_OK(name);
  EXPECT_FALSE(name->checked);
  // A groups list sorts by name only: the fax key is greyed there.
  ASSERT_OK(automation::SelectTreeItem(window, kIdTree, Path({59, 417})));
  EXPECT_FALSE(MenuEnabled(window, kSortFax));
  ASSERT_OK(automation::ClickMenuItem(window, kExit));
  EXPECT_EQ(run_->Result(), 1);
  run_.reset();
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kSortOrderKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key.GetDword("SortingField"), 1u);
  EXPECT_EQ(key.GetDword("SortingOrder"), 0u);
  // The next start takes them.
  window = Open(false);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ListNames(window).front(), "Carl Dahl");
  auto descending = automation::GetMenuItem(window, kSortDescending);
  ASSERT_OK(descending);
  EXPECT_TRUE(descending->checked);
  auto ascending = automation::GetMenuItem(window, kSortAscending);
  ASSERT_OK(ascending);
  EXPECT_FALSE(ascending->checked);
}

TEST_F(TreeListTest, ViewModesAreOneRadioGroupAndKeepTheNode) {
  BuildBooks();
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  struct Mode {
    UINT command;
    DWORD style;
  } const modes[] = {{32785, LVS_ICON}, {32786, LVS_SMALLICON}, {32787, LVS_LIST}, {32788, LVS_REPORT}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.command);
    ASSERT_OK(automation::ClickMenuItem(window, mode.command));
    for (const Mode& other : modes) {
      auto item = automation::GetMenuItem(window, other.command);
      ASSERT_OK(item);
      EXPECT_EQ(item->checked, other.command == mode.command);
    }
    ASSERT_OK(automation::OnWindowThread(window, [&](CWnd& dialog) {
      EXPECT_EQ(dialog.GetDlgItem(kIdList)->GetStyle() & LVS_TYPEMASK, mode.style);
    }));
    EXPECT_EQ(ListNames(window).size(), 4u);  // the private book stays shown
  }
}

TEST_F(TreeListTest, JapaneseNamesUnderCodePage932) {
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");
  Books books;
  ContactEntry yamada = Contact("\x91\xbe\x98\x59", "\x8e\x52\x93\x63", "0301", "");  // Taro Yamada
  std::memcpy(yamada.furigana, "\x83\x84\x83\x7d\x83\x5f", 7);                       // YAMADA in katakana
  books.Store(BookFile(148), yamada);
  ContactEntry anna = Contact("Anna", "Berg", "", "anna@example.org");
  std::memcpy(anna.furigana, "\x83\x41", 3);
  books.Store(BookFile(148), anna);
  HWND window = Open(false);
  ASSERT_NE(window, nullptr);
  // Last name first; the furigana column shows the reading.
  const auto rows = ReadListRows(window);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].columns, (std::vector<std::string>{"\xe5\xb1\xb1\xe7\x94\xb0 \xe5\xa4\xaa\xe9\x83\x8e",
                                                       "0301", "", "\xe3\x83\xa4\xe3\x83\x9e\xe3\x83\x80"}));
  EXPECT_EQ(rows[0].columns.at(0), "Berg Anna");
  // Sorting by furigana, descending, is stored and taken at the next start.
  ASSERT_OK(automation::ClickMenuItem(window, 32830));
  ASSERT_OK(automation::ClickMenuItem(window, kSortDescending));
  EXPECT_EQ(ListNames(window).back(), "Berg Anna");
  ASSERT_OK(automation::ClickMenuItem(window, kExit));
  EXPECT_EQ(run_->Result(), 1);
  run_.reset();
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kSortOrderKey);
  EXPECT_EQ(key.GetDword("SortingField"), 3u);
  window = Open(false);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ListNames(window).back(), "Berg Anna");
}

}  // namespace
}  // namespace bookview_test
