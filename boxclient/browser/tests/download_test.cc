// The stand-alone download from a simulated device: the files each type
// writes and their names, the overwrite question, Cancel, failures, the
// delete after a complete download, and the progress window.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <algorithm>
#include <iterator>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/download_engine.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "common/ansitext/ansi_text.h"
#include "platform/base/sanitizers.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_map.h"
#include "tests/support/assert_ok.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace download_test {

using browser_fixture::Connect;
using browser_fixture::RunBrowser;
using browser_fixture::TestBrowser;
using browser_fixture::Text;
namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;

constexpr char kAddress[] = "127.0.0.1";
constexpr DWORD kBox = 1;

struct PageSpec {
  int colour_mode;
  int attribute;
};

// Box 1 holding documents 1, 2, ... of `documents`' pages: 1-bit pages for
// colour modes 0 and 1, grey pictures for the others (their raw form is a
// JPEG stream).
fs::path WriteDevice(const std::vector<std::vector<PageSpec>>& documents) {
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

fs::path WriteDevice(const std::vector<PageSpec>& pages) {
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
            .OnMessage(WM_SHLIB_DELETE_AFTER_DOWNLOAD, &DownloadBrowser::OnDelete)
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
};

struct Outcome {
  int state = -1;
  int delete_notices = 0;
  int unlocks = 0;
};

fs::path OutFolder() { return mfd::test::SandboxDir() / "out"; }

// Unlock requests the device served for `document`.
int UnlockCount(mfd::test::BoxDevicePeer& peer, DWORD document) {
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
Outcome RunDownload(mfd::test::BoxDevicePeer& peer, const SaveRequest& request,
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

  DownloadBrowser browser;
  RunBrowser(
      0,
      [&](HWND window) {
        CSHLIBDownLoadInProgress* progress = nullptr;
        TestBrowser::Run(window, [&](TestBrowser& b) {
          progress = new CSHLIBDownLoadInProgress(&b);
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
  outcome.delete_notices = browser.delete_notices;
  return outcome;
}

// The files of the out folder, by name.
std::vector<std::string> OutFiles() {
  std::vector<std::string> names;
  if (!fs::exists(OutFolder())) return names;
  for (const auto& entry : fs::directory_iterator(OutFolder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The pages of a TIFF file as tiffinfo reads them; -1 when it is no
// sound TIFF file.
int TiffPages(const fs::path& file) {
  const auto run = mfd::test::RunProgram("/usr/bin/tiffinfo", {"-D", file.string()});
  if (!run.ended || run.exit_code != 0 || run.errors.find("rror") != std::string::npos) return -1;
  int pages = 0;
  for (std::size_t at = run.output.find("TIFF Directory"); at != std::string::npos;
       at = run.output.find("TIFF Directory", at + 1)) {
    ++pages;
  }
  return pages;
}

// The pages of a PDF file by pdfinfo, once qpdf finds it sound; -1 else.
int PdfPages(const fs::path& file) {
  const auto check = mfd::test::RunProgram("/usr/bin/qpdf", {"--check", file.string()});
  if (!check.ended || check.exit_code != 0) return -1;
  const auto run = mfd::test::RunProgram("/usr/bin/pdfinfo", {file.string()});
  if (!run.ended || run.exit_code != 0) return -1;
  const std::size_t at = run.output.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + 6));
}

bool IsJpeg(const fs::path& file) {
  const auto run = mfd::test::RunProgram("/usr/bin/djpeg", {"-outfile", "/dev/null", file.string()});
  return run.ended && run.exit_code == 0 && run.errors.empty();
}

// Each file checked by its own reader: pages for TIFF and PDF, 1 for JPEG.
int PagesOf(const std::string& name) {
  const fs::path file = OutFolder() / name;
  const std::string extension = file.extension().string();
  if (extension == ".tif") return TiffPages(file);
  if (extension == ".pdf") return PdfPages(file);
  if (extension == ".jpg") return IsJpeg(file) ? 1 : -1;
  return -1;
}

TEST(BoxlibDownload, EachTypeWritesItsFilesUnderTheirNames) {
  const struct Row {
    const char* reason;
    std::vector<PageSpec> pages;
    const char* extension;
    int format;
    std::vector<std::pair<std::string, int>> files;  // name, pages
  } rows[] = {
      {"type 1, two pages: a file each", {{0, 0}, {0, 0}}, "tif", 1,
       {{"doc - 1.tif", 1}, {"doc - 2.tif", 1}}},
      {"type 1, one page: the chosen name", {{0, 0}}, "tif", 1, {{"doc.tif", 1}}},
      {"type 3, five pages: one PDF", {{0, 0}, {1, 0}, {0, 2}, {2, 0}, {0, 0}}, "pdf", 3,
       {{"doc.pdf", 5}}},
      {"type 2, mixed: a picture page as JPEG, the other as TIFF", {{0, 0}, {0, 2}}, "tif", 2,
       {{"doc - 1.jpg", 1}, {"doc - 2.tif", 1}}},
      {"type 2, every page of attribute 2: one multi-page TIFF", {{0, 2}, {0, 2}, {1, 2}},
       "tif", 2, {{"doc.tif", 3}}},
      {"type 4, one page of attribute 10: a TIFF named so", {{10, 10}}, "jpg", 4,
       {{"doc.tif", 1}}},
      {"type 4, two pages: JPEG for a picture, TIFF for the other", {{0, 1}, {2, 2}}, "jpg", 4,
       {{"doc - 1.jpg", 1}, {"doc - 2.tif", 1}}},
      {"an unknown extension: single-page names completed as TIFF", {{0, 0}}, "xyz", 1,
       {{"doc.tif", 1}}},
  };
  std::vector<std::vector<PageSpec>> documents;
  for (const Row& row : rows) documents.push_back(row.pages);
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(documents).string()}});
  DWORD document = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    const Outcome outcome = RunDownload(
        peer, {.extension = row.extension, .format = row.format, .document = ++document});
    EXPECT_EQ(outcome.state, 1);
    EXPECT_EQ(outcome.unlocks, 1);
    std::vector<std::string> expected_names;
    for (const auto& [name, pages] : row.files) expected_names.push_back(name);
    ASSERT_EQ(OutFiles(), expected_names);
    for (const auto& [name, pages] : row.files) EXPECT_EQ(PagesOf(name), pages) << name;
  }
}

// A file of the user's that a download must leave alone unless told.
constexpr char kUsersBytes[] = "the user's own file";

void WriteUsersFile(const std::string& name) {
  fs::create_directories(OutFolder());
  std::ofstream(OutFolder() / name) << kUsersBytes;
}

bool IsUsersFile(const std::string& name) {
  std::ifstream file(OutFolder() / name);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return text == kUsersBytes;
}

HANDLE EngineThread(CSHLIBDownLoadInProgress* progress) {
  return progress->download() != nullptr ? progress->download()->m_hThread : nullptr;
}

// Answers each overwrite question with `answer` until the engine ends;
// the number of questions asked.
int AnswerQuestions(CSHLIBDownLoadInProgress* progress,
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

TEST(BoxlibDownload, TheOverwriteQuestionReplacesSkipsOrStops) {
  using Answer = std::function<void(HWND)>;
  const Answer click_yes_to_all = [](HWND q) {
    ASSERT_OK(automation::Click(q, mfd::boxlib::kIdOverwriteYesToAll));
  };
  const Answer enter = [](HWND q) {
    // The question opens with the focus on No.
    ASSERT_OK(automation::PressKey(q, mfd::boxlib::kIdOverwriteNo, VK_RETURN));
  };
  const Answer click_cancel = [](HWND q) {
    ASSERT_OK(automation::Click(q, mfd::boxlib::kIdOverwriteCancel));
  };
  const Answer escape = [](HWND q) {
    ASSERT_OK(automation::PressKey(q, mfd::boxlib::kIdOverwriteNo, VK_ESCAPE));
  };
  const struct Row {
    const char* reason;
    Answer answer;
    std::vector<std::string> existing;
    int questions;
    int state;
    std::vector<std::string> written;  // sound TIFF files afterwards
    std::vector<std::string> kept;     // the user's files still as they were
  } rows[] = {
      {"Yes to all on the first file silences the rest", click_yes_to_all,
       {"doc - 1.tif", "doc - 2.tif", "doc - 3.tif"}, 1, 1,
       {"doc - 1.tif", "doc - 2.tif", "doc - 3.tif"}, {}},
      {"No (Enter on the focused button) skips only that page", enter, {"doc - 2.tif"}, 1, 1,
       {"doc - 1.tif", "doc - 3.tif"}, {"doc - 2.tif"}},
      {"Cancel stops: the pages so far stay", click_cancel, {"doc - 2.tif"}, 1, 2,
       {"doc - 1.tif"}, {"doc - 2.tif"}},
      {"Escape acts as Cancel", escape, {"doc - 2.tif"}, 1, 2, {"doc - 1.tif"}, {"doc - 2.tif"}},
  };
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 0}, {0, 0}}).string()}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    for (const std::string& name : row.existing) WriteUsersFile(name);
    int questions = 0;
    // Asked to delete after the download: a skipped page keeps the document.
    const Outcome outcome =
        RunDownload(peer, {.extension = "tif", .format = 1, .transfer_answer = 6},
                    [&](HWND, CSHLIBDownLoadInProgress* progress) {
                      questions = AnswerQuestions(progress, row.answer);
                    });
    EXPECT_EQ(questions, row.questions);
    EXPECT_EQ(outcome.state, row.state);
    EXPECT_EQ(outcome.delete_notices, row.reason == rows[0].reason ? 1 : 0);
    EXPECT_EQ(outcome.unlocks, row.reason == rows[0].reason ? 0 : 1);
    std::vector<std::string> all = row.written;
    all.insert(all.end(), row.kept.begin(), row.kept.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(OutFiles(), all);
    for (const std::string& name : row.written) EXPECT_EQ(TiffPages(OutFolder() / name), 1) << name;
    for (const std::string& name : row.kept) EXPECT_TRUE(IsUsersFile(name)) << name;
  }
}

// Cancel during a download of slow pages, once page 2 is on its way.
void CancelAtPageTwo(HWND browser, CSHLIBDownLoadInProgress* progress) {
  const std::string page_two = Text(479).replace(Text(479).find("%d"), 2, "2");
  EXPECT_TRUE(mfd::test::WaitUntil(
      [&] {
        auto text = automation::GetText(progress->m_hWnd, mfd::boxlib::kIdDownloadPageCount);
        return text && text->starts_with(page_two.substr(0, page_two.find("%d")));
      },
      std::chrono::seconds(30)));
  TestBrowser::Run(browser, [&](TestBrowser&) {
    progress->SendMessage(WM_COMMAND, IDCANCEL, 0);
    // The window stays until the engine has stopped.
    EXPECT_TRUE(::IsWindowVisible(progress->m_hWnd));
    EXPECT_EQ(TheBrowserState().download_state, 0);
  });
}

TEST(BoxlibDownload, CancelDeletesAMultiPagePdfButKeepsFinishedPageFiles) {
  const struct Row {
    const char* reason;
    const char* extension;
    int format;
    std::vector<std::string> files;
  } rows[] = {
      {"a PDF cut short goes", "pdf", 3, {}},
      {"one file per page: the first page's file stays", "tif", 1, {"doc - 1.tif"}},
  };
  const fs::path device = WriteDevice({{0, 0}, {0, 0}, {0, 0}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    // Page 1 comes at once; the next pages trickle in over seconds.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 1})"));
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 200, "steps": 25, "count": 2})"));
    const Outcome outcome = RunDownload(
        peer, {.extension = row.extension, .format = row.format, .transfer_answer = 6},
        [&](HWND browser, CSHLIBDownLoadInProgress* progress) {
          // Hidden and shown again, the window starts no second engine.
          HANDLE thread = EngineThread(progress);
          TestBrowser::Run(browser, [&](TestBrowser&) {
            progress->ShowWindow(SW_HIDE);
            progress->ShowWindow(SW_SHOW);
          });
          EXPECT_EQ(EngineThread(progress), thread);
          CancelAtPageTwo(browser, progress);
        });
    EXPECT_EQ(outcome.state, 2);
    EXPECT_EQ(outcome.delete_notices, 0);
    EXPECT_EQ(outcome.unlocks, 1);
    EXPECT_EQ(OutFiles(), row.files);
    for (const std::string& name : row.files) EXPECT_EQ(PagesOf(name), 1) << name;
  }
}

TEST(BoxlibDownload, AFetchFailureShowsItsMessageAndDeletesOnlyWhatTheDownloadWrote) {
  const struct Row {
    const char* reason;
    int code;
    const char* extension;
    int format;
    std::vector<std::string> existing;
    std::vector<std::string> files;
    int pdf_pages;  // of doc.pdf when it stays
  } rows[] = {
      {"page files: the first stays, the user's file of page 2 too", 170, "tif", 1,
       {"doc - 2.tif"}, {"doc - 1.tif", "doc - 2.tif"}, 0},
      {"a multi-page PDF cut by the failure goes", 170, "pdf", 3, {}, {}, 0},
      {"a fatal code stops at once: the PDF so far is finished and kept", 2, "pdf", 3, {},
       {"doc.pdf"}, 1},
  };
  const fs::path device = WriteDevice({{0, 0}, {0, 0}, {0, 0}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    for (const std::string& name : row.existing) WriteUsersFile(name);
    mfd::test::BoxDevicePeer peer({{kAddress, device.string()}});
    // Page 1 comes; page 2 is not found.
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "delay_ms": 0, "steps": 1, "count": 1})"));
    ASSERT_TRUE(peer.Control(kAddress, "fault",
                             R"({"operation": "image", "count": 1, "code": )" +
                                 std::to_string(row.code) + "}"));
    const Outcome outcome = RunDownload(
        peer, {.extension = row.extension, .format = row.format, .transfer_answer = 6},
        [&](HWND, CSHLIBDownLoadInProgress*) {
          auto box = automation::WaitForMessageBox(std::chrono::seconds(30));
          ASSERT_OK(box);
          EXPECT_EQ(box->caption, Text(355));
          EXPECT_TRUE(box->text.starts_with(Text(425) + "\n")) << box->text;
          ASSERT_OK(automation::AnswerMessageBox(IDOK));
        });
    EXPECT_EQ(outcome.state, 2);
    EXPECT_EQ(outcome.delete_notices, 0);
    EXPECT_EQ(outcome.unlocks, 1);
    EXPECT_EQ(OutFiles(), row.files);
    for (const std::string& name : row.existing) EXPECT_TRUE(IsUsersFile(name)) << name;
    if (row.pdf_pages > 0) {
      EXPECT_EQ(PdfPages(OutFolder() / "doc.pdf"), row.pdf_pages);
    }
  }
}

TEST(BoxlibDownload, AnsweredYesACompleteDownloadHandsTheLockToTheBrowsersDelete) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {0, 2}}).string()}});
  const Outcome outcome =
      RunDownload(peer, {.extension = "pdf", .format = 3, .transfer_answer = 6});
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(outcome.delete_notices, 1);
  EXPECT_EQ(outcome.unlocks, 0);
  EXPECT_EQ(PdfPages(OutFolder() / "doc.pdf"), 2);
  EXPECT_EQ(TheBackEnd().shrink_override(), -1);
}

// Slow pages: each worker is still sending its progress when the page is
// written, and the request it uses is freed only after it has ended.
TEST(BoxlibDownload, AWorkerEndingSlowlyAfterItsPageIsWaitedFor) {
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice({{0, 0}, {1, 0}, {2, 0}}).string()}});
  ASSERT_TRUE(peer.Control(kAddress, "fault", R"({"operation": "*", "delay_ms": 30, "steps": 8})"));
  const Outcome outcome = RunDownload(peer, {.extension = "pdf", .format = 3});
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(PdfPages(OutFolder() / "doc.pdf"), 3);
}

TEST(BoxlibDownload, SevenHundredPagesFillTheirSeventyThousandStepsAtTheEnd) {
  std::vector<PageSpec> pages(700, PageSpec{0, 2});
  mfd::test::BoxDevicePeer peer({{kAddress, WriteDevice(pages).string()}});
  int position = -1;
  const Outcome outcome = RunDownload(
      peer, {.extension = "tif", .format = 2}, [&](HWND, CSHLIBDownLoadInProgress* progress) {
        HANDLE thread = EngineThread(progress);
        EXPECT_TRUE(mfd::test::WaitUntil(
            [&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; },
            std::chrono::seconds(120)));
        auto at = automation::GetPosition(progress->m_hWnd, mfd::boxlib::kIdDownloadBar);
        ASSERT_OK(at);
        position = *at;
      });
  EXPECT_EQ(outcome.state, 1);
  EXPECT_EQ(position, 70000);
  EXPECT_EQ(TiffPages(OutFolder() / "doc.tif"), 700);
}

// The window as the automatic download uses it (no engine): its file line
// fitted to the control and its page counter.
TEST(BoxlibDownloadWindow, ShowsTheFileLineFittedAndThePageCounter) {
  const std::string long_folder(40, 'F');
  const std::string long_name(60, 'n');
  const UINT code_page = mfd::ansitext::ProcessCodePage();
  TheBrowserState().auto_download_active = true;
  RunBrowser(0, [&](HWND window) {
    TestBrowser::Run(window, [&](TestBrowser& b) {
      CSHLIBDownLoadInProgress progress(&b);
      progress.SetTargetPath("Letters");
      ASSERT_TRUE(progress.Create());
      progress.ShowWindow(SW_SHOW);
      EXPECT_EQ(progress.download(), nullptr);
      const auto shown = [&] { return progress.GetDlgItemText(mfd::boxlib::kIdDownloadFileName); };
      progress.SetFileNameText("Invoice");
      EXPECT_EQ(shown(), "Letters\\Invoice");
      progress.SetTargetPath(long_folder);
      progress.SetFileNameText("Invoice");
      const std::string folder_cut = shown();
      EXPECT_TRUE(folder_cut.ends_with("...\\Invoice")) << folder_cut;
      EXPECT_LT(mfd::ansitext::CharacterCount(code_page, folder_cut), long_folder.size() + 8);
      progress.SetFileNameText(long_name);
      const std::string name_cut = shown();
      EXPECT_TRUE(name_cut.starts_with("...\\n") && name_cut.ends_with("n...")) << name_cut;

      progress.SetPageCountText(0, 5);
      EXPECT_EQ(progress.GetDlgItemText(mfd::boxlib::kIdDownloadPageCount), Text(1));
      progress.SetPageCountText(2, 5);
      EXPECT_EQ(progress.GetDlgItemText(mfd::boxlib::kIdDownloadPageCount), "Page 2 of 5");
      EXPECT_EQ(progress.GetWindowText(), Text(1));
      TheBrowserState().auto_download_active = false;
    });
    TestBrowser::Run(window, [](TestBrowser& b) { b.CloseBrowser(); });
  });
  TheBrowserState().auto_download_active = false;
}

}  // namespace download_test
