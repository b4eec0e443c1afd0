// The delete command against the simulated device: the question by level,
// No changing nothing, every page selected deleting the document, pages
// deleted under one lock (more than 1010 in several calls), several
// documents deleted in list order with the first failure told once, and
// the delete after a transfer without a question under the transfer's
// lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/browser_ids.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace delete_selection_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr char kDevice[] = "Delete device";
constexpr char kBox[] = "042 Fax";

std::string Pages(int count) {
  std::string pages;
  for (int i = 0; i < count; ++i) {
    pages += std::string(i == 0 ? "" : ", ") +
             R"({"generate": {"kind": "bw", "width": 16, "height": 16}, "colour_mode": 0,)"
             R"( "attribute": 0, "dpi": 100, "paper": 9})";
  }
  return "[" + pages + "]";
}

std::string Document(int number, const char* name, int pages) {
  return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": ")" + name +
         R"(", "colour_mode": 0, "attribute": 0, "pages": )" + Pages(pages) + "}";
}

// Box 42 "Fax": documents 1 "Memo" (3 pages), 2 "Letter", 3 "Report" and
// folder 10 "Letters" with documents 11 "A", 12 "B", 13 "C" and folder 20
// "Old" (document 21 "D").
std::filesystem::path WriteDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "delete_device";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "device.json")
      << R"({"name": "Delete", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 42, "name": "Fax", "items": [)" << Document(1, "Memo", 3) << ", "
      << Document(2, "Letter", 1) << ", " << Document(3, "Report", 1) << ", "
      << R"({"kind": "folder", "number": 10, "name": "Letters", "items": [)"
      << Document(11, "A", 1) << ", " << Document(12, "B", 1) << ", " << Document(13, "C", 1)
      << R"(, {"kind": "folder", "number": 20, "name": "Old", "items": [)" << Document(21, "D", 1)
      << "]}]}]}]}";
  return folder;
}

// A request of the device's log: method, path and query text.
struct Request {
  std::string method;
  std::string path;
  std::string query;
};

std::vector<Request> Requests(const std::string& log) {
  static const std::regex entry(
      R"re(\{"method": "(\w+)", "path": "([^"]+)", "query": \{([^}]*)\})re");
  std::vector<Request> requests;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), entry); it != std::sregex_iterator();
       ++it) {
    requests.push_back({(*it)[1], (*it)[2], (*it)[3]});
  }
  return requests;
}

// The value of `name` in a query text; empty when it has none.
std::string QueryValue(const std::string& query, const std::string& name) {
  const std::string key = "\"" + name + "\": \"";
  const std::size_t start = query.find(key);
  if (start == std::string::npos) return "";
  const std::size_t begin = start + key.size();
  return query.substr(begin, query.find('"', begin) - begin);
}

// A deleting request (documents, pages, locks) as "METHOD path", with
// ", changed C" for an unlock and ", N pages" for a pages delete; empty for
// the others.
std::string ChangeOf(const Request& r) {
  if (r.method != "DELETE" && !(r.method == "POST" && r.path.ends_with("/lock"))) return "";
  std::string change = r.method + " " + r.path;
  if (const std::string changed = QueryValue(r.query, "changed"); !changed.empty()) {
    change += ", changed " + changed;
  }
  if (const std::string numbers = QueryValue(r.query, "numbers"); !numbers.empty()) {
    change += ", " + std::to_string(std::count(numbers.begin(), numbers.end(), ',') + 1) +
              " pages";
  }
  return change;
}

std::vector<std::string> Changes(const std::string& log) {
  std::vector<std::string> changes;
  for (const Request& r : Requests(log)) {
    if (std::string change = ChangeOf(r); !change.empty()) changes.push_back(std::move(change));
  }
  return changes;
}

std::string NumbersOf(const std::string& log) {
  std::string all;
  for (const Request& r : Requests(log)) {
    if (const std::string numbers = QueryValue(r.query, "numbers"); !numbers.empty()) {
      all += (all.empty() ? "" : ";") + numbers;
    }
  }
  return all;
}

class BoxlibDeleteSelection : public TreeBrowserTest {
 protected:
  BoxlibDeleteSelection() : TreeBrowserTest(WriteDevice(), kDevice) {}

  static std::vector<std::string> TreeChildren(HWND window, const std::vector<std::string>& path) {
    std::vector<std::string> names;
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      HTREEITEM item = FindTreeItem(browser, path);
      ASSERT_NE(item, nullptr);
      for (HTREEITEM child = browser.tree().GetChildItem(item); child != nullptr;
           child = browser.tree().GetNextSiblingItem(child)) {
        names.push_back(browser.tree().GetItemText(child));
      }
    });
    return names;
  }

  // The command has ended once the browser's thread takes a job again
  // (unless a message box of the command is up: its loop takes jobs too).
  static void Settle(HWND window) { TestBrowser::Run(window, [](TestBrowser&) {}); }

  // Delete pressed and the question answered `answer`; the question's
  // text.
  static std::string PressDelete(HWND window, int answer) {
    EXPECT_OK(automation::Click(window, kIdDeleteButton));
    auto question = automation::AnswerMessageBox(answer);
    EXPECT_OK(question);
    if (!question.ok()) return "";
    EXPECT_EQ(question->caption, Text(86));
    EXPECT_EQ(question->type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    Settle(window);
    return question->text;
  }

  std::string Log() { return peer_.Log(kAddress); }

};

// Pages ask text 30, documents of a box or folder and the tree's document
// text 85, always captioned 86; No sends nothing to the device and keeps
// the list.
TEST_F(BoxlibDeleteSelection, TheQuestionByLevelAndNoChangesNothing) {
  const struct {
    const char* name;
    std::vector<std::string> path;
    std::vector<std::string> rows;
    UINT question;
  } cases[] = {
      {"a page", {kBox, "Memo"}, {"Page 2"}, 30},
      {"a document of the box", {kBox}, {"Letter"}, 85},
      {"a document of a folder", {kBox, "Letters"}, {"B"}, 85},
      {"the tree's document", {kBox, "Letters", "A"}, {}, 85},
  };
  RunBrowser(0, [&](HWND window) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(OpenPath(window, c.path));
      if (!c.rows.empty()) {
        ASSERT_TRUE(SelectRows(window, c.rows));
      }
      const std::vector<std::string> rows = RowTexts(window);
      const std::string before = Log();
      EXPECT_EQ(PressDelete(window, IDNO), Text(c.question));
      EXPECT_EQ(Changes(Log()), Changes(before));
      EXPECT_EQ(RowTexts(window), rows);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// Every page of Memo selected: the document is deleted in one request and
// its tree item goes; the next document is selected and shown with its
// pages.
TEST_F(BoxlibDeleteSelection, EveryPageSelectedDeletesTheDocument) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox, "Memo"}));
    ASSERT_OK(automation::ClickMenuItem(window, kCmdSelectAll));
    const std::string before = Log();
    EXPECT_EQ(PressDelete(window, IDYES), Text(30));
    const std::vector<std::string> changes = Changes(Log());
    ASSERT_EQ(changes.size(), Changes(before).size() + 1);
    EXPECT_EQ(changes.back(), "DELETE /boxes/42/documents/1");
    EXPECT_EQ(TreeChildren(window, {kDevice, kBox}),
              (std::vector<std::string>{"Letters", "Letter", "Report"}));
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_EQ(b.tree().GetItemText(b.tree().GetSelectedItem()), "Letter");
      EXPECT_FALSE(b.selection_marks().page_selection);
      EXPECT_EQ(TheBackEnd().selection().document, 2u);
    });
    // The list shows the document selected now, with its pages.
    EXPECT_EQ(RowTexts(window), std::vector<std::string>{"Page 1"});
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// Pages 1 and 3 of Memo: one lock, one delete, the unlock telling the
// device the document changed; the pages view shows the page left.
TEST_F(BoxlibDeleteSelection, SelectedPagesGoUnderOneLock) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox, "Memo"}));
    ASSERT_TRUE(SelectRows(window, {"Page 1", "Page 3"}));
    const std::size_t before = Changes(Log()).size();
    EXPECT_EQ(PressDelete(window, IDYES), Text(30));
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    const std::vector<std::string> changes = Changes(Log());
    EXPECT_EQ(std::vector<std::string>(changes.begin() + static_cast<long>(before), changes.end()),
              (std::vector<std::string>{"POST /boxes/42/documents/1/lock",
                                        "DELETE /boxes/42/documents/1/pages, 2 pages",
                                        "DELETE /boxes/42/documents/1/lock, changed 1"}));
    EXPECT_EQ(NumbersOf(Log()), "1,3");
    EXPECT_EQ(RowTexts(window).size(), 1u);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The device refuses: a document changed since it was listed (code 20)
// fails the delete, is told with text 341, and the pages view is read
// again; a document another client holds fails the lock, and nothing is
// deleted, unlocked or read again.
TEST_F(BoxlibDeleteSelection, APagesDeleteTheDeviceRefusesIsToldOnce) {
  const struct {
    const char* name;
    const char* control;
    const char* json;
    std::vector<std::string> changes;
    bool read_again;
  } cases[] = {
      {"changed on the device", "fault", R"({"operation": "delete", "code": 20, "count": 1})",
       {"POST /boxes/42/documents/1/lock", "DELETE /boxes/42/documents/1/pages, 1 pages",
        "DELETE /boxes/42/documents/1/lock, changed 0"},
       true},
      {"held by another client", "lock",
       R"({"box": 42, "folder": 0, "document": 1, "client": "other"})",
       {"POST /boxes/42/documents/1/lock"},
       false},
  };
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox, "Memo"}));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(SelectRows(window, {"Page 2"}));
      ASSERT_TRUE(peer_.Control(kAddress, c.control, c.json));
      const std::size_t before = Requests(Log()).size();
      EXPECT_EQ(PressDelete(window, IDYES), Text(30));
      auto failure = automation::AnswerMessageBox(IDOK);
      ASSERT_OK(failure);
      EXPECT_EQ(failure->caption, Text(355));
      EXPECT_TRUE(failure->text.starts_with(Text(341) + "\n")) << failure->text;
      Settle(window);
      ASSERT_TRUE(LoadEnds(window, kLoadLimit));
      std::vector<std::string> changes;
      bool read_again = false;
      const std::vector<Request> requests = Requests(Log());
      for (std::size_t i = before; i < requests.size(); ++i) {
        if (std::string change = ChangeOf(requests[i]); !change.empty()) changes.push_back(change);
        read_again = read_again || (requests[i].method == "GET" && requests[i].path.ends_with("/pages"));
      }
      EXPECT_EQ(changes, c.changes);
      EXPECT_EQ(read_again, c.read_again);
      EXPECT_EQ(RowTexts(window).size(), 3u);
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// Three documents selected at the box's top level: all three deleted in
// list order, the level read again once, the tree rebuilt without them.
TEST_F(BoxlibDeleteSelection, SeveralDocumentsAreAllDeletedInListOrder) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox}));
    ASSERT_TRUE(SelectRows(window, {"Memo", "Letter", "Report"}));
    const std::size_t before = Requests(Log()).size();
    EXPECT_EQ(PressDelete(window, IDYES), Text(85));
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    std::vector<std::string> after;
    int collections = 0;
    const std::vector<Request> requests = Requests(Log());
    for (std::size_t i = before; i < requests.size(); ++i) {
      if (requests[i].method == "DELETE") after.push_back(requests[i].path);
      if (requests[i].path.ends_with("/collection")) ++collections;
    }
    EXPECT_EQ(after, (std::vector<std::string>{"/boxes/42/documents/1", "/boxes/42/documents/2",
                                               "/boxes/42/documents/3"}));
    EXPECT_EQ(collections, 1);
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Letters"}));
    EXPECT_EQ(TreeChildren(window, {kDevice, kBox}), (std::vector<std::string>{"Letters"}));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// In a folder, B held by another client: A goes, B's failure is told once
// (text 352 and the error), C stays; the folder is read again and keeps
// its folder Old.
TEST_F(BoxlibDeleteSelection, AFailureStopsTheDeletingAndKeepsTheRest) {
  ASSERT_TRUE(peer_.Control(kAddress, "lock",
                            R"({"box": 42, "folder": 10, "document": 12, "client": "other"})"));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox, "Letters"}));
    ASSERT_TRUE(SelectRows(window, {"A", "B", "C"}));
    EXPECT_EQ(PressDelete(window, IDYES), Text(85));
    auto failure = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(failure);
    EXPECT_EQ(failure->caption, Text(355));
    EXPECT_TRUE(failure->text.starts_with(Text(352) + "\n")) << failure->text;
    EXPECT_GT(failure->text.size(), Text(352).size() + 1);
    Settle(window);
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(300)).ok());
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    std::vector<std::string> deleted;
    for (const Request& r : Requests(Log())) {
      if (r.method == "DELETE") deleted.push_back(r.path);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"/boxes/42/documents/11",
                                                 "/boxes/42/documents/12"}));
    std::vector<std::string> rows = RowTexts(window);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"B", "C", "Old"}));
    std::vector<std::string> children = TreeChildren(window, {kDevice, kBox, "Letters"});
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"B", "C", "Old"}));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// At a box's top level the document goes and only listing the box again
// fails: the box tells that the deleting went, that the box could not be
// listed, and why; never that the document could not be deleted.
TEST_F(BoxlibDeleteSelection, ADeleteThatWentIsToldSoWhenOnlyListingAgainFails) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox}));
    ASSERT_TRUE(SelectRows(window, {"Letter"}));
    ASSERT_TRUE(
        peer_.Control(kAddress, "fault", R"({"operation": "collection", "code": 59, "count": 1})"));
    EXPECT_EQ(PressDelete(window, IDYES), Text(85));
    auto told = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(told);
    EXPECT_TRUE(told->text.starts_with(Text(526) + "\n" + Text(53) + "\n")) << told->text;
    EXPECT_GT(told->text.size(), Text(526).size() + Text(53).size() + 2);
    Settle(window);
    std::vector<std::string> deleted;
    for (const Request& r : Requests(Log())) {
      if (r.method == "DELETE") deleted.push_back(r.path);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"/boxes/42/documents/2"}));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// Message 1029 after a transfer that holds the document's lock: no
// question; the lock is given back and the document deleted.
TEST_F(BoxlibDeleteSelection, AfterATransferDeletesWithoutAQuestion) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(OpenPath(window, {kBox, "Letters", "A"}));
    TestBrowser::Run(window, [](TestBrowser&) {
      CSHLIBException error;
      ASSERT_EQ(TheBackEnd().LockDocument(11, 10, &error), 1) << error.GetCode();
    });
    const std::size_t before = Changes(Log()).size();
    ASSERT_TRUE(::PostMessage(window, kMsgDeleteAfterDownload, 0, 0));
    std::vector<std::string> changes;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          changes = Changes(Log());
          return changes.size() >= before + 2;
        },
        std::chrono::seconds(20)));
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(300)).ok());
    ASSERT_EQ(changes.size(), before + 2);
    EXPECT_EQ(changes[before], "DELETE /boxes/42/documents/11/lock, changed 0");
    EXPECT_EQ(changes[before + 1], "DELETE /boxes/42/documents/11");
    EXPECT_EQ(TreeChildren(window, {kDevice, kBox, "Letters"}),
              (std::vector<std::string>{"Old", "B", "C"}));
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// Loading 1501 rows: the test backend reads every row shown so far each
// time the browser's thread runs out of work, some 4,500 times, which
// takes a minute under the sanitizer on a loaded machine; the limit only
// catches a hang.
constexpr std::chrono::seconds kThousandsOfRowsLimit{180};

// 1500 of a document's 1501 pages: two delete calls (1010, then 490)
// under one lock, the highest numbers first; the page left is the last.
TEST_F(BoxlibDeleteSelection, MoreThan1010PagesGoInSeveralCallsUnderOneLock) {
  std::string pages = Pages(1500);
  pages.pop_back();
  pages += R"(, {"generate": {"kind": "bw", "width": 24, "height": 24}, "colour_mode": 0,)"
           R"( "attribute": 0, "dpi": 100, "paper": 9}])";
  ASSERT_TRUE(peer_.Control(kAddress, "document",
                            R"({"box": 42, "folder": 0, "document": {"number": 5, "name": "Big",)"
                            R"( "colour_mode": 0, "attribute": 0, "pages": )" + pages + "}}"));
  RunBrowser(0, [&](HWND window) {
    ASSERT_OK(automation::ClickMenuItem(window, kCmdDetailsView));
    ASSERT_TRUE(OpenPath(window, {kBox, "Big"}, kThousandsOfRowsLimit));
    ASSERT_EQ(RowTexts(window).size(), 1501u);
    TestBrowser::Run(window, [](TestBrowser& browser) {
      for (int row = 0; row < 1500; ++row) {
        browser.content_list().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      }
    });
    const std::size_t before = Changes(Log()).size();
    EXPECT_EQ(PressDelete(window, IDYES), Text(30));
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    const std::vector<std::string> changes = Changes(Log());
    EXPECT_EQ(std::vector<std::string>(changes.begin() + static_cast<long>(before), changes.end()),
              (std::vector<std::string>{"POST /boxes/42/documents/5/lock",
                                        "DELETE /boxes/42/documents/5/pages, 1010 pages",
                                        "DELETE /boxes/42/documents/5/pages, 490 pages",
                                        "DELETE /boxes/42/documents/5/lock, changed 1"}));
    const std::string numbers = NumbersOf(Log());
    EXPECT_TRUE(numbers.starts_with("491,492,")) << numbers.substr(0, 40);
    EXPECT_TRUE(numbers.ends_with(",489,490")) << numbers.substr(numbers.size() - 40);
    ASSERT_EQ(RowTexts(window).size(), 1u);
    TestBrowser::Run(window, [](TestBrowser& browser) {
      const BOX_PAGE_RECORD* page = PageOf(browser.content_list().GetItemData(0));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->number, 1u);
      EXPECT_EQ(page->width, 24u);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

}  // namespace delete_selection_test
