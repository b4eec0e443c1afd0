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
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/download_engine.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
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
constexpr DWORD kDocument = 1;

struct PageSpec {
  int colour_mode;
  int attribute;
};

// Box 1 holding document 1 of `pages`: 1-bit pages for colour modes 0 and
// 1, grey pictures for the others (their raw form is a JPEG stream).
fs::path WriteDevice(const std::vector<PageSpec>& pages, const std::string& name = "device") {
  const fs::path folder = mfd::test::SandboxDir() / name;
  fs::create_directories(folder);
  std::string items;
  for (const PageSpec& page : pages) {
    const bool bw = page.colour_mode == 0 || page.colour_mode == 1;
    items += (items.empty() ? "" : ",") + std::string(R"({"generate": {"kind": ")") +
             (bw ? "bw" : "grey") + R"(", "width": 160, "height": 120}, "colour_mode": )" +
             std::to_string(page.colour_mode) + R"(, "attribute": )" +
             std::to_string(page.attribute) + R"(, "dpi": 200, "paper": 9})";
  }
  std::ofstream(folder / "device.json")
      << R"({"name": "Download device", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Open", "items": [{"kind": "document", "number": 1,)"
      << R"( "name": "Doc", "pages": [)" << items << "]}]}]}";
  return folder;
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
};

struct Outcome {
  int state = -1;
  int delete_notices = 0;
  int unlocks = 0;
};

fs::path OutFolder() { return mfd::test::SandboxDir() / "out"; }

// Unlock requests the device served for document 1.
int UnlockCount(mfd::test::BoxDevicePeer& peer) {
  const std::string log = peer.Log(kAddress);
  const std::string unlock = R"("method": "DELETE", "path": "/boxes/1/documents/1/lock")";
  int count = 0;
  for (std::size_t at = log.find(unlock); at != std::string::npos; at = log.find(unlock, at + 1)) {
    ++count;
  }
  return count;
}

// On the browser's thread while the download runs: the progress window.
using During = std::function<void(HWND browser, CSHLIBDownLoadInProgress* progress)>;

// Chooses every page of document 1, locks it as the save command does and
// downloads it through a progress window of the browser; `during` runs on
// the test's thread meanwhile.
Outcome RunDownload(mfd::test::BoxDevicePeer& peer, const SaveRequest& request,
                    const During& during = nullptr) {
  Outcome outcome;
  EXPECT_TRUE(Connect(peer, kAddress));
  CSHLIBBackEndData& back_end = TheBackEnd();
  back_end.selection() = BoxSelection{kBox, "", 0, kDocument};
  CSHLIBException error;
  BoxBlock<BOX_PAGE_RECORD> records;
  const int count = back_end.GetPagePropertyList(kDocument, 0, kBox, &error, &records);
  EXPECT_GT(count, 0) << error.GetCode();
  SHLIB_PAGE_NODE* head = nullptr;
  SHLIB_PAGE_NODE** tail = &head;
  for (int i = 0; i < count; ++i) {
    *tail = NewPageNode(0, kDocument, records.get()[i]);
    tail = &(*tail)->next;
  }
  ReplaceSelectedPages(head);
  TheSelection().document_name = "Doc";
  EXPECT_EQ(back_end.LockDocument(kDocument, 0, &error), 1) << error.GetCode();
  fs::create_directories(OutFolder());
  SHLIBBrowserState& state = TheBrowserState();
  state.download_target_path = (OutFolder() / request.name).string();
  state.download_target_extension = request.extension;
  state.download_format_index = request.format;
  state.transfer_answer = request.transfer_answer;
  state.download_state = 0;
  const int unlocks_before = UnlockCount(peer);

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
        TestBrowser::Run(window, [&](TestBrowser& b) {
          EXPECT_FALSE(::IsWindowVisible(progress->m_hWnd));
          EXPECT_TRUE(b.IsWindowEnabled());
          delete progress;
          b.CloseBrowser();
        });
      },
      &browser);
  outcome.state = state.download_state;
  outcome.delete_notices = browser.delete_notices;
  outcome.unlocks = UnlockCount(peer) - unlocks_before;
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
  int device = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(OutFolder());
    mfd::test::BoxDevicePeer peer(
        {{kAddress, WriteDevice(row.pages, "device" + std::to_string(device++)).string()}});
    const Outcome outcome = RunDownload(peer, {.extension = row.extension, .format = row.format});
    EXPECT_EQ(outcome.state, 1);
    EXPECT_EQ(outcome.unlocks, 1);
    std::vector<std::string> expected_names;
    for (const auto& [name, pages] : row.files) expected_names.push_back(name);
    ASSERT_EQ(OutFiles(), expected_names);
    for (const auto& [name, pages] : row.files) EXPECT_EQ(PagesOf(name), pages) << name;
  }
}

}  // namespace download_test
