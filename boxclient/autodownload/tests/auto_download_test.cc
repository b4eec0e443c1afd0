// The automatic download's engine against the simulated device: the files
// of each format and their names, hostile names and planted links, stops
// and cancels during a page, failing polls and their retries, the folder
// selection, listings by the device's time, and the delete after a copy.
// A dialog stands in for the browser: it records message 1030 and runs the
// engine's calls on its own thread, as the browser does.

#include "boxclient/autodownload/auto_download.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "boxclient/autodownload/ad_log.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_map.h"
#include "platform/win32/resource.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/planted_link.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace auto_download_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kAddress[] = "127.0.0.1";

// --- The simulated device ------------------------------------------------

struct Page {
  const char* kind = "bw";
  int attribute = 0;
  int dpi = 200;  // 0: a page no writer accepts
};

std::string PageJson(const Page& page) {
  const bool bw = std::string(page.kind) == "bw";
  return std::string(R"({"generate": {"kind": ")") + page.kind +
         R"(", "width": 160, "height": 120}, "colour_mode": )" + (bw ? "0" : "2") +
         R"(, "attribute": )" + std::to_string(page.attribute) +
         R"(, "dpi": )" + std::to_string(page.dpi) + R"(, "paper": 9})";
}

// `name` is JSON text (escapes allowed).
std::string Document(int number, const std::string& name, const std::vector<Page>& pages,
                     int attribute = 0, int stored = 4000) {
  std::string items;
  for (const Page& page : pages) items += (items.empty() ? "" : ",") + PageJson(page);
  return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": ")" +
         name + R"(", "attribute": )" + std::to_string(attribute) + R"(, "stored": )" +
         std::to_string(stored) + R"(, "pages": [)" + items + "]}";
}

std::string Folder(int number, const std::string& name, const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  return R"({"kind": "folder", "number": )" + std::to_string(number) + R"(, "name": ")" + name +
         R"(", "items": [)" + joined + "]}";
}

// Box 1 holding `items`; the device's clock stands at 5000.
fs::path WriteDevice(const std::vector<std::string>& items) {
  const fs::path folder = mfd::test::SandboxDir() / "device";
  fs::create_directories(folder);
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ",") + item;
  std::ofstream(folder / "device.json")
      << R"({"name": "Office", "clock": 5000, "engine_info": true, "boxes": [)"
      << R"({"number": 1, "name": "Scans", "items": [)" << joined << "]}]}";
  return folder;
}

// --- The browser's stand-in ----------------------------------------------

struct Note {
  WPARAM code;
  LPARAM value;
  std::string path;  // code 4
};

class Receiver : public CDialog {
 public:
  using Job = std::function<void()>;
  Receiver() : CDialog(kSummaryTemplate) {}

  // Runs `job` on the receiver's thread and returns once it is done.
  static void Run(HWND window, const Job& job) {
    ::SendMessage(window, kRunJob, 0, reinterpret_cast<LPARAM>(&job));
  }
  std::vector<WPARAM> Codes() const {
    std::lock_guard hold(lock_);
    std::vector<WPARAM> codes;
    for (const Note& note : notes_) codes.push_back(note.code);
    return codes;
  }
  std::vector<Note> Notes() const {
    std::lock_guard hold(lock_);
    return notes_;
  }
  bool Has(WPARAM code) const {
    const std::vector<WPARAM> codes = Codes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // Runs on the receiver's thread after each notification is noted.
  std::function<void(const Note&)> on_notify;
  static constexpr UINT kRunJob = WM_APP + 31;

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<Receiver>(CDialog::GetMessageMap())
                                      .OnMessage(kRunJob, &Receiver::OnRunJob)
                                      .OnMessage(mfd::boxlib::WM_AUTODOWNLOAD_NOTIFY,
                                                 &Receiver::OnNotify);
    return &map;
  }

 private:
  LRESULT OnRunJob(WPARAM, LPARAM job) {
    (*reinterpret_cast<const Job*>(job))();
    return 0;
  }
  LRESULT OnNotify(WPARAM code, LPARAM value) {
    Note note{code, value, code == kADDocumentPath ? reinterpret_cast<const char*>(value) : ""};
    {
      std::lock_guard hold(lock_);
      notes_.push_back(note);
    }
    if (on_notify) on_notify(note);
    return 0;
  }

  mutable std::mutex lock_;
  std::vector<Note> notes_;
};

// --- Output read back by its own readers -----------------------------------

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

int PdfPages(const fs::path& file) {
  const auto run = mfd::test::RunProgram("/usr/bin/pdfinfo", {file.string()});
  if (!run.ended || run.exit_code != 0) return -1;
  const std::size_t at = run.output.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(run.output.substr(at + 6));
}

bool IsJpeg(const fs::path& file) {
  const auto run =
      mfd::test::RunProgram("/usr/bin/djpeg", {"-outfile", "/dev/null", file.string()});
  return run.ended && run.exit_code == 0 && run.errors.empty();
}

int PagesOf(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".tif") return TiffPages(file);
  if (extension == ".pdf") return PdfPages(file);
  if (extension == ".jpg") return IsJpeg(file) ? 1 : -1;
  return -1;
}

// --- The fixture -------------------------------------------------------------

class AutoDownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterResourceTables(SummaryDialogTable(), {}, SummaryBitmapTable());
    fs::create_directories(target_);
    fs::create_directories(outside_);
    std::ofstream(outside_ / "sentinel") << "sentinel";
    ADProcessValues& values = ADValues();
    values.DeviceTimeAvailable = 1;
    values.ListAllOnNextRun = 1;
    values.LastDeviceTime = 0;
    settings_.boxNumber = 1;
    settings_.boxLabel = "001 Scans";
    settings_.targetFolder = target_.string() + "/";
    settings_.fileFormat = kPdf;
    settings_.compression = 0;
    settings_.pollMinutes = 1;
    ADLogOpen(mfd::test::SandboxDir().string() + "/", TheBackEnd().GetLangModule());
    ASSERT_NE(TheBackEnd().GetLangModule(), nullptr);
  }
  void TearDown() override {
    ADLogClose();
    ReleaseFolderSelection(settings_);
  }

  void StartDevice(const std::vector<std::string>& items) {
    peer_ = std::make_unique<mfd::test::BoxDevicePeer>(
        std::vector<mfd::test::BoxDevicePeer::Device>{{kAddress, WriteDevice(items).string()}});
    ASSERT_TRUE(peer_->running());
    setenv("BOX_SERVICE_PORT", std::to_string(peer_->port()).c_str(), 1);
  }

  // The receiver shown on a thread of its own while `driver` runs here.
  void WithReceiver(const std::function<void(HWND)>& driver) {
    receiver_ = std::make_unique<Receiver>();
    mfd::ui::test::RunUi<INT_PTR>(
        [&] { return receiver_->DoModal(); },
        [&] {
          auto window = mfd::ui::automation::WaitForDialog(kSummaryTemplate);
          ASSERT_OK(window);
          driver(*window);
          Receiver::Run(*window, [&] {
            engine_.Stop();
            receiver_->EndDialog(IDOK);
          });
        },
        60s);
  }

  // Starts a run on the receiver's thread; its result.
  int Start(HWND window, int retry_count = 0) {
    int started = -1;
    Receiver::Run(window, [&] {
      started = engine_.StartRun(settings_, ADRunTarget{window, kAddress, &box_row_, retry_count});
    });
    return started;
  }

  // Whether the run ended with code 7, 8 or 9 within its bound.
  bool WaitForEnd(std::size_t notes_before = 0) {
    return mfd::test::WaitUntil(
        [&] {
          const std::vector<WPARAM> codes = receiver_->Codes();
          for (std::size_t i = notes_before; i < codes.size(); ++i) {
            if (codes[i] == kADRunSucceeded || codes[i] == kADRunFailed ||
                codes[i] == kADRunRetried) {
              return true;
            }
          }
          return false;
        },
        60s);
  }

  // One whole run; the codes it sent.
  std::vector<WPARAM> RunOnce() {
    WithReceiver([&](HWND window) {
      if (Start(window) == 1) {
        EXPECT_TRUE(WaitForEnd());
      }
      state_at_end_ = engine_.m_nState;
    });
    return receiver_->Codes();
  }

  // Every file below the target, relative and sorted.
  std::vector<std::string> TargetFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(target_)) {
      if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), target_).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  bool OutsideUntouched() const {
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(outside_)) {
      (void)entry;
      ++entries;
    }
    return entries == 1 && mfd::test::ReadFileBytes(outside_ / "sentinel") == "sentinel";
  }

  std::string Log() const {
    return mfd::test::ReadFileBytes(mfd::test::SandboxDir() / kLogFileName);
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++count;
    }
    return count;
  }

  fs::path target_ = mfd::test::SandboxDir() / "target";
  fs::path outside_ = mfd::test::SandboxDir() / "outside";
  ADSettingsRecord settings_;
  int box_row_ = 0;
  int state_at_end_ = 0;  // RunOnce: the state the run left before the stop
  std::unique_ptr<mfd::test::BoxDevicePeer> peer_;
  std::unique_ptr<Receiver> receiver_;
  CAutoDownload engine_;

 public:
  AutoDownloadTest() { engine_.set_start_pause(0ms); }
};

TEST_F(AutoDownloadTest, AnEmptyBoxEndsWellWithoutARunEndLine) {
  StartDevice({});
  EXPECT_EQ(RunOnce(), (std::vector<WPARAM>{kADRunStarted, kADThreadStarted, kADWalkStarted,
                                            kADRunSucceeded}));
  EXPECT_EQ(state_at_end_, 2);
  EXPECT_EQ(Count(Log(), "Automatic download ended."), 0) << Log();
  EXPECT_EQ(Count(Log(), "Automatic download started"), 1) << Log();
  EXPECT_TRUE(TargetFiles().empty());
}

TEST_F(AutoDownloadTest, EachFormatWritesItsFilesUnderSafeUniqueNames) {
  const std::vector<Page> two_bw = {{}, {}};
  const std::vector<Page> picture_and_text = {{"grey", 0}, {"bw", 2}};
  const struct Row {
    const char* reason;
    int format;
    std::vector<std::string> documents;
    std::vector<std::pair<std::string, int>> files;  // name, pages
  } rows[] = {
      {"PDF: a second document of one name takes -1", kPdf,
       {Document(1, "Report", two_bw), Document(2, "Report", {{}})},
       {{"Report-1.pdf", 1}, {"Report.pdf", 2}}},
      {"colon and question mark become _", kPdf,
       {Document(1, "Q1: done?", {{}})},
       {{"Q1_ done_.pdf", 1}}},
      {"multi-page TIFF; attribute 10 gives a file a page, JPEG for pictures", kMultiPageTiff,
       {Document(1, "Whole", two_bw), Document(2, "Mixed", picture_and_text, 10)},
       {{"Mixed-P1.jpg", 1}, {"Mixed-P2.tif", 1}, {"Whole.tif", 2}}},
      {"single-page TIFF", kSinglePageTiff,
       {Document(1, "Pages", two_bw)},
       {{"Pages-P1.tif", 1}, {"Pages-P2.tif", 1}}},
      {"JPEG for pictures, TIFF for the others", kJpegOrTiff,
       {Document(1, "Mixed", picture_and_text)},
       {{"Mixed-P1.jpg", 1}, {"Mixed-P2.tif", 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    fs::remove_all(target_);
    fs::create_directories(target_);
    StartDevice(row.documents);
    settings_.fileFormat = row.format;
    ADValues().ListAllOnNextRun = 1;  // a new device: everything is new
    const std::vector<WPARAM> codes = RunOnce();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), kADRunSucceeded);
    std::vector<std::string> expected;
    for (const auto& [name, pages] : row.files) expected.push_back(name);
    ASSERT_EQ(TargetFiles(), expected) << Log();
    for (const auto& [name, pages] : row.files) EXPECT_EQ(PagesOf(target_ / name), pages) << name;
  }
  // The log names the document as the device has it.
  EXPECT_NE(Log().find("Q1: done? saved as Q1_ done_.pdf"), std::string::npos) << Log();
}

}  // namespace auto_download_test
