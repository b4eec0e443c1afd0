// The collection cache and the thumbnail loader against the simulated
// device: rows and thumbnails in order with their messages, Escape during a
// load, a refused thumbnail, the list style without thumbnails, a
// document's pages, the cache's keys and passwords, the browser closed
// while a load runs, and a level shown while rows wait fetched ahead.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/collection_cache.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/loader_session.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/gdi.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/other_user.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace loader_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr int kOpenBox = 1;
constexpr int kEmptyBox = 2;
constexpr int kLockedBox = 3;
constexpr int kFolder = 10;

// Box 1: `documents` documents of one page ("Doc 1", ...) and, when asked,
// folder 10 "Sub" with two documents first; box 2 empty; box 3 protected
// by "secret" with one document.
std::filesystem::path WriteDevice(int documents, bool with_folder) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "device";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directory_symlink(
      mfd::test::BoxDevicePeer::FixtureFile("office/pages"), folder / "pages");
  auto document = [](int number) {
    return R"({"kind": "document", "number": )" + std::to_string(number) +
           R"(, "name": "Doc )" + std::to_string(number) +
           R"(", "colour_mode": 0, "attribute": 0, "pages": [{"image": "pages/letter.pbm",)"
           R"( "colour_mode": 0, "attribute": 0, "dpi": 200, "paper": 9}]})";
  };
  std::string items;
  if (with_folder) {
    items += R"({"kind": "folder", "number": 10, "name": "Sub", "items": [)" + document(101) +
             "," + document(102) + "]}";
  }
  for (int i = 1; i <= documents; ++i) items += (items.empty() ? "" : ",") + document(i);
  std::ofstream(folder / "device.json")
      << R"({"name": "Loader device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [)" << items << "]},"
      << R"({"number": 2, "name": "Empty", "items": []},)"
      << R"({"number": 3, "name": "Locked", "password": "secret", "items": [)" << document(1)
      << "]}]}";
  return folder;
}

// On the browser's thread: the device root and box `box` in the tree,
// the box chosen, its top level fetched and shown; true when the load
// started.
// The empty square of thumbnail size `size_code` a row without a
// thumbnail shows, read back.
std::optional<Bitmap> EmptySquare(int size_code) {
  HBITMAP empty = CSHLIBBackEndData::CreatePlaceholderBitmap(size_code);
  auto square = mfd::ui::ReadBitmapPixels(empty);
  DeleteObject(empty);
  return square;
}

bool StartBoxLoad(HWND window, int box) {
  bool started = false;
  TestBrowser::Run(window, [&](TestBrowser& browser) {
    CTreeCtrl& tree = browser.tree();
    if (browser.CreateTreeImageList() == nullptr) return;
    HTREEITEM item = tree.InsertItem("box", 3, 3, tree.GetRootItem());
    tree.SetItemData(item, BoxItemData(0));
    tree.SelectItem(item);
    TheBackEnd().selection().box = static_cast<DWORD>(box);
    CSHLIBException error;
    if (!browser.LoadCollection(box, 0, &error)) return;
    started = browser.LoadBoxContents(false) == 1;
  });
  return started;
}

// The end notice of `kind` comes once, after every item notice, and the
// last notice counts the level's `count` items.
testing::AssertionResult EndsOnce(const std::vector<Notice>& notices, int kind, int count) {
  const Notice end{WM_SHLIB_VIEW_NOTIFY, 2, kind};
  const auto at = std::find(notices.begin(), notices.end(), end);
  if (at == notices.end()) return testing::AssertionFailure() << "no end notice";
  for (auto it = at + 1; it != notices.end(); ++it) {
    if (it->message == WM_SHLIB_VIEW_NOTIFY) return testing::AssertionFailure() << "a notice after the end";
  }
  const Notice last{WM_SHLIB_STATUS_NOTIFY, static_cast<WPARAM>(count), kind - 1};
  if (!(notices.back() == last)) return testing::AssertionFailure() << "the count notice is not last";
  return testing::AssertionSuccess();
}

bool PlaceholderExists(int n) {
  return std::filesystem::exists(PlaceholderPath(TheBrowserState().temp_folder_path, n));
}

// On the browser's thread: the placeholder files in its temporary folder.
std::set<std::string> PlaceholderFiles() {
  std::set<std::string> names;
  const std::filesystem::path folder = TheBrowserState().temp_folder_path;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".bmp") names.insert(entry.path().filename().string());
  }
  return names;
}

// A box's top level: the folder first, then the documents, each row with
// its filled record and a thumbnail from its placeholder file; the item
// notices, then the end notice of kind 1 and one count notice after it.
TEST(BoxlibBrowserLoader, FillsRowsAndThumbnailsThenEnds) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(3, true).string()}});
  ASSERT_TRUE(Connect(peer));
  TestBrowser browser(0);
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Sub", "Doc 1", "Doc 2", "Doc 3"}));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      const CListCtrl& list = b.content_list();
      const std::vector<int> folders = {kFolder, 0, 0, 0};
      const std::vector<int> documents = {0, 1, 2, 3};
      for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SHLIB_TREE_ITEM* record = RecordOf(list.GetItemData(i));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->box, kOpenBox);
        EXPECT_EQ(record->folder, folders[static_cast<std::size_t>(i)]);
        EXPECT_EQ(record->document, documents[static_cast<std::size_t>(i)]);
        EXPECT_EQ(record->row, i);
        EXPECT_EQ(record->filled, 1);
        // Each row has its file; the folder's is drawn, as no folder
        // bitmap lies beside the program here.
        EXPECT_TRUE(PlaceholderExists(i + 1));
      }
      EXPECT_EQ(TheBrowserState().browser_level, kLevelBoxTop);
      // The documents' thumbnails are the device's and the folder's a
      // folder, not empty squares.
      const auto& images = list.GetImageList(LVSIL_NORMAL)->images();
      ASSERT_EQ(images.size(), 4u);
      const auto square = EmptySquare(1);
      ASSERT_TRUE(square);
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(images[i], square->pixels) << i;
      const std::set<std::uint32_t> folder_colours(images[0].begin(), images[0].end());
      EXPECT_GT(folder_colours.size(), 2u) << "a picture, not white in a frame";
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
  const std::vector<Notice> notices = browser.notices();
  EXPECT_TRUE(EndsOnce(notices, 1, 4));
  int item_notices = 0;
  for (const Notice& notice : notices) {
    if (notice.message == WM_SHLIB_VIEW_NOTIFY && notice.wparam == 0) ++item_notices;
  }
  EXPECT_GE(item_notices, 4);
  // The placeholder files went with the browser.
  EXPECT_FALSE(PlaceholderExists(1));
}

// Who swaps the browser's temporary folder for one of links to a file of the
// user's, while the browser writes its thumbnails.
enum class Swapper {
  kSameName,   // the folder renamed aside and another put at its name
  kOtherUser,  // another user, in a temporary folder anyone may write (root only)
};

// The folder `folder` renamed aside and one put at its name whose Dummy1.bmp
// to Dummy8.bmp are links to `victim`; false when nothing was there.
bool SwapFolder(const std::string& folder, const std::string& victim) {
  if (::rename(folder.c_str(), (folder + ".aside").c_str()) != 0) return false;
  ::mkdir(folder.c_str(), 0777);
  for (int n = 1; n <= 8; ++n) {
    ::symlink(victim.c_str(), (folder + "/Dummy" + std::to_string(n) + ".bmp").c_str());
  }
  return true;
}

// As another user: swaps every browser folder that shows in `shared` until
// `stop` exists (or a minute has passed).
int SwapEveryBrowserFolder(const std::string& shared, const std::string& victim,
                           const std::string& stop) {
  for (int round = 0; round < 6000 && ::access(stop.c_str(), F_OK) != 0; ++round) {
    if (DIR* folder = ::opendir(shared.c_str())) {
      while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.starts_with("Folder") && !name.ends_with(".aside")) {
          SwapFolder(shared + "/" + name, victim);
        }
      }
      ::closedir(folder);
    }
    ::usleep(10000);
  }
  return 0;
}

// SwapEveryBrowserFolder as `user` on a thread, for the life of this object.
class Attacker {
 public:
  Attacker(const mfd::test::OtherUser& user, std::string shared, std::string victim,
           std::string stop)
      : stop_(std::move(stop)) {
    std::filesystem::remove(stop_);
    thread_ = std::thread([=, this] {
      mfd::test::RunAsOtherUser(user, [&] { return SwapEveryBrowserFolder(shared, victim, stop_); });
    });
  }
  ~Attacker() {
    std::ofstream(stop_) << "stop";
    thread_.join();
  }
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;

 private:
  std::string stop_;
  std::thread thread_;
};

// The browser's thumbnails go into its own folder whoever swaps another in
// at its name: the user's file behind the links stays, and every document
// still shows its thumbnail. Under a temporary folder anyone may write the
// browser works in the private runtime folder instead.
TEST(BoxlibBrowserLoader, ThumbnailsReachOnlyTheBrowsersOwnFolder) {
  const std::filesystem::path sandbox = mfd::test::SandboxDir();
  const std::string victim = (sandbox / "victim" / "sentinel").string();
  const std::string saved_tmpdir = std::getenv("TMPDIR");
  const std::filesystem::path device = WriteDevice(3, false);
  for (Swapper swapper : {Swapper::kSameName, Swapper::kOtherUser}) {
    SCOPED_TRACE(swapper == Swapper::kSameName ? "same name" : "other user");
    std::optional<mfd::test::OtherUser> other;
    const std::filesystem::path shared = sandbox / "shared";
    if (swapper == Swapper::kOtherUser) {
      other = mfd::test::MakeOtherUser();
      if (!other) {
        std::cout << "[  SKIPPED ] the other user's row needs root\n";
        continue;
      }
      std::filesystem::create_directories(shared);
      ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // not sticky
      ASSERT_EQ(::chmod(sandbox.c_str(), 0711), 0);
    }
    std::filesystem::create_directories(sandbox / "victim");
    std::ofstream(victim) << "the user's own";
    std::optional<Attacker> attacker;
    if (other) attacker.emplace(*other, shared.string(), victim, (sandbox / "stop").string());
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    ASSERT_TRUE(Connect(peer));
    if (other) ::setenv("TMPDIR", shared.c_str(), 1);  // the browser's, not the device's
    std::string shown;
    RunBrowser(0, [&](HWND window) {
      TestBrowser::Run(window, [&](TestBrowser&) { shown = TheBrowserState().temp_folder_shown; });
      if (swapper == Swapper::kSameName) {
        ASSERT_TRUE(SwapFolder(shown, victim));
      } else {
        EXPECT_FALSE(shown.starts_with(shared.string())) << shown;
      }
      ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
      ASSERT_TRUE(LoadEnds(window));
      TestBrowser::Run(window, [&](TestBrowser& b) {
        const auto& images = b.content_list().GetImageList(LVSIL_NORMAL)->images();
        ASSERT_EQ(images.size(), 3u);
        const auto square = EmptySquare(1);
        ASSERT_TRUE(square);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(images[i], square->pixels) << i;
      });
      if (swapper == Swapper::kSameName) {
        // The held folder, renamed aside, got them.
        std::ifstream written(shown + ".aside/Dummy1.bmp");
        std::string magic(2, '\0');
        written.read(magic.data(), 2);
        EXPECT_EQ(magic, "BM");
      }
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    });
    attacker.reset();
    ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own");
    if (other) {
      for (const auto& entry : std::filesystem::directory_iterator(shared)) {
        ADD_FAILURE() << "the browser made " << entry.path() << " where anyone may write";
      }
    }
  }
}

// The end of the load fills the detail columns: a folder row has no
// colour mode, pages, attribute or size but its time stamps; a document row
// all six. Status pane 1 counts the box's items.
TEST(BoxlibBrowserLoader, DetailColumnsOfABoxTopLevel) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, true).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    const std::string count_text = Text(342) + " 3";
    std::string pane;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          TestBrowser::Run(window, [&](TestBrowser& b) { pane = b.status_bar().GetText(1); });
          return pane == count_text;
        },
        std::chrono::seconds(20)))
        << pane;
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      const CListCtrl& list = browser.content_list();
      ASSERT_EQ(list.GetItemCount(), 3);
      const std::string colour = TheBackEnd().GetColorModeText(0);
      ASSERT_FALSE(colour.empty());
      struct Row {
        int row;
        std::string colour, pages, attribute;
        bool sized;
      };
      const Row rows[] = {{0, "------", "------", "------", false},
                          {1, colour, "1", Text(211), true},
                          {2, colour, "1", Text(211), true}};
      for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(list.GetItemText(row.row, 1), row.colour);
        EXPECT_EQ(list.GetItemText(row.row, 2), row.pages);
        EXPECT_EQ(list.GetItemText(row.row, 3), row.attribute);
        const std::string size = list.GetItemText(row.row, 4);
        if (row.sized) {
          EXPECT_FALSE(size.empty());
          EXPECT_NE(size, "------");
        } else {
          EXPECT_EQ(size, "------");
        }
        const SHLIB_TREE_ITEM* record = RecordOf(list.GetItemData(row.row));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(list.GetItemText(row.row, 5),
                  CSHLIBSharedLibrary::FormatSystemTime(record->record->created));
        EXPECT_EQ(list.GetItemText(row.row, 6),
                  CSHLIBSharedLibrary::FormatSystemTime(record->record->modified));
        EXPECT_FALSE(list.GetItemText(row.row, 5).empty());
      }
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A folder's load ends with its documents' details in every column.
TEST(BoxlibBrowserLoader, DetailColumnsOfAFolder) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(1, true).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    SHLIB_TREE_ITEM folder{kOpenBox, kFolder, 0, 0, nullptr, nullptr, 0, 0xFFFF};
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      ASSERT_NE(browser.CreateTreeImageList(), nullptr);
      CSHLIBException error;
      ASSERT_TRUE(browser.LoadCollection(kOpenBox, 0, &error));
      ASSERT_TRUE(browser.LoadCollection(kOpenBox, kFolder, &error));
      folder.record =
          CSHLIBBackEndData::GetCollectionItem(browser.loader().FindCollection(kOpenBox, 0), 2, 0);
      HTREEITEM item = tree.InsertItem("Sub", 11, 11, tree.GetRootItem());
      tree.SetItemData(item, RecordItemData(&folder));
      tree.SelectItem(item);
      ASSERT_EQ(browser.LoadFolderContents(&folder, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Doc 101", "Doc 102"}));
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      const CListCtrl& list = browser.content_list();
      for (int row = 0; row < list.GetItemCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.GetItemText(row, 1), TheBackEnd().GetColorModeText(0));
        EXPECT_EQ(list.GetItemText(row, 2), "1");
        EXPECT_EQ(list.GetItemText(row, 3), Text(211));
        for (int column = 4; column <= 6; ++column) {
          EXPECT_FALSE(list.GetItemText(row, column).empty()) << column;
          EXPECT_NE(list.GetItemText(row, column), "------") << column;
        }
      }
      browser.tree().DeleteAllItems();
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Status pane 1 by kind: a folder's documents (from the cache once the
// folder holds its collection, else the entry's count), a document's pages
// (nothing for none) and the chosen pages of the list.
TEST(BoxlibBrowserLoader, SelectionStatusTexts) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, true).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      ASSERT_NE(browser.CreateTreeImageList(), nullptr);
      CSHLIBException error;
      ASSERT_TRUE(browser.LoadCollection(kOpenBox, 0, &error));
      BOX_COLLECTION_ENTRY* top = browser.loader().FindCollection(kOpenBox, 0);
      ASSERT_NE(top, nullptr);
      BOX_COLLECTION_ENTRY* folder_entry = CSHLIBBackEndData::GetCollectionItem(top, 3, 0);
      BOX_COLLECTION_ENTRY document_entry = *CSHLIBBackEndData::GetCollectionItem(top, 3, 1);
      SHLIB_TREE_ITEM folder{kOpenBox, kFolder, 0, 0, folder_entry, nullptr, 0, 0xFFFF};
      SHLIB_TREE_ITEM document{kOpenBox, 0, 1, 0, &document_entry, nullptr, 0, 0xFFFF};
      HTREEITEM folder_item = tree.InsertItem("Sub", 11, 11, tree.GetRootItem());
      tree.SetItemData(folder_item, RecordItemData(&folder));
      HTREEITEM document_item = tree.InsertItem("Doc 1", 6, 6, tree.GetRootItem());
      tree.SetItemData(document_item, RecordItemData(&document));
      browser.content_list().InsertItem(0, "page", 0);
      browser.content_list().InsertItem(1, "page", 0);
      struct Case {
        const char* name;
        HTREEITEM item;
        std::function<void()> prepare;
        int index, kind;
        std::string text;
      };
      const Case cases[] = {
          {"folder from its entry", folder_item, [] {}, 0, 1, Text(346) + " 2"},
          {"folder from the cache", folder_item,
           [&] {
             ASSERT_TRUE(browser.LoadCollection(kOpenBox, kFolder, &error));
             folder.contents = browser.loader().FindCollection(kOpenBox, kFolder);
           },
           0, 1, Text(346) + " 2"},
          {"document", document_item, [] {}, 0, 2, Text(345) + " 1"},
          {"document of no pages", document_item, [&] { document_entry.pages = 0; }, 0, 2, ""},
          {"chosen pages", document_item, [] {}, 1, 3,
           "1 " + Text(343) + " 2 " + Text(344)},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.SelectItem(c.item);
        c.prepare();
        browser.status_bar().SetText("before", 1);
        browser.UpdateSelectionStatus(c.index, c.kind);
        EXPECT_EQ(browser.status_bar().GetText(1), c.text);
      }
      // An item without its entry leaves the pane as it was.
      folder.record = nullptr;
      tree.SelectItem(folder_item);
      browser.status_bar().SetText("before", 1);
      browser.UpdateSelectionStatus(0, 1);
      EXPECT_EQ(browser.status_bar().GetText(1), "before");
      browser.content_list().DeleteAllItems();
      tree.DeleteAllItems();
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A page row done steps the progress bar; the end of a pages load puts
// the bar away.
TEST(BoxlibBrowserLoader, PageRowsStepTheProgressBar) {
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& browser) {
      CProgressCtrl* progress = browser.progress_bar().ShowPaneProgress(0, 4000);
      ASSERT_NE(progress, nullptr);
      progress->SetRange32(0, 30);
      progress->SetStep(1);
      for (int i = 0; i < 3; ++i) ::SendMessage(window, WM_SHLIB_VIEW_NOTIFY, 1, 0);
      EXPECT_EQ(progress->GetPos(), 3);
      ::SendMessage(window, WM_SHLIB_VIEW_NOTIFY, 2, 3);
      EXPECT_EQ(browser.progress_bar().GetPaneProgress(), nullptr);
      EXPECT_FALSE(browser.progress_bar().IsWindowVisible());
      EXPECT_FALSE(browser.loader().loading());
      EXPECT_EQ(browser.status_bar().GetText(0), Text(120));
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Escape after the third of ten items: three rows, then the end notice.
TEST(BoxlibBrowserLoader, EscapeAfterTheThirdItemLeavesThreeRows) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(10, false).string()}});
  ASSERT_TRUE(Connect(peer));
  TestBrowser browser(0);
  browser.on_view_notice = [pressed = false](TestBrowser& b, WPARAM notice) mutable {
    if (notice == 0 && !pressed && b.content_list().GetItemCount() == 3) {
      pressed = true;
      b.PressEscape();
    }
  };
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Doc 1", "Doc 2", "Doc 3"}));
    // The rows fetched ahead of the three took their files along.
    TestBrowser::Run(window, [](TestBrowser&) {
      EXPECT_EQ(PlaceholderFiles(),
                (std::set<std::string>{"Dummy1.bmp", "Dummy2.bmp", "Dummy3.bmp"}));
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
  EXPECT_TRUE(EndsOnce(browser.notices(), 1, 10));
}

// A thumbnail the device refuses with 1460: its message without the
// advice, and an empty framed square in its place; the load goes on.
TEST(BoxlibBrowserLoader, RefusedThumbnailGivesItsMessageAndAnEmptySquare) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, false).string()}});
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.Control(kAddress, "fault", R"({"operation": "thumbnail", "code": 1460, "count": 1})"));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    auto box = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(box);
    EXPECT_EQ(box->caption, Text(355));
    EXPECT_EQ(box->text, Text(90) + "\n" + Text(319) + "\n");
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Doc 1", "Doc 2"}));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      const auto square = EmptySquare(1);
      ASSERT_TRUE(square);
      const auto& images = b.content_list().GetImageList(LVSIL_NORMAL)->images();
      ASSERT_EQ(images.size(), 2u);
      EXPECT_EQ(images[0], square->pixels);
      EXPECT_NE(images[1], square->pixels);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A document of no pages has no first page to fetch: its row gets the
// empty square without a request or an error box, and the load ends.
TEST(BoxlibBrowserLoader, DocumentOfNoPagesGetsAnEmptySquare) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, false).string()}});
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.Control(kAddress, "document",
                           R"({"box": 1, "folder": 0, "document": {"kind": "document",)"
                           R"( "number": 3, "name": "Blank", "colour_mode": 0,)"
                           R"( "attribute": 0, "pages": []}})"));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(0)).ok());
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Doc 1", "Doc 2", "Blank"}));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      const auto square = EmptySquare(1);
      ASSERT_TRUE(square);
      const auto& images = b.content_list().GetImageList(LVSIL_NORMAL)->images();
      ASSERT_EQ(images.size(), 3u);
      EXPECT_NE(images[0], square->pixels);
      EXPECT_EQ(images[2], square->pixels);
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  EXPECT_EQ(peer.Log(kAddress).find("/documents/3/"), std::string::npos);
}

// In the list style no thumbnail is fetched and no placeholder written;
// the rows get their small images. The thumbnails view then loads them.
TEST(BoxlibBrowserLoader, ListStyleFetchesNoThumbnails) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, true).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    ASSERT_OK(automation::ClickMenuItem(window, kCmdListView));
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Sub", "Doc 1", "Doc 2"}));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      const std::vector<int> expected = {6, 1, 1};  // the folder, then colour mode 0
      for (int i = 0; i < 3; ++i) {
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(b.content_list().GetItem(&item));
        EXPECT_EQ(item.iImage, expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_FALSE(PlaceholderExists(i + 1)) << i;
      }
    });
    EXPECT_EQ(peer.Log(kAddress).find("thumbnail"), std::string::npos);
    // The thumbnails view loads the box again with its thumbnails.
    ASSERT_OK(automation::ClickToolButton(window, kIdToolBar, kCmdThumbnailsView));
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Sub", "Doc 1", "Doc 2"}));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      EXPECT_EQ(b.content_list().GetStyle() & LVS_TYPEMASK, LVS_ICON);
      for (int i = 0; i < 3; ++i) {
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(b.content_list().GetItem(&item));
        EXPECT_EQ(item.iImage, i);
      }
      // The documents' thumbnails came from the device.
      EXPECT_TRUE(PlaceholderExists(2));
      EXPECT_TRUE(PlaceholderExists(3));
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A new thumbnail size, remembered for the next start with the thumbnails
// view, redraws the shown rows from their placeholder files without asking
// the device again.
TEST(BoxlibBrowserLoader, NewSizeRedrawsFromThePlaceholders) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, false).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    const std::string before = peer.Log(kAddress);
    ASSERT_OK(automation::ClickMenuItem(window, kCmdThumbnailSize2));
    EXPECT_TRUE(automation::GetMenuItem(window, kCmdThumbnailSize2).value().checked);
    const RegValueEntry size = Remembered("Thumbnail Size");
    EXPECT_EQ(size.kind, RegValueEntry::kDword);
    EXPECT_EQ(size.dword, 2u);
    EXPECT_EQ(Remembered("Last Selected View").text, Text(187));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      EXPECT_EQ(b.list_controller().thumbnail_size(), 2);
      CImageList* images = b.content_list().GetImageList(LVSIL_NORMAL);
      ASSERT_NE(images, nullptr);
      int cx = 0, cy = 0;
      images->GetSize(&cx, &cy);
      EXPECT_EQ(cx, CSHLIBBackEndData::ThumbnailSide(2));
      const auto square = EmptySquare(2);
      ASSERT_TRUE(square);
      ASSERT_EQ(images->images().size(), 2u);
      for (const auto& image : images->images()) EXPECT_NE(image, square->pixels);
    });
    EXPECT_EQ(peer.Log(kAddress), before);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// Sorted into another order than the collection's, each row keeps its own
// thumbnail when a new size redraws them from the placeholders.
TEST(BoxlibBrowserLoader, NewSizeKeepsEachSortedRowsThumbnail) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(3, false).string()}});
  ASSERT_TRUE(Connect(peer));
  TheBrowserState().sort_column = -1;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      TheBrowserState().browser_level = kLevelBoxTop;
      TheBrowserState().sort_column = 21;  // the name header, downwards
      TheBrowserState().sort_ascending = false;
      b.SortAgain(false);
    });
    ASSERT_EQ(RowTexts(window), (std::vector<std::string>{"Doc 3", "Doc 2", "Doc 1"}));
    ASSERT_OK(automation::ClickMenuItem(window, kCmdThumbnailSize2));
    TestBrowser::Run(window, [](TestBrowser& b) {
      for (int row = 0; row < 3; ++row) {
        const SHLIB_TREE_ITEM* record = RecordOf(b.content_list().GetItemData(row));
        ASSERT_NE(record, nullptr);
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(b.content_list().GetItem(&item));
        EXPECT_EQ(item.iImage, record->row) << row;
      }
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
  TheBrowserState().sort_column = -1;
  TheBrowserState().sort_ascending = true;
}

// Box 1 of the pages tests: document 1 of three pages, document 2 of none,
// document 3 of one page not yet ready on the device.
std::filesystem::path WritePagesDevice() {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "device";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directory_symlink(
      mfd::test::BoxDevicePeer::FixtureFile("office/pages"), folder / "pages");
  const std::string page =
      R"({"image": "pages/letter.pbm", "colour_mode": 0, "attribute": 0, "dpi": 200, "paper": 9})";
  auto document = [](int number, const std::string& name, const std::string& pages, bool ready) {
    return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": ")" + name +
           R"(", "colour_mode": 0, "attribute": 0, "ready": )" + (ready ? "true" : "false") +
           R"(, "pages": [)" + pages + "]}";
  };
  std::ofstream(folder / "device.json")
      << R"({"name": "Pages device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [)"
      << document(1, "Three", page + "," + page + "," + page, true) << ","
      << document(2, "None", "", true) << "," << document(3, "Pending", page, false) << "]}]}";
  return folder;
}

// On the browser's thread: a box item for box 1 and its document `number`
// under it in the tree, the document selected; its record (owned by the
// tree), or null.
SHLIB_TREE_ITEM* SelectDocument(TestBrowser& browser, int number) {
  CTreeCtrl& tree = browser.tree();
  if (tree.GetRootItem() == nullptr && browser.CreateTreeImageList() == nullptr) return nullptr;
  HTREEITEM box = tree.InsertItem("box", 3, 3, tree.GetRootItem());
  tree.SetItemData(box, BoxItemData(0));
  TheBackEnd().selection().box = kOpenBox;
  // Fetched once: the tree's records point into the cached collection.
  CSHLIBException error;
  if (browser.loader().FindCollection(kOpenBox, 0) == nullptr &&
      !browser.LoadCollection(kOpenBox, 0, &error)) {
    return nullptr;
  }
  const int count = browser.GetCollectionCount(kOpenBox, 0);
  for (int i = 0; i < count; ++i) {
    BOX_COLLECTION_ENTRY* entry =
        CSHLIBBackEndData::GetCollectionItem(browser.loader().FindCollection(kOpenBox, 0),
                                             static_cast<DWORD>(count), static_cast<DWORD>(i));
    if (static_cast<int>(CSHLIBBackEndData::GetItemId(entry)) != number) continue;
    SHLIB_TREE_ITEM* record = browser.box_tree().NewTreeRecord(
        SHLIB_TREE_ITEM{kOpenBox, 0, number, 0, entry, nullptr, 0, 0xFFFF});
    HTREEITEM item = tree.InsertItem(CSHLIBBackEndData::FieldText(entry->name), 6, 6, box);
    tree.SetItemData(item, RecordItemData(record));
    tree.SelectItem(item);
    return record;
  }
  return nullptr;
}

std::size_t CountOf(const std::string& log, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// A document's pages: a row a page with its caption, record and thumbnail
// from a placeholder numbered by the page; a page notice each, then the end
// notice of kind 3 and one count notice; then the detail columns, the
// progress bar put away and the selection on the document.
TEST(BoxlibBrowserLoader, DocumentPagesLoadIntoRowsThenDetails) {
  mfd::test::BoxDevicePeer peer({{kAddress, WritePagesDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  TestBrowser browser(0);
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& b) {
      SHLIB_TREE_ITEM* document = SelectDocument(b, 1);
      ASSERT_NE(document, nullptr);
      ASSERT_EQ(b.LoadDocumentPages(document, false, false), 1);
      EXPECT_NE(b.progress_bar().GetPaneProgress(), nullptr);
      EXPECT_TRUE(b.progress_bar().IsWindowVisible());
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{Text(145) + "1", Text(145) + "2",
                                                          Text(145) + "3"}));
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_EQ(TheBrowserState().browser_level, 3);
      EXPECT_EQ(TheBackEnd().selection().document, 1u);
      EXPECT_TRUE(b.document_ready());
      EXPECT_EQ(b.progress_bar().GetPaneProgress(), nullptr);
      EXPECT_EQ(b.status_bar().GetText(0), Text(120));
      const auto& images = b.content_list().GetImageList(LVSIL_NORMAL)->images();
      ASSERT_EQ(images.size(), 3u);
      for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const BOX_PAGE_RECORD* page = PageOf(b.content_list().GetItemData(row));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->number, static_cast<DWORD>(row + 1));
        EXPECT_TRUE(PlaceholderExists(row + 1));
        EXPECT_EQ(b.content_list().GetItemText(row, 2), "200 " + Text(261) + " 200 " + Text(215));
        EXPECT_EQ(b.content_list().GetItemText(row, 3), Text(211));
        EXPECT_EQ(b.content_list().GetItemText(row, 6),
                  std::to_string((page->size + 1023) / 1024) + " " + Text(272));
      }
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
  const std::vector<Notice> notices = browser.notices();
  EXPECT_EQ(std::count(notices.begin(), notices.end(), Notice{WM_SHLIB_VIEW_NOTIFY, 1, 0}), 3);
  EXPECT_TRUE(EndsOnce(notices, 3, 3));
  EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                          [](const Notice& n) { return n.message == WM_SHLIB_STATUS_NOTIFY; }),
            1);
}

// Shown again in the list style with the page list kept: no page list and
// no thumbnail asked of the device, each row the small page image; a load
// without reuse asks for the list again. A thumbnail size chosen then shows
// the kept pages as thumbnails; the next size redraws them from their
// placeholder files.
TEST(BoxlibBrowserLoader, DocumentPagesReusedInTheListStyle) {
  mfd::test::BoxDevicePeer peer({{kAddress, WritePagesDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    SHLIB_TREE_ITEM* document = nullptr;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      document = SelectDocument(b, 1);
      ASSERT_NE(document, nullptr);
      ASSERT_EQ(b.LoadDocumentPages(document, false, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_OK(automation::ClickMenuItem(window, kCmdListView));
    const std::string before = peer.Log(kAddress);
    TestBrowser::Run(window, [&](TestBrowser& b) {
      ASSERT_EQ(b.LoadDocumentPages(document, true, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(peer.Log(kAddress), before);
    TestBrowser::Run(window, [&](TestBrowser& b) {
      ASSERT_EQ(b.content_list().GetItemCount(), 3);
      for (int row = 0; row < 3; ++row) {
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(b.content_list().GetItem(&item));
        EXPECT_EQ(item.iImage, 0) << row;
      }
      ASSERT_EQ(b.LoadDocumentPages(document, false, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    const std::string list_request = "/documents/1/pages\"";
    EXPECT_EQ(CountOf(peer.Log(kAddress), list_request), CountOf(before, list_request) + 1);
    EXPECT_EQ(RowTexts(window).size(), 3u);

    // A size chosen in the list style shows the pages as thumbnails again
    // from the kept list; a next size redraws them from their placeholders.
    const std::string listed = peer.Log(kAddress);
    ASSERT_OK(automation::ClickMenuItem(window, kCmdThumbnailSize2));
    ASSERT_TRUE(LoadEnds(window));
    const std::string shown = peer.Log(kAddress);
    EXPECT_EQ(CountOf(shown, list_request), CountOf(listed, list_request));
    EXPECT_EQ(CountOf(shown, "/thumbnail"), CountOf(listed, "/thumbnail") + 3);
    ASSERT_OK(automation::ClickMenuItem(window, kCmdThumbnailSize3));
    EXPECT_EQ(peer.Log(kAddress), shown);
    TestBrowser::Run(window, [&](TestBrowser& b) {
      CImageList* images = b.content_list().GetImageList(LVSIL_NORMAL);
      ASSERT_NE(images, nullptr);
      int cx = 0, cy = 0;
      images->GetSize(&cx, &cy);
      EXPECT_EQ(cx, CSHLIBBackEndData::ThumbnailSide(3));
      ASSERT_EQ(images->images().size(), 3u);
      for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        LVITEM item;
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(b.content_list().GetItem(&item));
        EXPECT_EQ(item.iImage, row);
        HBITMAP drawn = CSHLIBBackEndData::CreateThumbnailBitmap(
            3, PlaceholderPath(TheBrowserState().temp_folder_path, row + 1).c_str(), 0);
        const auto expected = mfd::ui::ReadBitmapPixels(drawn);
        DeleteObject(drawn);
        ASSERT_TRUE(expected);
        EXPECT_EQ(images->images()[static_cast<std::size_t>(row)], expected->pixels);
      }
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A document of no pages: a progress range of 100 and only the end
// notice. A shown document found no longer ready when its record is
// fetched again: the pages kept, the record replaced. A document the device does
// not know, or will not list while it is not ready: the message of text
// 334, an empty list and no load.
TEST(BoxlibBrowserLoader, DocumentPagesOfEmptyPendingAndMissingDocuments) {
  mfd::test::BoxDevicePeer peer({{kAddress, WritePagesDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  TestBrowser browser(0);
  int range_at_end = 0;
  browser.on_view_notice = [&](TestBrowser& b, WPARAM notice) {
    if (notice != 2 || b.progress_bar().GetPaneProgress() == nullptr) return;
    int lower = 0;
    b.progress_bar().GetPaneProgress()->GetRange(lower, range_at_end);
  };
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& b) {
      SHLIB_TREE_ITEM* document = SelectDocument(b, 2);
      ASSERT_NE(document, nullptr);
      ASSERT_EQ(b.LoadDocumentPages(document, false, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(range_at_end, 100);
    EXPECT_TRUE(RowTexts(window).empty());

    SHLIB_TREE_ITEM* shown = nullptr;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      shown = SelectDocument(b, 1);
      ASSERT_NE(shown, nullptr);
      ASSERT_EQ(b.LoadDocumentPages(shown, false, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    ASSERT_TRUE(peer.Control(kAddress, "document",
                             R"({"box": 1, "folder": 0, "document": {"kind": "document", "number": 1,)"
                             R"( "name": "Three", "ready": false, "pages": []}})"));
    // The device sends no thumbnail of a document that is not ready.
    ASSERT_OK(automation::ClickMenuItem(window, kCmdListView));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      ASSERT_EQ(b.LoadDocumentPages(shown, true, true), 1);
      EXPECT_EQ(shown->record->ready, 0u);
      EXPECT_FALSE(b.document_ready());
      // The fetch that found it went well: no error icon.
      EXPECT_NE(b.status_bitmap_id(), kStatusErrorBitmap);
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window).size(), 3u);

    for (const int number : {99, 3}) {
      SCOPED_TRACE(number);
      auto answer =
          std::async(std::launch::async, [] { return automation::AnswerMessageBox(IDOK); });
      TestBrowser::Run(window, [&](TestBrowser& b) {
        SHLIB_TREE_ITEM* document = SelectDocument(b, number == 99 ? 1 : number);
        ASSERT_NE(document, nullptr);
        document->document = number;
        EXPECT_EQ(b.LoadDocumentPages(document, false, false), 0);
        EXPECT_FALSE(b.loader().loading());
        EXPECT_EQ(b.content_list().GetItemCount(), 0);
        EXPECT_EQ(b.status_bar().GetText(0), Text(120));
      });
      auto box = answer.get();
      ASSERT_OK(box);
      EXPECT_EQ(box->text.rfind(Text(334) + "\n", 0), 0u) << box->text;
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

// The item limit: a box's top level of 400 items keeps thumbnails at size
// 3; 401 items show the list style at size 1 instead, and only at size 3.
TEST(BoxlibBrowserLoader, MoreThanFourHundredItemsGiveUpSizeThree) {
  const struct {
    int items;
    UINT size_command;
    DWORD style;
    int size;
    bool fallback;
  } rows[] = {
      {400, kCmdThumbnailSize3, LVS_ICON, 3, false},
      {401, kCmdThumbnailSize3, LVS_LIST, 1, true},
      {401, kCmdThumbnailSize1, LVS_ICON, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.items << " items, size command " << row.size_command);
    std::filesystem::remove_all(mfd::test::SandboxDir() / "device");
    mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(row.items, false).string()}});
    ASSERT_TRUE(Connect(peer));
    TheBrowserState().large_list_fallback = false;
    RunBrowser(0, [&](HWND window) {
      ASSERT_OK(automation::ClickMenuItem(window, row.size_command));
      ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
      TestBrowser::Run(window, [&](TestBrowser& b) {
        b.CancelLoad();
        EXPECT_EQ(b.content_list().GetStyle() & LVS_TYPEMASK, row.style);
        EXPECT_EQ(b.list_controller().thumbnail_size(), row.size);
        EXPECT_EQ(TheBrowserState().large_list_fallback, row.fallback);
      });
      ASSERT_TRUE(LoadEnds(window));
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    });
  }
  TheBrowserState().large_list_fallback = false;
}

// The cache: a key fetched twice is replaced in place; a collection of no
// entries is cached, a failed fetch is not; a protected box's password
// comes back for its key only.
TEST(BoxlibBrowserLoader, CacheKeysAndPasswords) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(2, true).string()}});
  ASSERT_TRUE(Connect(peer));
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      std::string& password = TheBackEnd().selection().password;
      CSHLIBException error;
      password.clear();
      ASSERT_TRUE(b.LoadCollection(kOpenBox, kFolder, &error)) << error.GetCode();
      ASSERT_TRUE(b.LoadCollection(kOpenBox, kFolder, &error));
      EXPECT_EQ(b.loader().cache().size(), 1u);
      EXPECT_EQ(b.GetCollectionCount(kOpenBox, kFolder), 2);

      ASSERT_TRUE(b.LoadCollection(kEmptyBox, 0, &error));
      EXPECT_EQ(b.loader().cache().size(), 2u);
      EXPECT_EQ(b.GetCollectionCount(kEmptyBox, 0), 0);
      EXPECT_NE(b.loader().FindCollection(kEmptyBox, 0), nullptr);

      CSHLIBException refused;
      EXPECT_FALSE(b.LoadCollection(99, 0, &refused));
      EXPECT_NE(refused.GetCode(), 0u);
      EXPECT_EQ(b.loader().cache().size(), 2u);
      EXPECT_EQ(b.loader().FindCollection(99, 0), nullptr);

      password = "secret";
      ASSERT_TRUE(b.LoadCollection(kLockedBox, 0, &error)) << error.GetCode();
      password = "other";
      EXPECT_TRUE(b.loader().RestoreBoxPassword(kLockedBox, 0));
      EXPECT_EQ(password, "secret");
      password = "other";
      EXPECT_FALSE(b.loader().RestoreBoxPassword(kLockedBox, kFolder));
      EXPECT_EQ(password, "other");
      password.clear();
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  });
}

// A password let go is zeroed where it lay.
TEST(BoxlibBrowserLoader, PasswordsAreZeroedWhenLetGo) {
  std::string password = "a password longer than the small buffer";
  const char* bytes = password.data();
  const std::size_t length = password.size();
  ZeroText(&password);
  EXPECT_TRUE(password.empty());
  EXPECT_EQ(password.data(), bytes);  // the same buffer, still owned
  for (std::size_t i = 0; i < length; ++i) ASSERT_EQ(bytes[i], '\0') << i;
}

// The browser closed while a load runs: the loader has ended, its end
// message answered, while the cache it reads is still there; nothing is
// freed under it (AddressSanitizer sees any read of freed rows or cache).
TEST(BoxlibBrowserLoader, ClosedDuringALoad) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(10, false).string()}});
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.Control(kAddress, "fault",
                           R"({"operation": "thumbnail", "delay_ms": 100, "count": 10})"));
  TestBrowser browser(0);
  std::size_t cached_at_end = 0;
  bool ended = false;
  browser.on_view_notice = [&](TestBrowser& b, WPARAM notice) {
    if (notice != 2) return;
    ended = true;
    cached_at_end = b.loader().cache().size();
  };
  const INT_PTR result = RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_TRUE(b.loader().loading());
      b.CloseBrowser();
    });
  }, &browser);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(ended);
  EXPECT_EQ(cached_at_end, 1u);
}

// The browser closed while the device holds back a thumbnail's reply:
// closing cancels the fetch in flight, so the window's thread is back within
// a second, not after the device's time-out (5 s here).
TEST(BoxlibBrowserLoader, ClosedDuringAStalledThumbnailReturnsAtOnce) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(3, false).string()}});
  ASSERT_TRUE(Connect(peer));
  setenv("BOX_SERVICE_TIMEOUT_MS", "5000", 1);
  ASSERT_TRUE(peer.Control(kAddress, "fault", R"({"operation": "thumbnail", "silent": true})"));
  std::chrono::steady_clock::duration closing{};
  const INT_PTR result = RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] { return peer.Log(kAddress).find("/thumbnail") != std::string::npos; },
        std::chrono::seconds(20)));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      EXPECT_TRUE(b.loader().loading());
      const auto start = std::chrono::steady_clock::now();
      b.CloseBrowser();
      closing = std::chrono::steady_clock::now() - start;
    });
  });
  unsetenv("BOX_SERVICE_TIMEOUT_MS");
  EXPECT_EQ(result, 0);
  EXPECT_LT(closing, std::chrono::seconds(1));
}

// The same while a document's pages load: the rows and the loader read the
// document's page list, which goes with its tree item only after the
// loader has ended.
TEST(BoxlibBrowserLoader, ClosedDuringAPagesLoad) {
  mfd::test::BoxDevicePeer peer({{kAddress, WritePagesDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.Control(kAddress, "fault",
                           R"({"operation": "thumbnail", "delay_ms": 100, "count": 3})"));
  TestBrowser browser(0);
  bool ended = false;
  browser.on_view_notice = [&](TestBrowser&, WPARAM notice) { ended = ended || notice == 2; };
  const INT_PTR result = RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [](TestBrowser& b) {
      SHLIB_TREE_ITEM* document = SelectDocument(b, 1);
      ASSERT_NE(document, nullptr);
      ASSERT_EQ(b.LoadDocumentPages(document, false, false), 1);
      EXPECT_TRUE(b.loader().loading());
      b.CloseBrowser();
    });
  }, &browser);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(ended);
}

// The browser held busy at the first row: the loader goes on fetching, up
// to its bound of rows ahead and no further. A folder shown then stops the
// load: the rows fetched ahead are neither inserted nor left as files, and
// only the folder's rows, pictures and files remain.
TEST(BoxlibBrowserLoader, LevelShownWhileRowsWaitAhead) {
  constexpr int kDocuments = static_cast<int>(kRowsFetchedAhead) * 2 + 8;
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(kDocuments, true).string()}});
  ASSERT_TRUE(Connect(peer));
  auto thumbnails_asked = [&] { return CountOf(peer.Log(kAddress), "/thumbnail"); };
  std::promise<std::size_t> held;
  // A window of the test's thread, which answers a send only where that
  // thread waits in a send of its own: once the test has said it sends the
  // level change, an answered probe means the change is queued.
  CWnd probe;
  std::atomic<bool> sending{false};
  TestBrowser browser(0);
  browser.on_view_notice = [&, holding = true](TestBrowser& b, WPARAM notice) mutable {
    // Row 0 is the folder, which asks the device nothing but counts ahead.
    if (!holding || notice != 0 || b.content_list().GetItemCount() != 1) return;
    holding = false;
    mfd::test::WaitUntil([&] { return thumbnails_asked() >= kRowsFetchedAhead - 1; },
                         std::chrono::seconds(20), std::chrono::milliseconds(20));
    // Silence has no event: a lower bound in which one too many would come.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held.set_value(thumbnails_asked());
    // The test's level change is queued before the loader's next batch.
    std::thread([&] {
      EXPECT_TRUE(mfd::test::WaitUntil([&] { return sending.load(); }, std::chrono::seconds(60)));
      DWORD_PTR answer = 0;
      EXPECT_TRUE(::SendMessageTimeout(probe.m_hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer));
    }).join();
  };
  SHLIB_TREE_ITEM folder{kOpenBox, kFolder, 0, 0, nullptr, nullptr, 0, 0xFFFF};
  ASSERT_TRUE(probe.CreateEx(0, "Probe", "", WS_POPUP, RECT{}, nullptr, 0));
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      CSHLIBException error;
      ASSERT_TRUE(b.LoadCollection(kOpenBox, kFolder, &error));
    });
    ASSERT_TRUE(StartBoxLoad(window, kOpenBox));
    std::future<std::size_t> asked = held.get_future();
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(asked.get(), kRowsFetchedAhead - 1);
    sending = true;
    TestBrowser::Run(window, [&](TestBrowser& b) {
      folder.record = CSHLIBBackEndData::GetCollectionItem(b.loader().FindCollection(kOpenBox, 0),
                                                           kDocuments + 1, 0);
      HTREEITEM item = b.tree().InsertItem("Sub", 11, 11, b.tree().GetRootItem());
      b.tree().SetItemData(item, RecordItemData(&folder));
      b.tree().SelectItem(item);
      ASSERT_EQ(b.LoadFolderContents(&folder, false), 1);
    });
    ASSERT_TRUE(LoadEnds(window));
    EXPECT_EQ(RowTexts(window), (std::vector<std::string>{"Doc 101", "Doc 102"}));
    TestBrowser::Run(window, [&](TestBrowser& b) {
      const CListCtrl& list = b.content_list();
      for (int row = 0; row < list.GetItemCount(); ++row) {
        const SHLIB_TREE_ITEM* record = RecordOf(list.GetItemData(row));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->folder, kFolder) << row;
      }
      EXPECT_EQ(list.GetImageList(LVSIL_NORMAL)->images().size(), 2u);
      EXPECT_EQ(PlaceholderFiles(), (std::set<std::string>{"Dummy1.bmp", "Dummy2.bmp"}));
      b.tree().DeleteAllItems();
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

// A document's pages load, their thumbnails slow; another document chosen
// in the tree meanwhile (one of no pages) clears the list: the load is
// stopped before the rows (and the page lists hung on them) and the
// placeholder files go, so none of the first document's pages remains.
TEST(BoxlibBrowserLoader, ListClearedDuringAPagesLoad) {
  mfd::test::BoxDevicePeer peer({{kAddress, WritePagesDevice().string()}});
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(peer.Control(kAddress, "fault", R"({"operation": "thumbnail", "delay_ms": 300, "count": 3})"));
  TestBrowser browser(0);
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      SHLIB_TREE_ITEM* document = SelectDocument(b, 1);
      ASSERT_NE(document, nullptr);
      ASSERT_EQ(b.LoadDocumentPages(document, false, false), 1);
      ASSERT_TRUE(b.loader().loading());
      std::vector<bool> loading_when_cleared;
      b.on_list_cleared = [&](TestBrowser& t) { loading_when_cleared.push_back(t.loader().loading()); };
      ASSERT_NE(SelectDocument(b, 2), nullptr);
      b.box_tree().ShowTreeItemContents();
      b.on_list_cleared = nullptr;
      ASSERT_FALSE(loading_when_cleared.empty());
      EXPECT_FALSE(loading_when_cleared.front()) << "the rows went while the load still ran";
    });
    ASSERT_TRUE(LoadEnds(window));
    TestBrowser::Run(window, [](TestBrowser& b) {
      for (int row = 0; row < b.content_list().GetItemCount(); ++row) {
        const BOX_PAGE_RECORD* page = PageOf(b.content_list().GetItemData(row));
        EXPECT_TRUE(page == nullptr) << "the first document's page is left at row " << row;
      }
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser);
}

}  // namespace loader_test
