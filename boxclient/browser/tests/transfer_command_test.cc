// The transfer command against the simulated device: nothing without a
// chosen page, the question and its Cancel, the save-as types the pages
// allow, TWAIN mode ending with the answer and the document locked, a
// lock the device refuses, and the whole save: question, save-as dialog,
// download and the delete the answer asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/browser/tests/download_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "boxclient/selection.h"
#include "platform/ui/automation.h"
#include "platform/ui/file_dialog.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace transfer_command_test {

using namespace browser_fixture;  // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
using namespace mfd::boxlib;  // NOLINT: the browser's ids

constexpr char kDevice[] = "Transfer device";
constexpr char kBox[] = "007 Scans";

// Pages as (colour mode, attribute).
using Pages = std::vector<std::pair<int, int>>;

std::string Document(int number, const char* name, const Pages& pages) {
  std::string items;
  for (const auto& [mode, attribute] : pages) {
    const bool bw = mode == 0 || mode == 1;
    items += std::string(items.empty() ? "" : ", ") + R"({"generate": {"kind": ")" +
             (bw ? "bw" : "grey") + R"(", "width": 32, "height": 24}, "colour_mode": )" +
             std::to_string(mode) + R"(, "attribute": )" + std::to_string(attribute) +
             R"(, "dpi": 100, "paper": 9})";
  }
  return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": ")" + name +
         R"(", "colour_mode": )" + std::to_string(pages.empty() ? 0 : pages[0].first) +
         R"(, "attribute": )" + std::to_string(pages.empty() ? 0 : pages[0].second) +
         R"(, "pages": [)" + items + "]}";
}

const Pages kMemoPages = {{0, 0}, {0, 0}, {1, 0}};

// Box 7 "Scans": 1 "Memo" (three black-and-white pages), 2 "Faxes" (every
// page of attribute 2), 3 "Empty" (no pages), 4 "Letter" (one page) and
// folder 10 "Letters" holding 11 "Note" (one page).
fs::path WriteDevice() {
  const fs::path folder = mfd::test::SandboxDir() / "transfer_device";
  fs::create_directories(folder);
  std::ofstream(folder / "device.json")
      << R"({"name": "Transfer", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 7, "name": "Scans", "items": [)"
      << Document(1, "Memo", kMemoPages) << ", "
      << Document(2, "Faxes", {{0, 2}, {2, 2}}) << ", " << Document(3, "Empty", {}) << ", "
      << Document(4, "Letter", {{0, 0}}) << ", "
      << R"({"kind": "folder", "number": 10, "name": "Letters", "items": [)"
      << Document(11, "Note", {{0, 0}}) << "]}]}]}";
  return folder;
}

// "METHOD path" of each request for a lock, an unlock, a delete or a
// document's pages.
std::vector<std::string> Traffic(const std::string& log) {
  std::vector<std::string> traffic;
  const std::string method_key = R"("method": ")";
  for (std::size_t at = log.find(method_key); at != std::string::npos;
       at = log.find(method_key, at + 1)) {
    const std::size_t method = at + method_key.size();
    const std::string verb = log.substr(method, log.find('"', method) - method);
    const std::size_t path_at = log.find(R"("path": ")", method) + 9;
    const std::string path = log.substr(path_at, log.find('"', path_at) - path_at);
    if (path.ends_with("/lock") || path.ends_with("/pages") || verb == "DELETE") {
      traffic.push_back(verb + " " + path);
    }
  }
  return traffic;
}

class BoxlibTransferCommand : public TreeBrowserTest {
 protected:
  BoxlibTransferCommand() : TreeBrowserTest(WriteDevice(), kDevice) {}

  void TearDown() override {
    ReplaceSelectedPages(nullptr);
    TreeBrowserTest::TearDown();
    TheBrowserState().transfer_answer = 0;
  }

  // The item at `path` opened in the details view: the empty document
  // has no page to draw.
  testing::AssertionResult Open(HWND window, const std::vector<std::string>& path) const {
    RETURN_FAILURE_IF_NOT_OK(automation::ClickMenuItem(window, kCmdDetailsView));
    return OpenPath(window, path);
  }

  static int RowCount(HWND window) {
    int rows = 0;
    TestBrowser::Run(window, [&](TestBrowser& b) { rows = b.content_list().GetItemCount(); });
    return rows;
  }

  // Transfer pressed and the question answered `answer`.
  static automation::MessageBoxInfo PressTransfer(HWND window, int answer) {
    EXPECT_OK(automation::Click(window, kIdTransferButton));
    auto question = automation::AnswerMessageBox(answer);
    EXPECT_OK(question);
    return question.ok() ? *question : automation::MessageBoxInfo{};
  }

  static HWND WaitForSaveAs() {
    auto dialog = automation::WaitForWindow(
        {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
    EXPECT_OK(dialog);
    return dialog.ok() ? *dialog : nullptr;
  }

  // The download's progress window, once the save has made it.
  static CSHLIBDownLoadInProgress* WaitForProgress(HWND window) {
    CSHLIBDownLoadInProgress* progress = nullptr;
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] {
          TestBrowser::Run(window, [&](TestBrowser& b) { progress = b.downloads().progress(); });
          return progress != nullptr;
        },
        std::chrono::seconds(20)));
    return progress;
  }

  std::vector<std::string> TrafficSince(std::size_t before) {
    std::vector<std::string> all = Traffic(peer_.Log(kAddress));
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  }
  std::size_t TrafficSize() { return Traffic(peer_.Log(kAddress)).size(); }

};

// Pages marked as chosen but no row selected: no question, nothing sent.
TEST_F(BoxlibTransferCommand, PagesWithoutASelectedRowDoNothing) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(Open(window, {kBox, "Memo"}));
    TestBrowser::Run(window, [](TestBrowser& b) {
      ASSERT_EQ(b.content_list().GetNextItem(-1, LVNI_SELECTED), -1);
      b.selection_marks().page_selection = true;
      TheBrowserState().list_selection_active = true;
    });
    const std::size_t before = TrafficSize();
    ASSERT_OK(automation::Click(window, kIdTransferButton));
    TestBrowser::Run(window, [](TestBrowser&) {});
    EXPECT_FALSE(automation::WaitForMessageBox(std::chrono::milliseconds(300)).ok());
    EXPECT_TRUE(TrafficSince(before).empty());
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The question (text 31, caption 6, Yes/No/Cancel): Cancel frees the old
// page list and changes nothing else.
TEST_F(BoxlibTransferCommand, CancelAtTheQuestionChangesNothing) {
  BOX_PAGE_RECORD old_page{};
  old_page.number = 9;
  ReplaceSelectedPages(NewPageNode(0, 4, old_page));
  TheBrowserState().transfer_answer = IDNO;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(Open(window, {kBox, "Memo"}));
    const std::size_t before = TrafficSize();
    const automation::MessageBoxInfo question = PressTransfer(window, IDCANCEL);
    EXPECT_EQ(question.caption, Text(6));
    EXPECT_EQ(question.text, Text(31));
    EXPECT_EQ(question.type & (MB_TYPEMASK | MB_ICONMASK),
              static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
    TestBrowser::Run(window, [](TestBrowser& b) {
      EXPECT_TRUE(b.IsWindowEnabled());
      EXPECT_EQ(b.downloads().progress(), nullptr);
    });
    EXPECT_FALSE(automation::WaitForWindow({std::nullopt, std::nullopt,
                                            automation::Kind::kFileDialog, true},
                                           std::chrono::milliseconds(300))
                     .ok());
    EXPECT_EQ(TheSelection().pages, nullptr);
    EXPECT_EQ(TheBrowserState().transfer_answer, IDNO);
    EXPECT_TRUE(TrafficSince(before).empty());
    EXPECT_EQ(RowCount(window), 3);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The save-as dialog offers what the document's pages allow, named after
// the document: every page of attribute 2 opens on the second TIFF type
// without JPEG. Cancel there locks nothing.
TEST_F(BoxlibTransferCommand, TheSaveAsTypesFollowTheDocumentsPages) {
  const struct {
    const char* document;
    std::size_t types;
    int shown_type;  // 0-based
  } cases[] = {
      {"Memo", 4, 2},
      {"Faxes", 3, 1},
  };
  RunBrowser(0, [&](HWND window) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.document);
      ASSERT_TRUE(Open(window, {kBox, c.document}));
      const std::size_t before = TrafficSize();
      PressTransfer(window, IDNO);
      HWND dialog = WaitForSaveAs();
      ASSERT_NE(dialog, nullptr);
      auto types = automation::GetItems(dialog, kFileTypeComboId);
      ASSERT_OK(types);
      EXPECT_EQ(types->size(), c.types);
      EXPECT_EQ(types->back(), c.types == 4 ? Text(306) + "(*.jpg)" : Text(224) + " (*.pdf)");
      EXPECT_EQ(*automation::GetSelection(dialog, kFileTypeComboId), c.shown_type);
      EXPECT_EQ(*automation::GetText(dialog, kFileNameEditId), c.document);
      ASSERT_OK(automation::Click(dialog, IDCANCEL));
      ASSERT_TRUE(automation::WaitForWindowGone(dialog));
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_EQ(b.downloads().page_choice().format_class, 0);
        EXPECT_TRUE(b.IsWindowEnabled());
      });
      EXPECT_EQ(TrafficSince(before), std::vector<std::string>{});
    }
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The pages sorted against their order (by name, falling), every page
// chosen: the transfer's page list holds them in the document's order, so
// the saved file does too.
TEST_F(BoxlibTransferCommand, ChosenPagesKeepTheDocumentsOrderWhateverTheSort) {
  // The sort is remembered: the tests after this one start unsorted.
  struct Unsorted {
    ~Unsorted() {
      TheBrowserState().sort_column = -1;
      TheBrowserState().sort_ascending = true;
    }
  } unsorted;
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(Open(window, {kBox, "Memo"}));
    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 0));
    ASSERT_OK(automation::ClickColumn(window, kIdContentList, 0));
    ASSERT_EQ(RowTexts(window), (std::vector<std::string>{"Page 3", "Page 2", "Page 1"}));
    TestBrowser::Run(window, [](TestBrowser& b) {
      b.content_list().SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
      ASSERT_TRUE(b.BuildSelectedPageList(b.content_list().GetNextItem(-1, LVNI_SELECTED) + 1, nullptr));
      std::vector<DWORD> order;
      for (const SHLIB_PAGE_NODE* node = TheSelection().pages; node != nullptr; node = node->next) {
        order.push_back(node->page);
      }
      EXPECT_EQ(order, (std::vector<DWORD>{1, 2, 3}));
    });
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// The device names its documents: the save-as dialog proposes the name as
// the automatic download cleans it, and taking the proposal in the folder
// the user chose saves there, whatever folders the device's name names.
TEST_F(BoxlibTransferCommand, AProposedNameSavesInsideTheChosenFolder) {
  const struct {
    const char* device_name;
    const char* proposed;
  } cases[] = {
      {"../x", ".._x"},
      {"/abs/x", "_abs_x"},
      {"a/../../x", "a_.._.._x"},
  };
  const fs::path chosen = download_fixture::OutFolder() / "chosen";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device_name);
    fs::remove_all(download_fixture::OutFolder());
    fs::create_directories(chosen / "a");
    ASSERT_TRUE(Connect(peer_));
    ASSERT_TRUE(peer_.Control(kAddress, "document",
                              R"({"box": 7, "folder": 0, "document": )" +
                                  Document(1, c.device_name, kMemoPages) + "}"));
    TestBrowser browser(0);
    browser.navigate_tree = true;
    RunBrowser(0, [&](HWND window) {
      ASSERT_TRUE(Open(window, {kBox, c.device_name}));
      PressTransfer(window, IDNO);
      HWND dialog = WaitForSaveAs();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(*automation::GetText(dialog, kFileNameEditId), c.proposed);
      // The person browses to the folder the bare name goes in.
      ASSERT_OK(automation::Click(dialog, kBrowseButtonId));
      auto browse = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFolderDialog, true});
      ASSERT_OK(browse);
      ASSERT_OK(automation::SetText(*browse, kFileNameEditId, chosen.string()));
      ASSERT_OK(automation::Click(*browse, IDOK));
      ASSERT_OK(automation::WaitForWindowGone(*browse));
      ASSERT_OK(automation::Select(dialog, kFileTypeComboId, 2));  // PDF
      ASSERT_OK(automation::Click(dialog, IDOK));
      CSHLIBDownLoadInProgress* progress = WaitForProgress(window);
      ASSERT_NE(progress, nullptr);
      HANDLE thread = download_fixture::EngineThread(progress);
      ASSERT_NE(thread, nullptr);
      EXPECT_TRUE(mfd::test::WaitUntil(
          [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
          std::chrono::seconds(60)));
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    }, &browser);
    EXPECT_EQ(mfd::test::PagesOf(chosen / (std::string(c.proposed) + ".pdf")), 3);
    EXPECT_FALSE(fs::exists(download_fixture::OutFolder() / "x.pdf"));
    EXPECT_FALSE(fs::exists(chosen / "x.pdf"));
    EXPECT_FALSE(fs::exists("/abs"));
  }
  ASSERT_TRUE(peer_.Control(kAddress, "document",
                            R"({"box": 7, "folder": 0, "document": )" +
                                Document(1, "Memo", kMemoPages) + "}"));
}

// TWAIN mode: the browser ends with the answer, the chosen pages listed
// for the data source and the document locked on the device (the unlock
// the data source sends at its end succeeds). A document of no pages is
// locked all the same.
TEST_F(BoxlibTransferCommand, TwainModeEndsWithTheAnswerAndTheDocumentLocked) {
  const struct {
    const char* name;
    std::vector<std::string> path;
    std::vector<std::string> rows;
    int answer;
    DWORD document;
    std::vector<DWORD> pages;
    BYTE whole_document;
  } cases[] = {
      {"the tree's document, Yes", {kBox, "Memo"}, {}, IDYES, 1, {1, 2, 3}, 1},
      {"a document row of the box, No", {kBox}, {"Letter"}, IDNO, 4, {1}, 1},
      {"pages of the pages view", {kBox, "Memo"}, {"Page 1", "Page 3"}, IDYES, 1, {1, 3}, 0},
      {"a document of no pages", {kBox, "Empty"}, {}, IDNO, 3, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBrowser browser(1);
    browser.navigate_tree = true;
    std::size_t before = 0;
    const INT_PTR result = RunBrowser(1, [&](HWND window) {
      ASSERT_TRUE(Open(window, c.path));
      if (!c.rows.empty()) {
        ASSERT_TRUE(SelectRows(window, c.rows));
      }
      before = TrafficSize();
      EXPECT_EQ(PressTransfer(window, c.answer).caption, Text(35));
      EXPECT_TRUE(automation::WaitForWindowGone(window));
    }, &browser);
    EXPECT_EQ(result, c.answer);
    const std::string lock = "/boxes/7/documents/" + std::to_string(c.document) + "/lock";
    const std::vector<std::string> traffic = TrafficSince(before);
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.back(), "POST " + lock);
    std::vector<DWORD> pages;
    for (const SHLIB_PAGE_NODE* node = TheSelection().pages; node != nullptr; node = node->next) {
      EXPECT_EQ(node->document, c.document);
      pages.push_back(node->page);
    }
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(TheSelection().page_total, static_cast<int>(c.pages.size()));
    EXPECT_EQ(TheSelection().whole_document, c.whole_document);
    CSHLIBException error;
    EXPECT_EQ(TheBackEnd().UnlockDocument(c.document, 0, 0, &error), 1) << error.GetCode();
  }
}

// The device refuses the lock with 20 (the document changed): text 425
// with the error, the browser stays, and the document's pages are read
// again; in stand-alone mode after the save-as dialog.
TEST_F(BoxlibTransferCommand, ALockRefusedWith20IsToldAndTheViewReloaded) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "stand-alone" : "TWAIN");
    ASSERT_TRUE(Connect(peer_));
    TestBrowser browser(mode);
    browser.navigate_tree = true;
    const INT_PTR result = RunBrowser(mode, [&](HWND window) {
      ASSERT_TRUE(Open(window, {kBox, "Memo"}));
      ASSERT_TRUE(peer_.Control(kAddress, "fault",
                                R"({"operation": "lock", "code": 20, "count": 1})"));
      const std::size_t before = TrafficSize();
      PressTransfer(window, IDYES);
      if (mode == 0) {
        HWND dialog = WaitForSaveAs();
        ASSERT_NE(dialog, nullptr);
        ASSERT_OK(automation::SetText(dialog, kFileNameEditId,
                                      (mfd::test::SandboxDir() / "memo").string()));
        ASSERT_OK(automation::Click(dialog, IDOK));
      }
      auto failure = automation::AnswerMessageBox(IDOK);
      ASSERT_OK(failure);
      EXPECT_EQ(failure->caption, Text(355));
      EXPECT_TRUE(failure->text.starts_with(Text(425) + "\n")) << failure->text;
      EXPECT_EQ(TheBackEnd().shrink_override(), -1) << "no download runs to set it back";
      ASSERT_TRUE(LoadEnds(window, kLoadLimit));
      EXPECT_EQ(TrafficSince(before),
                (std::vector<std::string>{"POST /boxes/7/documents/1/lock",
                                          "GET /boxes/7/documents/1/pages"}));
      EXPECT_EQ(RowCount(window), 3);
      TestBrowser::Run(window, [](TestBrowser& b) {
        EXPECT_EQ(b.status_bitmap_id(), kStatusConnectedBitmap);
        EXPECT_TRUE(b.IsWindowEnabled());
        EXPECT_EQ(b.downloads().progress(), nullptr);
      });
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    }, &browser);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(fs::exists(mfd::test::SandboxDir() / "memo.pdf"));
  }
}

// A document row of the box saved while the device says the document
// changed: the box's level is read again, and the page list the transfer
// hung on the row goes with the old rows (the leak check sees it).
TEST_F(BoxlibTransferCommand, AReloadAfterALockRefusedWith20FreesTheRowsPageList) {
  RunBrowser(0, [&](HWND window) {
    ASSERT_TRUE(Open(window, {kBox}));
    ASSERT_TRUE(SelectRows(window, {"Memo"}));
    ASSERT_TRUE(peer_.Control(kAddress, "fault",
                              R"({"operation": "lock", "code": 20, "count": 1})"));
    PressTransfer(window, IDYES);
    HWND dialog = WaitForSaveAs();
    ASSERT_NE(dialog, nullptr);
    ASSERT_OK(automation::SetText(dialog, kFileNameEditId,
                                  (mfd::test::SandboxDir() / "memo").string()));
    ASSERT_OK(automation::Click(dialog, IDOK));
    auto failure = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(failure);
    EXPECT_TRUE(failure->text.starts_with(Text(425) + "\n")) << failure->text;
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    EXPECT_EQ(RowCount(window), 5);
    ASSERT_OK(automation::Click(window, kIdCloseButton));
  }, &browser_);
}

// Another thread lists a document of three pages while the pages view
// shows one of a single page: the view shown again from its page list and
// the transfer of its document read that list's own count.
TEST_F(BoxlibTransferCommand, APageListKeepsItsCountWhenAnotherDocumentIsListedLater) {
  const auto list_memo_elsewhere = [] {
    std::thread([] {
      CSHLIBException error;
      BoxBlock<BOX_PAGE_RECORD> records;
      EXPECT_EQ(TheBackEnd().GetPagePropertyList(1, 0, 7, &error, &records), 3);
    }).join();
  };
  TestBrowser browser(1);
  browser.navigate_tree = true;
  const INT_PTR result = RunBrowser(1, [&](HWND window) {
    ASSERT_TRUE(Open(window, {kBox, "Letter"}));
    list_memo_elsewhere();
    ASSERT_OK(automation::ClickToolButton(window, kIdToolBar, kCmdThumbnailsView));
    ASSERT_TRUE(LoadEnds(window, kLoadLimit));
    EXPECT_EQ(RowCount(window), 1);
    list_memo_elsewhere();
    PressTransfer(window, IDYES);
    EXPECT_TRUE(automation::WaitForWindowGone(window));
  }, &browser);
  EXPECT_EQ(result, IDYES);
  std::vector<DWORD> pages;
  for (const SHLIB_PAGE_NODE* node = TheSelection().pages; node != nullptr; node = node->next) {
    pages.push_back(node->page);
  }
  EXPECT_EQ(pages, std::vector<DWORD>{1});
  EXPECT_EQ(TheSelection().page_total, 1);
  CSHLIBException error;
  EXPECT_EQ(TheBackEnd().UnlockDocument(4, 0, 0, &error), 1) << error.GetCode();
}

// The whole save: the question answered, a type and name in the save-as
// dialog, the download, then the delete Yes asked for. A page skipped at
// the overwrite question keeps the document on the device, and so does
// Return at the question: deleting is never the default.
TEST_F(BoxlibTransferCommand, ASaveDownloadsThenDeletesTheDocumentOnlyAfterYes) {
  const struct {
    const char* name;
    bool yes;  // else Return at the question
    int type;  // 1-based
    std::vector<std::string> existing;
    std::vector<std::string> files;
    bool deleted;
  } cases[] = {
      {"Yes, as one PDF", true, 3, {}, {"memo.pdf"}, true},
      {"Yes, as TIFF pages, page 2 skipped", true, 1, {"memo - 2.tif"},
       {"memo - 1.tif", "memo - 2.tif", "memo - 3.tif"}, false},
      {"Return, as one PDF", false, 3, {}, {"memo.pdf"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(download_fixture::OutFolder());
    for (const std::string& name : c.existing) download_fixture::WriteUsersFile(name);
    fs::create_directories(download_fixture::OutFolder());
    ASSERT_TRUE(Connect(peer_));
    // Memo again as it was, should an earlier case have deleted it.
    ASSERT_TRUE(peer_.Control(kAddress, "document",
                              R"({"box": 7, "folder": 0, "document": )" +
                                  Document(1, "Memo", kMemoPages) + "}"));
    TestBrowser browser(0);
    browser.navigate_tree = true;
    std::size_t before = 0;
    RunBrowser(0, [&](HWND window) {
      ASSERT_TRUE(Open(window, {kBox, "Memo"}));
      before = TrafficSize();
      if (c.yes) {
        PressTransfer(window, IDYES);
      } else {
        ASSERT_OK(automation::Click(window, kIdTransferButton));
        auto question = automation::WaitForMessageBox();
        ASSERT_OK(question);
        ASSERT_OK(automation::PressKey(question->hwnd, 0, VK_RETURN));
        ASSERT_OK(automation::WaitForWindowGone(question->hwnd));
      }
      HWND dialog = WaitForSaveAs();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(TheBrowserState().transfer_answer, c.yes ? IDYES : IDNO);
      ASSERT_OK(automation::Select(dialog, kFileTypeComboId, c.type - 1));
      ASSERT_OK(automation::SetText(dialog, kFileNameEditId,
                                    (download_fixture::OutFolder() / "memo").string()));
      ASSERT_OK(automation::Click(dialog, IDOK));
      CSHLIBDownLoadInProgress* progress = WaitForProgress(window);
      ASSERT_NE(progress, nullptr);
      const int questions = download_fixture::AnswerQuestions(progress, [](HWND question) {
        ASSERT_OK(automation::Click(question, kIdOverwriteNo));
      });
      EXPECT_EQ(questions, static_cast<int>(c.existing.size()));
      HANDLE thread = download_fixture::EngineThread(progress);
      ASSERT_NE(thread, nullptr);
      EXPECT_TRUE(mfd::test::WaitUntil(
          [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
          std::chrono::seconds(60)));
      if (c.deleted) {
        EXPECT_TRUE(mfd::test::WaitUntil(
            [&] {
              const std::vector<std::string> traffic = TrafficSince(before);
              return std::find(traffic.begin(), traffic.end(), "DELETE /boxes/7/documents/1") != traffic.end();
            },
            std::chrono::seconds(20)));
      }
      TestBrowser::Run(window, [](TestBrowser& b) { EXPECT_TRUE(b.IsWindowEnabled()); });
      // Posted after the engine's own posts: a delete it asked for runs first.
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    }, &browser);
    const std::vector<std::string> traffic = TrafficSince(before);
    ASSERT_FALSE(traffic.empty());
    EXPECT_EQ(traffic.front(), "POST /boxes/7/documents/1/lock");
    if (c.deleted) {
      // The next document is then shown with its pages.
      const auto deleted = std::find(traffic.begin(), traffic.end(), "DELETE /boxes/7/documents/1");
      ASSERT_NE(deleted, traffic.end());
      EXPECT_EQ(std::vector<std::string>(deleted + 1, traffic.end()),
                std::vector<std::string>{"GET /boxes/7/documents/2/pages"});
    } else {
      EXPECT_EQ(traffic.back(), "DELETE /boxes/7/documents/1/lock");
    }
    EXPECT_EQ(download_fixture::OutFiles(), c.files);
    for (const std::string& file : c.files) {
      if (std::find(c.existing.begin(), c.existing.end(), file) != c.existing.end()) {
        EXPECT_TRUE(download_fixture::IsUsersFile(file)) << file;
      } else {
        EXPECT_EQ(download_fixture::PagesOf(file), file.ends_with(".pdf") ? 3 : 1) << file;
      }
    }
  }
}

// The progress window shows the document under the folder it lies in,
// whether the tree or the folder's list chose it; a document at the top
// level of the box shows alone, also after a folder was visited.
TEST_F(BoxlibTransferCommand, TheProgressWindowNamesTheDocumentsFolder) {
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> opened;  // tree paths, in order
    std::vector<std::string> rows;
    const char* file;
    int pages;
    const char* shown;
  } cases[] = {
      {"the tree's document in a folder", {{kBox, "Letters", "Note"}}, {}, "note.pdf", 1,
       "Letters\\Note"},
      {"a document row of the folder", {{kBox, "Letters"}}, {"Note"}, "note.pdf", 1,
       "Letters\\Note"},
      {"the tree's document of the box", {{kBox, "Memo"}}, {}, "memo.pdf", 3, "Memo"},
      {"a document row of the box after a folder", {{kBox, "Letters"}, {kBox}}, {"Letter"},
       "letter.pdf", 1, "Letter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(download_fixture::OutFolder());
    fs::create_directories(download_fixture::OutFolder());
    ASSERT_TRUE(Connect(peer_));
    TestBrowser browser(0);
    browser.navigate_tree = true;
    RunBrowser(0, [&](HWND window) {
      for (const std::vector<std::string>& path : c.opened) {
        ASSERT_TRUE(Open(window, path));
      }
      if (!c.rows.empty()) {
        ASSERT_TRUE(SelectRows(window, c.rows));
      }
      PressTransfer(window, IDNO);
      HWND dialog = WaitForSaveAs();
      ASSERT_NE(dialog, nullptr);
      ASSERT_OK(automation::Select(dialog, kFileTypeComboId, 2));  // PDF
      const std::string base = fs::path(c.file).stem().string();
      ASSERT_OK(automation::SetText(dialog, kFileNameEditId,
                                    (download_fixture::OutFolder() / base).string()));
      ASSERT_OK(automation::Click(dialog, IDOK));
      CSHLIBDownLoadInProgress* progress = WaitForProgress(window);
      ASSERT_NE(progress, nullptr);
      HANDLE thread = download_fixture::EngineThread(progress);
      ASSERT_NE(thread, nullptr);
      EXPECT_TRUE(mfd::test::WaitUntil(
          [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
          std::chrono::seconds(60)));
      std::string shown;
      TestBrowser::Run(window, [&](TestBrowser& b) {
        ASSERT_EQ(b.downloads().progress(), progress);
        shown = progress->GetDlgItemText(kIdDownloadFileName);
      });
      EXPECT_EQ(shown, c.shown);
      ASSERT_OK(automation::Click(window, kIdCloseButton));
    }, &browser);
    EXPECT_EQ(download_fixture::PagesOf(c.file), c.pages);
  }
}

}  // namespace transfer_command_test
