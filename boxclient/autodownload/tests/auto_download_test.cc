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
#include "tests/support/page_files.h"
#include "tests/support/program_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace auto_download_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The loopback address serves both as the simulated device's key and as the address the run
// connects to, so the two must stay equal.
constexpr char kAddress[] = "127.0.0.1";

// --- The simulated device ------------------------------------------------

struct Page {
  // The defaults make an empty pair of braces an ordinary black and white page, which most tests
  // use.
  const char* kind = "bw";
  int attribute = 0;
  int dpi = 200;  // 0: a page no writer accepts
};

// Any kind other than "bw" gets colour mode 2. The kind goes into the JSON as it is, without
// escaping.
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
  // A comma goes before each page but the first, so no pages give an empty, still valid JSON list.
  // The default stored time of 4000 lies before the device's clock of 5000.
  std::string items;
  for (const Page& page : pages) items += (items.empty() ? "" : ",") + PageJson(page);
  return R"({"kind": "document", "number": )" + std::to_string(number) + R"(, "name": ")" +
         name + R"(", "attribute": )" + std::to_string(attribute) + R"(, "stored": )" +
         std::to_string(stored) + R"(, "pages": [)" + items + "]}";
}

// The items are finished JSON texts from Document or from this function itself, which is how
// folders are nested. The name is inserted unescaped here too.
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
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the path is returned and a device starts from it.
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

// The window whose thread plays the browser's. Tests on another thread hand it jobs: Run waits for
// the job, so its captures may be locals, while Post returns at once, so the job must outlive the
// message. The notes are written on the receiver's thread and read from the test's, hence the
// lock.
class Receiver : public CDialog {
 public:
  using Job = std::function<void()>;
  // The summary template is borrowed only because the fixture registers it and a dialog needs one.
  Receiver() : CDialog(kSummaryTemplate) {}

  // Runs `job` on the receiver's thread and returns once it is done.
  static void Run(HWND window, const Job& job) {
    ::SendMessage(window, kRunJob, 0, reinterpret_cast<LPARAM>(&job));
  }
  // Runs `job` on the receiver's thread once the current message is done.
  static void Post(HWND window, const Job* job) {
    ::PostMessage(window, kRunJob, 0, reinterpret_cast<LPARAM>(job));
  }
  // Returns a copy, so the caller can go through the codes while further notifications arrive.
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
  // Takes no lock itself, since Codes does and the mutex cannot be locked twice by one thread.
  bool Has(WPARAM code) const {
    const std::vector<WPARAM> codes = Codes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // Runs on the receiver's thread after each notification is noted.
  std::function<void(const Note&)> on_notify;
  // WM_APP + 31 is 32799, well away from the engine's message 1030, so jobs and notifications
  // cannot be mistaken for each other.
  static constexpr UINT kRunJob = WM_APP + 31;

 protected:
  const MessageMap* GetMessageMap() const override {
    // Built once on first use and shared by all receivers; the base dialog's map is passed in so
    // that its handling is kept.
    static const MessageMap map = MessageMapBuilder<Receiver>(CDialog::GetMessageMap())
                                      .OnMessage(kRunJob, &Receiver::OnRunJob)
                                      .OnMessage(mfd::boxlib::WM_AUTODOWNLOAD_NOTIFY,
                                                 &Receiver::OnAutoDownload);
    return &map;
  }

 private:
  // The message carries only the job's address. The job stays the sender's and is not deleted
  // here.
  LRESULT OnRunJob(WPARAM, LPARAM job) {
    (*reinterpret_cast<const Job*>(job))();
    return 0;
  }
  LRESULT OnAutoDownload(WPARAM code, LPARAM value) {
    // Only with the document path code is the value a pointer to text. That text is copied at
    // once, so the note does not depend on the sender's buffer.
    Note note{code, value, code == kADDocumentPath ? reinterpret_cast<const char*>(value) : ""};
    {
      // The lock ends with this block, before the callback runs. A callback that reads the notes
      // would otherwise wait for its own thread.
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

using mfd::test::PagesOf;
using mfd::test::PdfPages;
using mfd::test::TiffPages;

// --- The fixture -------------------------------------------------------------

class AutoDownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    // The receiver's dialog is made from the summary template, so the tables must be registered
    // before any receiver opens.
    RegisterResourceTables(SummaryDialogTable(), {}, SummaryBitmapTable());
    fs::create_directories(target_);
    // Marks the folder beside the target, so that OutsideUntouched can tell whether a run wrote
    // there.
    mfd::test::PlantSentinel(outside_);
    // These values belong to the process, not to the engine object, and runs change them. Each
    // test sets them back, or it would inherit the last device time of the test before.
    ADProcessValues& values = ADValues();
    values.DeviceTimeAvailable = 1;
    // Makes the next run list every document regardless of the last device time. Tests that run
    // again over a new device set it again.
    values.ListAllOnNextRun = 1;
    values.LastDeviceTime = 0;
    settings_.boxNumber = 1;
    settings_.boxLabel = "001 Scans";
    // The target folder carries a trailing slash, as the log folder does.
    settings_.targetFolder = target_.string() + "/";
    settings_.fileFormat = kPdf;
    settings_.compression = 0;
    settings_.pollMinutes = 1;
    ADLogOpen(mfd::test::SandboxDir().string() + "/", TheBackEnd().GetLangModule());
    ASSERT_NE(TheBackEnd().GetLangModule(), nullptr);
  }
  void TearDown() override {
    ADLogClose();
    // The selection test fills the settings with allocated blocks; this frees them, and it also
    // runs for tests that set none.
    ReleaseFolderSelection(settings_);
  }

  testing::AssertionResult StartDevice(const std::vector<std::string>& items) {
    // The new device is started before the assignment destroys the old one. Tests may call this
    // repeatedly and get a fresh device each time.
    peer_ = std::make_unique<mfd::test::BoxDevicePeer>(
        std::vector<mfd::test::BoxDevicePeer::Device>{{kAddress, WriteDevice(items).string()}});
    if (!peer_->running()) return testing::AssertionFailure() << "the box service did not start";
    // The connection finds the service through this variable, so it has to be set again for every
    // device, as the port may differ.
    setenv("BOX_SERVICE_PORT", std::to_string(peer_->port()).c_str(), 1);
    return testing::AssertionSuccess();
  }

  // The receiver shown on a thread of its own while `driver` runs here.
  void WithReceiver(const std::function<void(HWND)>& driver) {
    // The receiver is kept after its dialog ends, so tests can still read its notes. A new call
    // replaces it and starts with an empty list.
    receiver_ = std::make_unique<Receiver>();
    mfd::ui::test::RunUi<INT_PTR>(
        [&] { return receiver_->DoModal(); },
        [&] {
          auto window = mfd::ui::automation::WaitForDialog(kSummaryTemplate);
          ASSERT_OK(window);
          driver(*window);
          // The run is stopped before the dialog ends, and on the thread that started it, because
          // the run sends its messages to this window.
          Receiver::Run(*window, [&] {
            engine_.Stop();
            receiver_->EndDialog(IDOK);
          });
        },
        60s);
  }

  // Starts a run on the receiver's thread; its result.
  int Start(HWND window, int retry_count = 0) {
    // Stays -1 if the job never ran, which differs from both results the tests expect: 1 for a run
    // that goes on in its thread and 0 for one that ended within the call.
    int started = -1;
    Receiver::Run(window, [&] {
      started = engine_.StartRun(settings_, ADRunTarget{window, kAddress, &box_row_, retry_count});
    });
    return started;
  }

  // Whether the run ended with code 7, 8 or 9 within its bound.
  bool WaitForEnd(std::size_t notes_before = 0) {
    // The argument is the number of notes to skip. With a second run on the same receiver, a
    // caller passes the count noted so far, for instance 4 after an empty box, so that the first
    // run's end code is not taken for the second's.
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
      // A run that could not start has already noted its end code, so only a started one is waited
      // for.
      if (Start(window) == 1) {
        EXPECT_TRUE(WaitForEnd());
      }
      // Read before the receiver is shut down, since the stop there would change the state.
      state_at_end_ = engine_.m_nState;
    });
    return receiver_->Codes();
  }

  // Every file below the target, relative and sorted.
  std::vector<std::string> TargetFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(target_)) {
      // Folders are left out, so an empty one does not show in the result and has to be checked
      // for by itself.
      if (!entry.is_directory()) {
        files.push_back(entry.path().lexically_relative(target_).string());
      }
    }
    // Directory order is unspecified, so the lists are compared sorted by byte: "Report-1.pdf"
    // comes before "Report.pdf" because the hyphen is lower than the full stop.
    std::sort(files.begin(), files.end());
    return files;
  }

  bool OutsideUntouched() const { return mfd::test::OnlySentinelIn(outside_); }

  std::string Log() const {
    return mfd::test::ReadFileBytes(mfd::test::SandboxDir() / kLogFileName);
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping hits would count too; the
    // log texts searched for do not overlap.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++count;
    }
    return count;
  }

  fs::path target_ = mfd::test::SandboxDir() / "target";
  fs::path outside_ = mfd::test::SandboxDir() / "outside";
  ADSettingsRecord settings_;
  // The run is given this member's address, so it has to live at least as long as the run.
  int box_row_ = 0;
  int state_at_end_ = 0;  // RunOnce: the state the run left before the stop
  std::unique_ptr<mfd::test::BoxDevicePeer> peer_;
  std::unique_ptr<Receiver> receiver_;
  // Declared last and so destroyed first, while the receiver and the device it worked with still
  // exist.
  CAutoDownload engine_;

 public:
  // Tests need no wait before a run begins; the one test that wants the pause sets it itself.
  AutoDownloadTest() { engine_.set_start_pause(0ms); }
};

TEST_F(AutoDownloadTest, AnEmptyBoxEndsWellWithoutARunEndLine) {
  ASSERT_TRUE(StartDevice({}));
  EXPECT_EQ(RunOnce(), (std::vector<WPARAM>{kADRunStarted, kADThreadStarted, kADWalkStarted,
                                            kADRunSucceeded}));
  // A run that ends by itself leaves state 2, whereas the tests below wait for 0 after a stop or a
  // cancel.
  EXPECT_EQ(state_at_end_, 2);
  EXPECT_EQ(Count(Log(), "Automatic download ended."), 0) << Log();
  EXPECT_EQ(Count(Log(), "Automatic download started"), 1) << Log();
  EXPECT_TRUE(TargetFiles().empty());
}

// Each row gets an emptied target and a new device, so its files are exactly those listed. The
// expected names stand in sorted order, since they are compared with a sorted list.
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
      {"a name in the ANSI code page becomes a UTF-8 file name", kPdf,
       {Document(1, "Caf\u00e9 \u00bd", {{}})},
       {{"Caf\u00e9 \u00bd.pdf", 1}}},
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
    // Files left by the row before would cause numbered names such as "Report-1.pdf" where the row
    // expects plain ones.
    fs::remove_all(target_);
    fs::create_directories(target_);
    ASSERT_TRUE(StartDevice(row.documents));
    settings_.fileFormat = row.format;
    ADValues().ListAllOnNextRun = 1;  // a new device: everything is new
    const std::vector<WPARAM> codes = RunOnce();
    // Checked first because back() on an empty list is undefined.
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

// Device names in the ANSI code page land as the device shows them, in a
// target folder whose name that page may lack (932 has no "é"), in every
// format.
TEST_F(AutoDownloadTest, NonAsciiNamesLandAsNamedInANonAsciiFolder) {
  // Both the fixture's path and the settings have to change, as SetUp has already copied the old
  // path into the settings.
  target_ = mfd::test::SandboxDir() / "T\u00e9l\u00e9chargements";
  settings_.targetFolder = target_.string() + "/";
  const struct Row {
    int format;
    std::vector<Page> pages;
    std::vector<std::pair<std::string, int>> files;  // after the name; pages
  } rows[] = {
      {kPdf, {{}, {}}, {{".pdf", 2}}},
      {kMultiPageTiff, {{}, {}}, {{".tif", 2}}},
      {kSinglePageTiff, {{}, {}}, {{"-P1.tif", 1}, {"-P2.tif", 1}}},
      {kJpegOrTiff, {{"grey", 0}, {"grey", 0}}, {{"-P1.jpg", 1}, {"-P2.jpg", 1}}},
  };
  for (const auto& [code_page, name] :
       {std::pair{"1252", "Caf\u00e9"}, std::pair{"932", "\u5831\u544a"}}) {
    // Set for one pass of the outer loop and restored at its end, so each name is tried under the
    // code page that can hold it.
    const mfd::test::ScopedEnv ansi_page("ANSI_CODEPAGE", code_page);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(code_page) + " format " + std::to_string(row.format));
      fs::remove_all(target_);
      fs::create_directories(target_);
      ASSERT_TRUE(StartDevice({Document(1, name, row.pages)}));
      settings_.fileFormat = row.format;
      ADValues().ListAllOnNextRun = 1;
      const std::vector<WPARAM> codes = RunOnce();
      ASSERT_FALSE(codes.empty());
      EXPECT_EQ(codes.back(), kADRunSucceeded);
      std::vector<std::string> expected;
      // The suffixes are listed sorted, so joining them to the one name keeps the expected list in
      // order.
      for (const auto& [suffix, pages] : row.files) expected.push_back(name + suffix);
      ASSERT_EQ(TargetFiles(), expected) << Log();
      for (const auto& [suffix, pages] : row.files) {
        EXPECT_EQ(PagesOf(target_ / (name + suffix)), pages) << suffix;
      }
    }
  }
}

// A page that arrives in 30 s once the simulator is told so.
constexpr char kSlowImage[] = R"({"operation": "image", "delay_ms": 300, "steps": 100})";

TEST_F(AutoDownloadTest, AStopDuringTheThirdPageKeepsAValidTwoPagePdf) {
  ASSERT_TRUE(StartDevice({Document(1, "Long", {{}, {}, {}, {}})}));
  // Declared outside the receiver's block because only its address is posted, and the job runs
  // after the callback has returned.
  const Receiver::Job stop = [&] { engine_.Stop(); };
  std::chrono::steady_clock::duration stop_took{};
  WithReceiver([&](HWND window) {
    receiver_->on_notify = [&](const Note& note) {
      // The fault is switched on only as page 3 starts, so pages 1 and 2 arrive at full speed and
      // are complete when the stop comes.
      if (note.code != kADPageStarted || note.value != 3) return;
      EXPECT_TRUE(peer_->Control(kAddress, "fault", kSlowImage));
      Receiver::Post(window, &stop);
    };
    // The callback was set before this start, so no notification can slip past it.
    ASSERT_EQ(Start(window), 1);
    // The stop has run once the run thread's handle is gone.
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return engine_.m_nState == 0; }, 60s));
    const auto before = std::chrono::steady_clock::now();
    Receiver::Run(window, [&] { engine_.Stop(); });
    stop_took = std::chrono::steady_clock::now() - before;
  });
  // The slowed page needs 30 seconds, so ending within 10 shows that the page was given up and not
  // waited for.
  EXPECT_LT(stop_took, 10s);
  EXPECT_EQ(TargetFiles(), std::vector<std::string>{"Long.pdf"});
  // Pages 1 and 2 were finished, and the file is closed properly around them: the third is dropped
  // and the fourth never requested.
  EXPECT_EQ(PdfPages(target_ / "Long.pdf"), 2);
  EXPECT_NE(Log().find("Long saved as Long.pdf"), std::string::npos) << Log();
  for (const WPARAM end : {kADRunSucceeded, kADRunFailed, kADRunRetried}) {
    EXPECT_FALSE(receiver_->Has(end)) << "a stop ends the run silently: " << end;
  }
}

TEST_F(AutoDownloadTest, FiveFailingPollsAreRetriedFourTimesThenFail) {
  ASSERT_TRUE(StartDevice({Document(1, "Doc", {{}})}));
  // The count of 5 covers exactly the five starts below, so each of them fails at its first
  // listing of the boxes.
  ASSERT_TRUE(peer_->Control(kAddress, "fault", R"({"operation": "boxes", "code": 59, "count": 5})"));
  WithReceiver([&](HWND window) {
    // The browser counts the retries in a row and hands the count over.
    for (int retries = 0; retries <= 4; ++retries) EXPECT_EQ(Start(window, retries), 0);
  });
  // Retry counts 0 to 3 end in a retry and count 4 in the final failure. The codes are noted
  // although each start returns 0, as the failure happens within the call.
  EXPECT_EQ(receiver_->Codes(), (std::vector<WPARAM>{kADRunRetried, kADRunRetried, kADRunRetried,
                                                     kADRunRetried, kADRunFailed}));
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Retrying the automatic download."), 4) << log;
  // The final failure writes the footer and closes the log.
  EXPECT_FALSE(ADLogIsOpen());
  EXPECT_EQ(Count(log, "Status: "), 1) << log;
  EXPECT_TRUE(TargetFiles().empty());
}

// The retry notice named no cause after a refused document, or the cause
// of an earlier run ("The device cannot be reached." while the log said
// "Access was denied.").
TEST_F(AutoDownloadTest, EachRunsFailureNamesItsOwnCause) {
  ASSERT_TRUE(StartDevice({Document(1, "Doc", {{}})}));
  // All rows run on one engine and one receiver in this order, so a cause left over from an
  // earlier row would show up in a later one.
  const struct Row {
    const char* what;
    const char* fault;  // none: the run succeeds
    WPARAM end;
    const char* cause;
  } rows[] = {
      {"an unreachable device", R"({"operation": "boxes", "code": 12029, "count": 1})", kADRunRetried,
       "The device cannot be reached."},
      {"a refused document after it", R"({"operation": "lock", "code": 5, "count": 1})", kADRunRetried,
       "Access was denied."},
      {"a run that succeeds after both", nullptr, kADRunSucceeded, ""},
  };
  WithReceiver([&](HWND window) {
    int retries = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      if (row.fault != nullptr) {
        ASSERT_TRUE(peer_->Control(kAddress, "fault", row.fault));
      }
      ADValues().ListAllOnNextRun = 1;
      // The number of codes so far, so that the wait and the checks below look only at this row's
      // run.
      const std::size_t before = receiver_->Codes().size();
      // Both outcomes are allowed: a failure within the call returns 0 and has its code noted
      // already, any other needs the wait.
      if (Start(window, retries) == 1) {
        ASSERT_TRUE(WaitForEnd(before));
      }
      // Makes sure this row added a code, or the next line would check the one before it.
      ASSERT_GT(receiver_->Codes().size(), before);
      EXPECT_EQ(receiver_->Codes().back(), row.end);
      EXPECT_EQ(engine_.m_strFailure, row.cause);
      // Keeps count as the browser would: 1 after the first row, 2 after the second and back to 0
      // after the success.
      retries = row.end == kADRunRetried ? retries + 1 : 0;
    }
  });
}

TEST_F(AutoDownloadTest, ACancelDuringAPageGivesItUpAndEndsWithoutAFailure) {
  ASSERT_TRUE(StartDevice({Document(1, "Doc", {{}, {}})}));
  std::chrono::steady_clock::time_point cancelled;
  WithReceiver([&](HWND window) {
    receiver_->on_notify = [&](const Note& note) {
      if (note.code != kADPageStarted || note.value != 1) return;
      EXPECT_TRUE(peer_->Control(kAddress, "fault", kSlowImage));
      // Taken just before the request, so the time measured includes the whole reaction to it.
      cancelled = std::chrono::steady_clock::now();
      // Only the flag is set. The engine has to notice it by itself in the middle of the slowed
      // page, without a call to Stop.
      engine_.m_bCancelRequested = 1;
    };
    ASSERT_EQ(Start(window), 1);
    // State 0 is reached without the test stopping anything, which shows that the flag alone ends
    // the run.
    EXPECT_TRUE(mfd::test::WaitUntil([&] { return engine_.m_nState == 0; }, 60s));
    // Stop returns once the run thread, which waits for the worker, ended.
    Receiver::Run(window, [&] { engine_.Stop(); });
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 10s);
  });
  for (const WPARAM end : {kADRunSucceeded, kADRunFailed, kADRunRetried}) {
    EXPECT_FALSE(receiver_->Has(end)) << end;
  }
  // The cancel came during page 1, so no page was complete and not even an empty file may remain.
  EXPECT_TRUE(TargetFiles().empty());
}

TEST_F(AutoDownloadTest, TheFolderSelectionWalksOnlyChosenFolders) {
  ASSERT_TRUE(StartDevice({Document(1, "Top", {{}}),
                           Folder(10, "Chosen", {Document(2, "In", {{}}),
                                                 Folder(12, "Below", {Document(3, "Deep", {{}})})}),
                           Folder(11, "Other", {Document(4, "Skipped", {{}})})}));
  const struct Row {
    // The same box is walked twice. Folder 12 lies inside folder 10, yet it is copied only when
    // its own number is chosen; documents at the top of the box come in both rows.
    std::vector<int> folders;
    std::vector<std::string> files;
  } rows[] = {
      {{10}, {"Chosen/In.pdf", "Top.pdf"}},
      // Each folder of the box becomes a folder directly in the target.
      {{10, 12}, {"Below/Deep.pdf", "Chosen/In.pdf", "Top.pdf"}},
  };
  for (const Row& row : rows) {
    fs::remove_all(target_);
    fs::create_directories(target_);
    // Frees the blocks of the row before, whose addresses are overwritten just below.
    ReleaseFolderSelection(settings_);
    const SIZE_T bytes = row.folders.size() * sizeof(int);
    // With GMEM_FIXED the returned handle is itself the address of the memory, so it can be cast
    // and filled without locking. The settings own both blocks until the selection is released.
    settings_.folderNumbers = GlobalAlloc(GMEM_FIXED, bytes);
    settings_.folderKinds = GlobalAlloc(GMEM_FIXED, bytes);
    std::copy(row.folders.begin(), row.folders.end(), static_cast<int*>(settings_.folderNumbers));
    // The kinds run parallel to the numbers, one entry per chosen folder, so both blocks must have
    // the same length.
    std::fill_n(static_cast<int*>(settings_.folderKinds), row.folders.size(), 0);
    settings_.folderCount = static_cast<int>(row.folders.size());
    settings_.useFolderSelection = 1;
    ADValues().ListAllOnNextRun = 1;
    EXPECT_EQ(RunOnce().back(), kADRunSucceeded);
    EXPECT_EQ(TargetFiles(), row.files);
    // Needed besides the list of files, which would not show an empty folder made for an unchosen
    // one.
    EXPECT_FALSE(fs::exists(target_ / "Other"));
  }
}

TEST_F(AutoDownloadTest, ASecondRunListsOnlyDocumentsStoredSinceTheFirst) {
  ASSERT_TRUE(StartDevice({Document(1, "Old", {{}})}));
  WithReceiver([&](HWND window) {
    ASSERT_EQ(Start(window), 1);
    ASSERT_TRUE(WaitForEnd());
    // Moves the device's clock from 5000 to 5010, the stored time of the document added next.
    ASSERT_TRUE(peer_->Control(kAddress, "clock", R"({"advance": 10})"));
    ASSERT_TRUE(peer_->Control(kAddress, "document",
                               R"({"box": 1, "folder": 0, "document": )" +
                                   Document(2, "New", {{}}, 0, 5010) + "}"));
    const std::size_t before = receiver_->Codes().size();
    // The flag for listing everything is not set again here, so this run relies on the device time
    // kept from the first.
    ASSERT_EQ(Start(window), 1);
    ASSERT_TRUE(WaitForEnd(before));
  });
  // Without the bound the old document would come again as Old-1.pdf.
  EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"New.pdf", "Old.pdf"}));
  // The second listing asks for documents since 5000, the clock's value during the first run.
  EXPECT_NE(peer_->Log(kAddress).find(R"("since": "5000")"), std::string::npos);
  // After the second run the kept time has moved on to 5010, ready to bound a third.
  EXPECT_EQ(ADValues().LastDeviceTime.load(), 5010u);
}

TEST_F(AutoDownloadTest, DeleteAfterDownloadRemovesCopiesAndLogsARefusal) {
  ASSERT_TRUE(StartDevice({Document(1, "Kept", {{}}), Document(2, "Gone", {{}})}));
  // The count of 1 makes only the first delete fail. That is the one for "Kept", and the delete
  // for "Gone" then goes through.
  ASSERT_TRUE(peer_->Control(kAddress, "fault", R"({"operation": "delete", "code": 5, "count": 1})"));
  settings_.deleteAfterDownload = 1;
  // A refused delete is logged but does not fail the run, since the copy itself was made.
  EXPECT_EQ(RunOnce().back(), kADRunSucceeded);
  EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"Gone.pdf", "Kept.pdf"}));
  const std::string log = Log();
  EXPECT_NE(log.find("Gone deleted from the box"), std::string::npos) << log;
  EXPECT_EQ(log.find("Kept deleted from the box"), std::string::npos) << log;
  EXPECT_NE(log.find("Kept :  failed - "), std::string::npos) << log;
  // The refused document is still on the device: the next run finds it.
  ADValues().ListAllOnNextRun = 1;
  EXPECT_EQ(RunOnce().back(), kADRunSucceeded);
  // "Kept" comes a second time and takes the name with -1 because its first copy is still there.
  // "Gone" is the copy from the first run, as the device no longer has that document.
  EXPECT_EQ(TargetFiles(), (std::vector<std::string>{"Gone.pdf", "Kept-1.pdf", "Kept.pdf"}));
}

TEST_F(AutoDownloadTest, HostileNamesAndPlantedLinksLeaveEverythingOutsideUntouched) {
  const mfd::test::PlantedLink planted(target_ / "Doc.pdf");
  ASSERT_TRUE(StartDevice({Document(1, "Doc", {{}}), Document(2, "../escape", {{}}),
                           Document(3, "..", {{}}), Document(4, R"(c\u0001d\u001f)", {{}}),
                           Folder(10, "..", {Document(5, "x", {{}})}),
                           Folder(11, ".", {Document(6, "y", {{}})}),
                           Folder(12, "a/b", {Document(7, ".", {{}})}),
                           Folder(13, "...", {Document(8, "...", {{}})})}));
  // Separators and control characters become "_", and a name made only of full stops becomes a
  // single "_". The folders "..", "." and "..." therefore share one folder "_", which receives
  // x.pdf, y.pdf and _.pdf, while "../escape" turns into the plain file ".._escape.pdf".
  EXPECT_EQ(RunOnce().back(), kADRunSucceeded);
  // The planted link keeps its name: the document takes the next one.
  EXPECT_EQ(TargetFiles(),
            (std::vector<std::string>{".._escape.pdf", "Doc-1.pdf", "Doc.pdf", "Doc.pdf.victim",
                                      "_.pdf", "_/_.pdf", "_/x.pdf", "_/y.pdf", "a_b/_.pdf",
                                      "c_d_.pdf"}))
      << Log();
  EXPECT_TRUE(planted.VictimUntouched());
  // The link must still be a link: replacing it with a file would also leave the victim unchanged,
  // but would take away something the run did not make.
  EXPECT_TRUE(fs::is_symlink(target_ / "Doc.pdf"));
  EXPECT_TRUE(OutsideUntouched());

  // A folder of the device's whose name is a link in the target to a folder
  // outside: refused, and the run ends there.
  fs::remove_all(target_);
  fs::create_directories(target_);
  // The device's folder has an ordinary name this time, so no renaming steps in; only the check of
  // the target itself can refuse it.
  fs::create_directory_symlink(outside_, target_ / "Linked");
  ASSERT_TRUE(StartDevice({Folder(14, "Linked", {Document(9, "z", {{}})})}));
  ADValues().ListAllOnNextRun = 1;
  // Failed outright and not left for a retry, unlike the failed write of a document in the next
  // test.
  EXPECT_EQ(RunOnce().back(), kADRunFailed);
  EXPECT_TRUE(OutsideUntouched());
  EXPECT_NE(Log().find(target_.string() + "/Linked-->"), std::string::npos) << Log();
}

TEST_F(AutoDownloadTest, AFailedWriteRemovesOnlyItsOwnFile) {
  // A file in the current folder named like the device's folder.
  const fs::path current = mfd::test::SandboxDir() / "current";
  fs::create_directories(current);
  // This file shares its name with the device's folder. A clean-up that took "Scans" relative to
  // the current folder, and not below the target, would hit it.
  std::ofstream(current / "Scans") << "the user's own file";
  // The current folder belongs to the whole process, so it is remembered here and set back at the
  // end.
  const fs::path previous = fs::current_path();
  fs::current_path(current);
  // A page of a resolution no writer takes.
  const Page refused{"bw", 0, 70000};
  // Both rows hold one document that cannot be written and one that can, so each shows that the
  // failure neither stops the run nor costs the other copy.
  const struct Row {
    int format;
    const char* line;
    std::vector<std::string> files;
  } rows[] = {
      {kPdf, "Scans/Bad saved as Scans/Bad.pdf, failed", {"Good.pdf"}},
      {kJpegOrTiff, "Scans/Bad page 1 saved as Scans/Bad-P1.jpg, failed", {"Good-P1.jpg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    fs::remove_all(target_);
    fs::create_directories(target_);
    ASSERT_TRUE(StartDevice(
        {Folder(10, "Scans", {Document(1, "Bad", {refused})}), Document(2, "Good", {{}})}));
    settings_.fileFormat = row.format;
    ADValues().ListAllOnNextRun = 1;
    // A failed document leaves the run to be retried; the others are copied.
    EXPECT_EQ(RunOnce().back(), kADRunRetried);
    EXPECT_EQ(mfd::test::ReadFileBytes(current / "Scans"), "the user's own file");
    // Neither the failed file nor a part of it remains, and the good document is there.
    EXPECT_EQ(TargetFiles(), row.files);
    // Only the file is cleaned up; the folder made for the failed document stays.
    EXPECT_TRUE(fs::is_directory(target_ / "Scans"));
    EXPECT_NE(Log().find(row.line), std::string::npos) << Log();
  }
  fs::current_path(previous);
}

TEST_F(AutoDownloadTest, ARunClosesItsConnectionOnceAndLeavesALaterOneOpen) {
  ASSERT_TRUE(StartDevice({Document(1, "Doc", {{}})}));
  EXPECT_EQ(RunOnce().back(), kADRunSucceeded);
  // A marker of 0 stands for no open connection in this test, and any other value for an open one.
  EXPECT_EQ(TheBackEnd().context().open_marker, 0u) << "the run's end closed its connection";
  // The browser connects again; stopping the ended run must not close that.
  CSHLIBException error;
  ASSERT_EQ(TheBackEnd().OpenConnection(kAddress, &error), 1) << error.GetCode();
  // The receiver has already stopped this engine on closing, so this is one more stop with no run
  // left. It must not touch the connection opened in between.
  engine_.Stop();
  EXPECT_NE(TheBackEnd().context().open_marker, 0u);
  // The back end is shared by the whole process, so the connection is closed here and not left to
  // the next test.
  TheBackEnd().CloseConnection(&error);
}

TEST_F(AutoDownloadTest, AStopWhileTheRunSendsNotificationsReturnsPromptly) {
  ASSERT_TRUE(StartDevice({Document(1, "Doc", {{}, {}})}));
  // Replaces the fixture's pause of 0, so the run is still in its opening phase when the stop
  // arrives.
  engine_.set_start_pause(2000ms);
  std::chrono::steady_clock::duration took{};
  WithReceiver([&](HWND window) {
    // Started and stopped in one go on the receiver's thread: the run
    // thread's first notification waits for this thread meanwhile.
    Receiver::Run(window, [&] {
      const auto before = std::chrono::steady_clock::now();
      EXPECT_EQ(engine_.StartRun(settings_, ADRunTarget{window, kAddress, &box_row_, 0}), 1);
      // The receiver's thread handles no other work until this job returns. If the stop waited for
      // a run thread that in turn waited for its notification to be answered, neither would go on.
      engine_.Stop();
      took = std::chrono::steady_clock::now() - before;
    });
  });
  EXPECT_LT(took, 10s);
  // The stop came before any document was copied, so the target has to be empty.
  EXPECT_TRUE(TargetFiles().empty());
}

}  // namespace auto_download_test
