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
  ContactEntry entry{};
  Put(entry.first_name, first);
  Put(entry.last_name, last);
  Put(entry.fax_number, fax);
  Put(entry.email_address, mail);
  return entry;
}

TestBooks::TestBooks() {
  std::filesystem::create_directories(std::filesystem::path(mfd::win32::ProfileFolder()) / "bookview");
  EXPECT_TRUE(db_.loaded());
}

int TestBooks::Store(const std::string& file, ContactEntry entry, int group_key) {
  auto add = db_.Get<AddNewContactFn>("AddNewContact");
  EXPECT_TRUE(db_.OpenWithRetry(file, 'w'));
  const int result = add(&entry, group_key, kAddContactStore, file.c_str());
  db_.Close();
  EXPECT_EQ(result, 1);
  return entry.contact_id;
}

void TestBooks::StoreGroup(const std::string& group_file, int key, const std::string& name) {
  auto add = db_.Get<AddNewGroupFn>("AddNewGroup");
  const char code[8] = {};
  EXPECT_TRUE(db_.OpenWithRetry(group_file, 'w'));
  EXPECT_EQ(add(name.c_str(), key, group_file.c_str(), kAddGroupCreate, "", code), 1);
  db_.Close();
}

void TestBooks::StoreMany(const std::string& file, int count, const std::function<ContactEntry(int)>& make) {
  auto add = db_.Get<AddNewContactFn>("AddNewContact");
  ASSERT_TRUE(db_.OpenWithRetry(file, 'w'));
  for (int i = 0; i < count; ++i) {
    ContactEntry entry = make(i);
    EXPECT_EQ(add(&entry, 0, kAddContactStore, file.c_str()), 1);
  }
  db_.Close();
}

int TestBooks::Count(const std::string& file) {
  auto count = db_.Get<GetContactCountFn>("GetContactCount");
  EXPECT_TRUE(db_.OpenWithRetry(file, 'r'));
  const int n = count();
  db_.Close();
  return n == kContactDbEmpty ? 0 : n;
}

ContactEntry TestBooks::Read(const std::string& file, int id) {
  auto get = db_.Get<GetContactFn>("GetContact");
  ContactEntry entry{};
  entry.contact_id = id;
  EXPECT_TRUE(db_.OpenWithRetry(file, 'r'));
  get(&entry);
  db_.Close();
  ContactEntry nothing{};
  nothing.contact_id = id;
  if (std::memcmp(&entry, &nothing, sizeof entry) == 0) entry.contact_id = 0;
  return entry;
}

std::vector<int> TestBooks::Members(const std::string& group_file, int key) {
  std::vector<int> ids;
  if (!HasGroup(group_file, key)) return ids;
  auto members = db_.Get<GetNextContactFn>("GetNextContact");
  std::vector<int> places(400, 0);
  char furigana[65] = {};
  int code[2] = {};
  EXPECT_TRUE(db_.OpenWithRetry(group_file, 'r'));
  EXPECT_EQ(members(key, places.data(), furigana, code), 1);
  db_.Close();
  for (int id : places) {
    if (id != 0) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool TestBooks::HasGroup(const std::string& group_file, int key) {
  auto name = db_.Get<GetGroupNameFn>("GetGroupName");
  if (!db_.OpenWithRetry(group_file, 'r')) return false;
  bool found = false;
  char text[65];
  int walked = 0;
  // The walk ends with 0 and starts over at the next call.
  while (name(text, &walked) == 1) found = found || walked == key;
  db_.Close();
  return found;
}

std::vector<ListRow> ReadListRows(HWND window) {
  std::vector<ListRow> rows;
  // Generous: the window's thread may be asking a device that is slow or
  // silent, seconds on a busy machine.
  auto read = automation::OnWindowThread(window, [&](CWnd& dialog) {
    auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(kIdList));
    if (list == nullptr) return;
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
                                              : std::vector<std::string>{Text(58), Text(59), Text(56), group};
  auto selected = automation::SelectTreeItem(window, kIdTree, folder, kViewerAnswers);
  if (!selected.ok()) return testing::AssertionFailure() << selected.error().message;
  const std::vector<std::string> names = ListNames(window);
  const auto row = std::find(names.begin(), names.end(), name);
  if (row == names.end()) {
    auto failure = testing::AssertionFailure() << "no row " << name << " among:";
    for (const std::string& shown : names) failure << " \"" << shown << '"';
    return failure;
  }
  auto clicked = automation::Select(window, kIdList, static_cast<int>(row - names.begin()), kViewerAnswers);
  if (clicked.ok()) clicked = automation::ClickToolButton(window, kIdToolBar, command, kViewerAnswers);
  if (!clicked.ok()) return testing::AssertionFailure() << clicked.error().message;
  return testing::AssertionSuccess();
}

std::string StatusPane(HWND window, int pane) {
  auto panes = automation::GetItems(window, kIdStatusBar);
  EXPECT_TRUE(panes.ok());
  if (!panes.ok() || pane >= static_cast<int>(panes->size())) return "<none>";
  return (*panes)[static_cast<std::size_t>(pane)];
}

bool MenuEnabled(HWND window, UINT command) {
  auto item = automation::GetMenuItem(window, command);
  EXPECT_TRUE(item.ok());
  return item.ok() && item->exists && item->enabled;
}

std::vector<std::string> TreeLines(HWND window) {
  std::vector<std::string> lines;
  auto tree = automation::GetTree(window, kIdTree);
  EXPECT_TRUE(tree.ok());
  if (!tree.ok()) return lines;
  for (const auto& node : *tree) {
    lines.push_back(std::to_string(node.depth) + " " + node.text + (node.selected ? " *" : ""));
  }
  return lines;
}

}  // namespace bookview_test
