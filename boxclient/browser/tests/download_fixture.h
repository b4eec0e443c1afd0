// Downloads from a simulated device for the tests: a device of chosen
// pages, the browser noting message 1029, one download run through a
// progress window of the browser, and the output files read back by
// their own readers (tiffinfo, pdfinfo and qpdf, djpeg).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/download_engine.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_map.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/page_files.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace download_fixture {

using browser_fixture::Connect;
using browser_fixture::kAddress;
using browser_fixture::RunBrowser;
using browser_fixture::TestBrowser;
namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
using mfd::test::PdfPages;
using mfd::test::TiffPages;

constexpr DWORD kBox = 1;

struct PageSpec {
  int colour_mode;
  int attribute;
};

// Box 1 holding documents 1, 2, ... of `documents`' pages: 1-bit pages for
// colour modes 0 and 1, grey pictures for the others (their raw form is a
// JPEG stream).
inline fs::path WriteDevice(const std::vector<std::vector<PageSpec>>& documents) {
  const fs::path folder = mfd::test::SandboxDir() / "device";
  fs::create_directories(folder);
  std::string items;
  int number = 0;
  for (const std::vector<PageSpec>& pages : documents) {
    std::string page_items;
    for (const PageSpec& page : pages) {
      const bool bw = page.colour_mode == 0 || page.colour_mode == 1;
      page_items += (page_items.empty() ? "" : ",") + std::string(R"({"generate": {"kind": ")") +
                    (bw ? "bw" : "grey") + R"(", "width": 160, "height": 120}, "colour_mode": )" +
                    std::to_string(page.colour_mode) + R"(, "attribute": )" +
                    std::to_string(page.attribute) + R"(, "dpi": 200, "paper": 9})";
    }
    items += (items.empty() ? "" : ",") + std::string(R"({"kind": "document", "number": )") +
             std::to_string(++number) + R"(, "name": "Doc", "pages": [)" + page_items + "]}";
  }
  std::ofstream(folder / "device.json")
      << R"({"name": "Download device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [)" << items << "]}]}";
  return folder;
}

inline fs::path WriteDevice(const std::vector<PageSpec>& pages) {
  return WriteDevice(std::vector<std::vector<PageSpec>>{pages});
}

// The browser, noting message 1029 (delete after a download).
class DownloadBrowser : public TestBrowser {
 public:
  DownloadBrowser() : TestBrowser(0) {}
  std::atomic<int> delete_notices{0};
  std::atomic<bool> marker_seen{false};
  static constexpr UINT kMarker = WM_APP + 7;

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<DownloadBrowser>(TestBrowser::GetMessageMap())
            .OnMessage(mfd::boxlib::kMsgDeleteAfterDownload, &DownloadBrowser::OnDelete)
            .OnMessage(kMarker, &DownloadBrowser::OnMarker);
    return &map;
  }

 private:
  LRESULT OnDelete(WPARAM, LPARAM) {
    ++delete_notices;
    return 0;
  }
  LRESULT OnMarker(WPARAM, LPARAM) {
    marker_seen = true;
    return 0;
  }
};

// What the save command and the save-as dialog leave for a download.
struct SaveRequest {
  std::string name = "doc";  // in the sandbox's "out" folder
  std::string extension;
  int format = 0;
  int transfer_answer = 0;
  DWORD document = 1;
  // Waits for the browser's status to tell the outcome (text 350 or 351).
  bool read_status = false;
};

struct Outcome {
  int state = -1;
  int delete_notices = 0;
  int unlocks = 0;
  std::string status;  // pane 0 once it told the outcome, with read_status
};

inline fs::path OutFolder() { return mfd::test::SandboxDir() / "out"; }

// Unlock requests the device served for `document`.
inline int UnlockCount(mfd::test::BoxDevicePeer& peer, DWORD document) {
  const std::string log = peer.Log(kAddress);
  const std::string unlock = R"("method": "DELETE", "path": "/boxes/1/documents/)" +
                             std::to_string(document) + R"(/lock")";
  int count = 0;
  for (std::size_t at = log.find(unlock); at != std::string::npos; at = log.find(unlock, at + 1)) {
    ++count;
  }
  return count;
}

// On the browser's thread while the download runs: the progress window.
using During = std::function<void(HWND browser, CSHLIBDownLoadInProgress* progress)>;

// Chooses every page of the request's document, locks it as the save command does and
// downloads it through a progress window of the browser; `during` runs on
// the test's thread meanwhile.
inline Outcome RunDownload(mfd::test::BoxDevicePeer& peer, const SaveRequest& request,
                    const During& during = nullptr) {
  Outcome outcome;
  EXPECT_TRUE(Connect(peer, kAddress));
  CSHLIBBackEndData& back_end = TheBackEnd();
  back_end.selection() = BoxSelection{kBox, "", 0, request.document};
  CSHLIBException error;
  BoxBlock<BOX_PAGE_RECORD> records;
  const int count = back_end.GetPagePropertyList(request.document, 0, kBox, &error, &records);
  EXPECT_GT(count, 0) << error.GetCode();
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** tail = &head;
  for (int i = 0; i < count; ++i) {
    *tail = NewPageNode(0, request.document, records.get()[i]);
    tail = &(*tail)->next;
  }
  ReplaceSelectedPages(head);
  TheSelection().document_name = "Doc";
  EXPECT_EQ(back_end.LockDocument(request.document, 0, &error), 1) << error.GetCode();
  fs::create_directories(OutFolder());
  SHLIBBrowserState& state = TheBrowserState();
  state.download_target_path = (OutFolder() / request.name).string();
  state.download_target_extension = request.extension;
  state.download_format_index = request.format;
  state.transfer_answer = request.transfer_answer;
  state.download_state = 0;
  const int unlocks_before = UnlockCount(peer, request.document);
  DownloadJob job = DownloadJob::FromSelection(state, TheSelection(), back_end.selection());

  DownloadBrowser browser;
  RunBrowser(
      0,
      [&](HWND window) {
        CSHLIBDownLoadInProgress* progress = nullptr;
        TestBrowser::Run(window, [&](TestBrowser& b) {
          progress = new CSHLIBDownLoadInProgress(&b, state, back_end, std::move(job));
          ASSERT_TRUE(progress->Create());
          b.EnableWindow(FALSE);
          progress->ShowWindow(SW_SHOW);
        });
        ASSERT_NE(progress, nullptr);
        if (during) during(window, progress);
        ASSERT_NE(progress->download(), nullptr);
        HANDLE thread = progress->download()->m_hThread;
        EXPECT_TRUE(mfd::test::WaitUntil(
            [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
            std::chrono::seconds(60)));
        // Posted after the engine's own posts: once it arrives, 1029 has too.
        ::PostMessage(window, DownloadBrowser::kMarker, 0, 0);
        EXPECT_TRUE(mfd::test::WaitUntil([&] { return browser.marker_seen.load(); },
                                         std::chrono::seconds(10)));
        outcome.unlocks = UnlockCount(peer, request.document) - unlocks_before;
        if (request.read_status) {
          const std::string told[] = {browser_fixture::Text(350), browser_fixture::Text(351)};
          mfd::test::WaitUntil(
              [&] {
                TestBrowser::Run(window,
                                 [&](TestBrowser& b) { outcome.status = b.status_bar().GetText(0); });
                return outcome.status == told[0] || outcome.status == told[1];
              },
              std::chrono::seconds(10));
        }
        TestBrowser::Run(window, [&](TestBrowser& b) {
          EXPECT_FALSE(::IsWindowVisible(progress->m_hWnd));
          EXPECT_TRUE(b.IsWindowEnabled());
          delete progress;
          // The lock handed to the browser's delete goes, as the delete ends.
          if (browser.delete_notices > 0) back_end.UnlockDocument(request.document, 0, 0, &error);
          b.CloseBrowser();
        });
      },
      &browser);
  outcome.state = state.download_state;
  // The next browser's status bar would show this download's outcome.
  state.download_state = 0;
  outcome.delete_notices = browser.delete_notices;
  return outcome;
}

// The files of the out folder, by name.
inline std::vector<std::string> OutFiles() {
  std::vector<std::string> names;
  if (!fs::exists(OutFolder())) return names;
  for (const auto& entry : fs::directory_iterator(OutFolder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each file checked by its own reader: pages for TIFF and PDF, 1 for JPEG.
inline int PagesOf(const std::string& name) { return mfd::test::PagesOf(OutFolder() / name); }

// A file of the user's that a download must leave alone unless told.
constexpr char kUsersBytes[] = "the user's own file";

inline void WriteUsersFile(const std::string& name) {
  fs::create_directories(OutFolder());
  std::ofstream(OutFolder() / name) << kUsersBytes;
}

inline bool IsUsersFile(const std::string& name) {
  std::ifstream file(OutFolder() / name);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return text == kUsersBytes;
}

inline HANDLE EngineThread(CSHLIBDownLoadInProgress* progress) {
  return progress->download() != nullptr ? progress->download()->m_hThread : nullptr;
}

// Answers each overwrite question with `answer` until the engine ends;
// the number of questions asked.
inline int AnswerQuestions(CSHLIBDownLoadInProgress* progress,
                    const std::function<void(HWND question)>& answer) {
  int questions = 0;
  HANDLE thread = EngineThread(progress);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0 &&
         std::chrono::steady_clock::now() < deadline) {
    auto question = automation::WaitForDialog(mfd::boxlib::kOverwriteTemplate,
                                              std::chrono::milliseconds(100));
    if (!question) continue;
    ++questions;
    answer(*question);
    EXPECT_TRUE(automation::WaitForWindowGone(*question));
  }
  return questions;
}

// Waits until the progress window announces page `page` ("Page 2 of 3"):
// the pages before it are written by then.
inline bool WaitForPage(CSHLIBDownLoadInProgress* progress, int page) {
  const std::string format = browser_fixture::Text(479);
  const std::string shown = format.substr(0, format.find("%d")) + std::to_string(page) + " ";
  return mfd::test::WaitUntil(
      [&] {
        auto text = automation::GetText(progress->m_hWnd, mfd::boxlib::kIdDownloadPageCount);
        return text && text->starts_with(shown);
      },
      std::chrono::seconds(30));
}

// The user's Stop (the progress window's Cancel), on the browser's thread.
inline void PressStop(HWND browser, CSHLIBDownLoadInProgress* progress) {
  TestBrowser::Run(browser, [&](TestBrowser&) { progress->SendMessage(WM_COMMAND, IDCANCEL, 0); });
}

// What the person was told until the engine ended: every message box
// (answered OK) and how many overwrite questions came (answered Yes).
struct Told {
  std::vector<std::string> boxes;
  int questions = 0;
};

inline Told AnswerUntilTheEnd(CSHLIBDownLoadInProgress* progress) {
  Told told;
  HANDLE thread = EngineThread(progress);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0 &&
         std::chrono::steady_clock::now() < deadline) {
    if (auto box = automation::AnswerMessageBox(IDOK, std::chrono::milliseconds(50)); box) {
      told.boxes.push_back(box->text);
    }
    if (auto question = automation::WaitForDialog(mfd::boxlib::kOverwriteTemplate,
                                                  std::chrono::milliseconds(50))) {
      ++told.questions;
      (void)automation::Click(*question, mfd::boxlib::kIdOverwriteYes);
      (void)automation::WaitForWindowGone(*question);
    }
  }
  return told;
}

}  // namespace download_fixture
