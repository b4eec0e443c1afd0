/*
 * Builds contact records for the test books and reads a running viewer's controls back as plain
 * strings and numbers. Rows are collected on the window's own thread; the name list is column 0 of
 * those rows, and picking a contact searches that list for the row to click. The readers record a
 * failed call as a non-fatal test failure and return an empty or placeholder value, while picking
 * hands its failure to the caller.
 */
#include "addressbook/viewer/tests/viewer_books.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "addressbook/viewer/tests/viewer_fixture.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/win32/folders.h"
#include "platform/win32/text.h"

namespace bookview_test {

std::string BookFile(UINT text_id) { return mfd::win32::ToAnsi(Text(text_id)); }

ContactEntry Contact(const std::string& first, const std::string& last, const std::string& fax,
                     const std::string& mail) {
  // Fields not set below stay zero. A text that doesn't fit fails the test inside Put, which
  // leaves that field empty; the record is still returned.
  ContactEntry entry{};
  Put(entry.first_name, first);
  Put(entry.last_name, last);
  Put(entry.fax_number, fax);
  Put(entry.email_address, mail);
  return entry;
}

std::vector<ListRow> ReadListRows(HWND window) {
  std::vector<ListRow> rows;
  // Generous: the window's thread may be asking a device that is slow or
  // silent, seconds on a busy machine.
  auto read = automation::OnWindowThread(window, [&](CWnd& dialog) {
    auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kIdList));
    // Leaves only the lambda, so a missing list reads as no rows.
    if (list == nullptr) return;
    // At least one column is read, so ListNames can take column 0 of any row.
    const int columns = std::max(1, list->GetColumnCount());
    for (int i = 0; i < list->GetItemCount(); ++i) {
      ListRow row;
      for (int column = 0; column < columns; ++column) row.columns.push_back(list->GetItemText(i, column));
      LVITEM item;
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      list->GetItem(&item);
      row.picture = item.iImage;
      rows.push_back(row);
    }
  }, std::chrono::seconds(60));
  EXPECT_TRUE(read.ok());
  return rows;
}

std::vector<std::string> ListNames(HWND window) {
  std::vector<std::string> names;
  for (const ListRow& row : ReadListRows(window)) names.push_back(row.columns.at(0));
  return names;
}

testing::AssertionResult Pick(HWND window, const std::string& name, UINT command, const std::string& group) {
  const std::vector<std::string> folder = group.empty()
                                              ? std::vector<std::string>{Text(58), Text(59), Text(65)}
                                              : std::vector<std::string>{Text(58), Text(59), Text(417), group};
  auto selected = automation::SelectTreeItem(window, kIdTree, folder, kViewerAnswers);
  if (!selected.ok()) return testing::AssertionFailure() << selected.error().message;
  const std::vector<std::string> names = ListNames(window);
  // The match is exact and the first one wins. Its offset is the list index: among Anna Berg, Bert
  // Cole, Carl Dahl, the name Carl Dahl gives row 2.
  const auto row = std::find(names.begin(), names.end(), name);
  if (row == names.end()) {
    auto failure = testing::AssertionFailure() << "no row " << name << " among:";
    for (const std::string& shown : names) failure << " \"" << shown << '"';
    return failure;
  }
  // The button is clicked only once the row is selected; `clicked` keeps the error of whichever
  // step failed.
  auto clicked = automation::Select(window, kIdList, static_cast<int>(row - names.begin()), kViewerAnswers);
  if (clicked.ok()) clicked = automation::ClickToolButton(window, kIdToolBar, command, kViewerAnswers);
  if (!clicked.ok()) return testing::AssertionFailure() << clicked.error().message;
  return testing::AssertionSuccess();
}

std::string StatusPane(HWND window, int pane) {
  auto panes = automation::GetItems(window, kIdStatusBar);
  EXPECT_TRUE(panes.ok());
  // Panes count from 0, so with two panes, asking for pane 2 gives the placeholder.
  if (!panes.ok() || pane >= static_cast<int>(panes->size())) return "<none>";
  return (*panes)[static_cast<std::size_t>(pane)];
}

bool MenuEnabled(HWND window, UINT command) {
  auto item = automation::GetMenuItem(window, command);
  EXPECT_TRUE(item.ok());
  // A command the menu lacks counts as disabled, without failing the test.
  return item.ok() && item->exists && item->enabled;
}

std::vector<std::string> TreeLines(HWND window) {
  std::vector<std::string> lines;
  auto tree = automation::GetTree(window, kIdTree);
  EXPECT_TRUE(tree.ok());
  if (!tree.ok()) return lines;
  for (const auto& node : *tree) {
    // A selected group Sales at depth 3 gives "3 Sales *", so comparing lines also compares the
    // selection.
    lines.push_back(std::to_string(node.depth) + " " + node.text + (node.selected ? " *" : ""));
  }
  return lines;
}

}  // namespace bookview_test
