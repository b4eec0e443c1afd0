// The job start as the rendering kit makes it (tests/peers/renderkit, which
// loads faxui from the driver folder): the header's lines for the
// recipients and the DEVMODE, the department-code step against simulated
// devices, the kit's retry on 2, hostile values in the recipient files,
// concurrent jobs, and the submission ids.

#include "faxui/job_start.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>

#include "faxui/cover_sheet.h"
#include "faxui/recipient_files.h"
#include "faxui/tests/fax_printer.h"
#include "faxui/tests/recipients.h"
#include "platform/win32/module.h"
#include "printassist/code_dialogs.h"
#include "printassist/tests/printers_fixture.h"
#include "printassist/tests/ui_driver.h"
#include "tests/peers/docmon/docmon_standin_peer.h"
#include "tests/peers/renderkit/render_kit.h"
#include "tests/support/message_boxes.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/program_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace job_start_test {

namespace fs = std::filesystem;
namespace faxui = mfd::faxui;
using faxui::Recipient;
using faxui::RecipientList;
using mfd::test::KitJob;
using mfd::test::KitRun;
using mfd::test::PjlLines;
using mfd::test::PjlValue;
using recipients::Fax;
using recipients::Mail;

// The key of the line that tells one job's header from another's; PjlValue returns what follows
// it.
constexpr char kIdKey[] = "@PJL COMMENT QPLT PRINT SUBMISSIONID=";

// The job's DEVMODE: the templates with the job texts, changed by `edit`.
std::vector<std::uint8_t> JobDevMode(const std::function<void(faxui::PRIVATEDEVMODE&)>& edit = {}) {
  // The standard and the private part lie one behind the other, and dmSize and dmDriverExtra must
  // state their sizes: a DEVMODE with another dmSize fails the job, as the renderkit test below
  // shows.
  faxui::FaxDevMode whole{faxui::StandardTemplate(), faxui::PrivateTemplate()};
  whole.dm.dmSize = faxui::kStandardSize;
  whole.dm.dmDriverExtra = faxui::kPrivateSize;
  faxui::WriteJobStartPjl(whole.priv.JobStartText);
  faxui::WriteJobEndPjl(whole.priv.JobEndText);
  // The edit runs last, so it can replace anything the templates and the job texts have set.
  if (edit) edit(whole.priv);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&whole);
  return std::vector<std::uint8_t>(bytes, bytes + sizeof whole);
}

// Clears the whole field first, so nothing of an earlier, longer code stays behind a short one.
// The code must fit the field: five units leave the sixth as the terminator.
void SetDeptCode(faxui::PRIVATEDEVMODE& priv, std::u16string_view code) {
  std::fill(std::begin(priv.DeptCode), std::end(priv.DeptCode), u'\0');
  std::copy(code.begin(), code.end(), priv.DeptCode);
}

// Runs jobs through the kit with a temp folder of their own, so a scratch file left behind by a
// job can be seen. Recipients are written by each test before its first job, since the job start
// reads them from the user's files.
class JobStartTest : public fax_printer::FaxUserTest {
 protected:
  void SetUp() override {
    FaxUserTest::SetUp();
    temp_ = mfd::test::SandboxDir() / "temp";
    fs::create_directories(temp_);
    // The scratch file of the job start goes where TMPDIR points, which is what lets
    // TempFolderEmpty find a leftover.
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    FaxUserTest::TearDown();
  }

  KitRun Run(const char* printer, const std::vector<std::uint8_t>& devmode = JobDevMode()) {
    // The id is raised before use, so a test's first job is 101 and no two jobs of a test share
    // one. That matters because a header kept for a retry belongs to a job id.
    return mfd::test::RunKitJob(KitJob{printer, ++job_id_, "Doc", devmode});
  }
  // The job start on its own thread while the test answers its dialogs.
  KitRun RunAnswering(const char* printer, const std::vector<std::uint8_t>& devmode,
                      const std::function<void()>& answer) {
    // The result leaves through the captured run; the 0 returned to RunWithUi carries nothing.
    KitRun run;
    mfd::printassist::test::RunWithUi(
        [&] {
          run = Run(printer, devmode);
          return 0;
        },
        answer);
    return run;
  }
  bool TempFolderEmpty() const { return fs::is_empty(temp_); }

  fs::path temp_;
  DWORD job_id_ = 100;
};

TEST_F(JobStartTest, LocalPortJobHasNoCodeStepAndEndsUncertified) {
  // The number loses its plus sign and spaces, and its comma becomes a hyphen: "+49 (30) 123,45"
  // goes out as M49(30)123-45. The device settings flag gives the ON at the line's end.
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"+49 (30) 123,45", {.use_device_settings = 1})}));
  // A malformed code does not matter where there is no department step.
  const KitRun run = Run("Fax Lpt", JobDevMode([](auto& priv) { SetDeptCode(priv, u"12a45"); }));
  ASSERT_TRUE(run.ok) << run.error;
  // The results are the return values of the kit's calls for one job: 1 means the header was
  // written, 2 that a larger buffer is wanted, -1 that the job failed.
  EXPECT_EQ(run.results, std::vector<int>{1});
  const std::vector<std::string> lines = PjlLines(run.header);
  ASSERT_EQ(lines.size(), 15u);
  // These lines have fixed places and values. Of those behind them some depend on the machine and
  // the moment, so they are looked up by key.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
            (std::vector<std::string>{
                "@PJL COMMENT QPLT FAX PHONE=M49(30)123-45;;;ON",
                "@PJL COMMENT QPLT PRINT PRINTMODE=FAX",
                "@PJL COMMENT QPLT FAX NUM=1",
                "@PJL COMMENT QPLT IFAX NUM=0",
                "@PJL COMMENT QPLT FAX QV=5",
                "@PJL COMMENT QPLT FAX RESOLUTION=STD",
                "@PJL COMMENT QPLT FAX FAXFILE=0",
                "@PJL COMMENT QPLT FAX ACCESSCODE=12a45",
            }));
  EXPECT_EQ(lines.back(), "@PJL COMMENT QPLT PRINT CERTIFIED=0");
  EXPECT_EQ(PjlValue(lines, "@PJL COMMENT QPLT PRINT VERSIONNUMBER="), "PC-Fax Driver 1.00");
  EXPECT_EQ(PjlValue(lines, "@PJL COMMENT QPLT PRINT CHARCODE="), "CP1252");
  // The kit puts its own end line directly behind the header, so the header has to close its last
  // line itself.
  EXPECT_EQ(run.prefix, "@PJL JOB NAME=\"Doc\"\r\n" + run.header + "@PJL EOJ\r\n");
  EXPECT_TRUE(run.header.ends_with("\r\n"));

  // The location is localnet's own answer.
  mfd::win32::Library localnet((drivers_ / "localnet.dll").string());
  const auto get_address = localnet.Get<int (*)(char*)>("GetIPAddress");
  ASSERT_NE(get_address, nullptr);
  char address[260] = {};
  ASSERT_EQ(get_address(address), 1);
  EXPECT_EQ(PjlValue(lines, "@PJL COMMENT QPLT PRINT SUBMISSIONLOC="), std::string(address));
  EXPECT_TRUE(TempFolderEmpty()) << "the scratch file is gone";
}

// The cover page is made at job start from the job's recipients: the
// design's overlay with the cover text after it.
TEST_F(JobStartTest, JobStartMakesTheCoverPage) {
  // The cover is built from the design's overlay in the driver folder, so the file must be there
  // before the job starts.
  fs::copy_file(mfd::test::ProgramDir() / "KVQFfxst.ovl", drivers_ / "KVQFfxst.ovl");
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"0301234")}));
  const std::optional<std::string> fax_folder = faxui::GetFaxDataFolder();
  ASSERT_TRUE(fax_folder);
  std::vector<std::uint8_t> devmode = JobDevMode([&](faxui::PRIVATEDEVMODE& priv) {
    // The cover type and the sticky texts go into the same private part, so both are set inside
    // the edit, before its bytes are copied out.
    priv.CoverType = 1;
    EXPECT_TRUE(faxui::WriteDocStickyFile(*fax_folder, drivers_.string(), u"Sender", u"Note", &priv));
  });
  const KitRun run = Run("Fax Lpt", devmode);
  ASSERT_TRUE(run.ok) << run.error;
  const std::string overlay = mfd::test::ReadFileBytes(drivers_ / "KVQFfxst.ovl");
  const std::string cover = mfd::test::ReadFileBytes(fs::path(*fax_folder) / "covertmp.ovl");
  // The strict comparison matters: a cover that was only a copy of the overlay would pass the
  // prefix check below.
  ASSERT_GT(cover.size(), overlay.size()) << "text follows the overlay";
  EXPECT_EQ(cover.substr(0, overlay.size()), overlay);
}

TEST_F(JobStartTest, RecipientMixGivesModeAndCounts) {
  // Recipient lines keep the list's order, then come the mode and the two counts. In the third row
  // the limit is 20 units: 19 digits and a pair make 21, so the pair is dropped whole, while 18
  // digits and a pair make 20, so it stays and becomes "?" in code page 1252. In the fourth row
  // the phone number loses its spaces too, while the sub-address and the mail address keep theirs.
  const struct {
    const char* reason;
    RecipientList list;
    std::vector<std::string> lines;
  } rows[] = {
      {"three fax and two e-mail",
       {Fax(u"1"), Mail(u"a@x", 1), Fax(u"2", {.sub_address = u"55", .sender_id = u"77"}),
        Mail(u"b@x"), Fax(u"3")},
       {"@PJL COMMENT QPLT FAX PHONE=M1;;;OFF", "@PJL COMMENT QPLT IFAX ADR=<a@x>;;;ON",
        "@PJL COMMENT QPLT FAX PHONE=M2;55;77;OFF", "@PJL COMMENT QPLT IFAX ADR=<b@x>;;;OFF",
        "@PJL COMMENT QPLT FAX PHONE=M3;;;OFF", "@PJL COMMENT QPLT PRINT PRINTMODE=FAX&IFAX",
        "@PJL COMMENT QPLT FAX NUM=3", "@PJL COMMENT QPLT IFAX NUM=2"}},
      {"e-mail only",
       {Mail(u"a@x"), Mail(u"b@x")},
       {"@PJL COMMENT QPLT IFAX ADR=<a@x>;;;OFF", "@PJL COMMENT QPLT IFAX ADR=<b@x>;;;OFF",
        "@PJL COMMENT QPLT PRINT PRINTMODE=IFAX", "@PJL COMMENT QPLT FAX NUM=0",
        "@PJL COMMENT QPLT IFAX NUM=2"}},
      {"a character outside the BMP that the limit would split goes whole",
       {Fax(u"1", {.sub_address = std::u16string(19, u'5') + u"\U0001F600",
                   .sender_id = std::u16string(18, u'7') + u"\U0001F600"})},
       {"@PJL COMMENT QPLT FAX PHONE=M1;" + std::string(19, '5') + ";" + std::string(18, '7') +
        "?;OFF"}},
      {"control characters and semicolons stay out of the lines",
       {Fax(u"1\r\n@PJL ENTER LANGUAGE=PCL",
            {.sub_address = u"12\r\n@PJL EOJ", .sender_id = u"9;9\x1b"}),
        Mail(u"a@x>;\n@PJL RESET")},
       {"@PJL COMMENT QPLT FAX PHONE=M1@PJLENTERLANGUAGE=PCL;12@PJL EOJ;99;OFF",
        "@PJL COMMENT QPLT IFAX ADR=<a@x>@PJL RESET>;;;OFF",
        "@PJL COMMENT QPLT PRINT PRINTMODE=FAX&IFAX", "@PJL COMMENT QPLT FAX NUM=1",
        "@PJL COMMENT QPLT IFAX NUM=1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reason);
    // Each row's list replaces the one before it; otherwise the counts would add up over the rows.
    ASSERT_TRUE(faxui::WriteSenderInfo(row.list));
    const KitRun run = Run("Fax Lpt");
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<std::string> lines = PjlLines(run.header);
    // Guards the slice below, which takes as many lines as the row names; a row may name just the
    // first few.
    ASSERT_GT(lines.size(), row.lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + row.lines.size()), row.lines);
    // A line break let through from a recipient's value would begin a line without this prefix.
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("@PJL COMMENT QPLT ")) << line;
  }
}

TEST_F(JobStartTest, JobLinesFollowTheDevMode) {
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  // A file format line appears only when the fax file is on: the third row sets format 1 with the
  // file off and expects no such line. Its schedule text loses the line break but keeps the space,
  // giving T1@PJL RESET.
  const struct {
    WORD resolution;
    DWORD fax_file;
    WORD file_format;
    const char16_t* schedule;  // null: off
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  } rows[] = {
      {1, 1, 1, nullptr,
       {"@PJL COMMENT QPLT FAX RESOLUTION=FINE", "@PJL COMMENT QPLT FAX FAXFILE=1",
        "@PJL COMMENT QPLT FAX FILEFORMAT=PDF"},
       {"@PJL COMMENT QPLT PRINT SCHEDULETIME="}},
      {2, 1, 0, u"T1999999999",
       {"@PJL COMMENT QPLT FAX RESOLUTION=SFINE", "@PJL COMMENT QPLT FAX FILEFORMAT=MTIFF",
        "@PJL COMMENT QPLT PRINT SCHEDULETIME=T1999999999"},
       {}},
      {3, 0, 1, u"T1\r\n@PJL RESET",
       {"@PJL COMMENT QPLT FAX RESOLUTION=UFINE", "@PJL COMMENT QPLT FAX FAXFILE=0",
        "@PJL COMMENT QPLT PRINT SCHEDULETIME=T1@PJL RESET"},
       {"@PJL COMMENT QPLT FAX FILEFORMAT="}},
  };
  for (const auto& row : rows) {
    const KitRun run = Run("Fax Lpt", JobDevMode([&](faxui::PRIVATEDEVMODE& priv) {
      priv.ResolutionIndex = row.resolution;
      priv.FaxFile = row.fax_file;
      priv.FileFormat = row.file_format;
      // The switch alone decides about the schedule line; the text is filled in only where the
      // switch is on.
      priv.ScheduleOn = row.schedule != nullptr;
      if (row.schedule != nullptr) {
        std::u16string_view text(row.schedule);
        std::copy(text.begin(), text.end(), priv.ScheduleTime);
      }
    }));
    ASSERT_TRUE(run.ok) << run.error;
    const std::vector<std::string> lines = PjlLines(run.header);
    for (const std::string& line : row.expected) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    // An empty optional means the key is absent, which is different from a line with an empty
    // value.
    for (const std::string& key : row.absent) EXPECT_EQ(PjlValue(lines, key), std::nullopt) << key;
  }
}

// The access code field holds five units of its six: a pair across the
// fifth and sixth goes whole.
TEST(JobLinesTest, AccessCodeIsCutBetweenCharacters) {
  // In the second row four digits and a pair fill all six units, so the field has no terminator
  // and reading must stop at its end. The pair would need units five and six, so "1234" remains.
  // In the third row it takes units four and five, fits, and becomes "?".
  const struct {
    std::u16string code;
    std::string line;
  } rows[] = {{u"12345", "12345"}, {u"1234\U0001F600", "1234"}, {u"123\U0001F600", "123?"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    faxui::PRIVATEDEVMODE priv{};
    std::copy(row.code.begin(), row.code.end(), priv.DeptCode);
    // Composing the lines directly needs no printer, kit or recipient file; the empty facts stand
    // for a job without user or address.
    const std::vector<std::string> lines = PjlLines(faxui::ComposeQpltJobLines(priv, {}));
    EXPECT_EQ(PjlValue(lines, "@PJL COMMENT QPLT FAX ACCESSCODE="), row.line);
  }
}

TEST(JobLinesTest, UserAndScheduleAreCutBetweenDoubleByteCharacters) {
  const mfd::test::ScopedEnv code_page("ANSI_CODEPAGE", "932");  // the OEM page is 932 too
  const std::string sun = "\x93\xFA";  // "日" in code page 932
  const struct {
    std::size_t lead;  // ASCII bytes before the double-byte character
    bool whole;        // whether it still fits below the limit
  } rows[] = {{255, false}, {254, true}, {253, true}};
  // The user name may take 256 bytes. With 255 letters the two-byte character would end at 257 and
  // is dropped whole; with 254 it ends at 256 and stays. The schedule starts one byte shorter
  // against its limit of 255, so the same rows decide both: 254 and 2 are too many, 253 and 2 fit.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lead);
    faxui::PRIVATEDEVMODE priv{};
    priv.ScheduleOn = 1;
    // The schedule keeps 255 bytes, one fewer than the user name.
    const std::u16string schedule = std::u16string(row.lead - 1, u'1') + u"日";
    std::copy(schedule.begin(), schedule.end(), priv.ScheduleTime);
    faxui::JobFacts facts;
    // The name goes in as UTF-8 and comes out in code page 932, which is why the expected
    // character is given as its two bytes.
    facts.user = std::string(row.lead, 'a') + "日";
    const std::vector<std::string> lines = PjlLines(faxui::ComposeQpltJobLines(priv, facts));
    EXPECT_EQ(PjlValue(lines, "@PJL COMMENT QPLT PRINT USERLOGIN="),
              std::string(row.lead, 'a') + (row.whole ? sun : ""));
    EXPECT_EQ(PjlValue(lines, "@PJL COMMENT QPLT PRINT SCHEDULETIME="),
              std::string(row.lead - 1, '1') + (row.whole ? sun : ""));
  }
}

TEST_F(JobStartTest, EmptyApplicationListStopsTheJobAndIsDeleted) {
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  // An empty application list is still a list: the job does not fall back to the recipient in
  // SenderInfo but stops.
  ASSERT_TRUE(faxui::WriteSenderInfoAppl({}));
  std::string text;
  const KitRun run = RunAnswering("Fax Lpt", JobDevMode(), [&] { text = mfd::test::AnswerBox(IDOK); });
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.results, std::vector<int>{-1});
  EXPECT_NE(text.find("no recipients"), std::string::npos) << text;
  // The list is deleted even though the job failed, so it cannot stop the next job as well.
  EXPECT_FALSE(fs::exists(profile_ / "CORV/KM6130/Fax/SenderInfo_appl"));
  EXPECT_TRUE(TempFolderEmpty());

  // The application's own list wins over SenderInfo, once.
  ASSERT_TRUE(faxui::WriteSenderInfoAppl({Fax(u"777")}));
  EXPECT_EQ(PjlLines(Run("Fax Lpt").header)[0], "@PJL COMMENT QPLT FAX PHONE=M777;;;OFF");
  // The job before has used up the application's list, so the number from SenderInfo is back.
  EXPECT_EQ(PjlLines(Run("Fax Lpt").header)[0], "@PJL COMMENT QPLT FAX PHONE=M1;;;OFF");
}

// The header's length is steered to `target` through the recipients'
// numbers (their count fixed, so each added digit adds one byte); the
// variable lines (time, submission id) make a few tries needed.
class HeaderSizeTest : public JobStartTest {
 protected:
  // A fixed count keeps the number of lines and the digits of the NUM value constant, so that only
  // the phone numbers change the length.
  static constexpr std::size_t kRecipients = 250;

  KitRun RunWithHeaderOf(std::size_t target) {
    // A first guess of 80 digits for each recipient; the loop corrects it.
    std::size_t digits = 20000;
    for (int attempt = 0; attempt < 50; ++attempt) {
      RecipientList list;
      for (std::size_t i = 0; i < kRecipients; ++i) {
        // Spreads the digits evenly and gives the remainder to the first recipients: 20003 digits
        // make three numbers of 81 and 247 of 80.
        const std::size_t length = digits / kRecipients + (i < digits % kRecipients ? 1 : 0);
        list.push_back(Fax(std::u16string(length, u'7')));
      }
      EXPECT_TRUE(faxui::WriteSenderInfo(list));
      KitRun run = Run("Fax Lpt");
      // Only an exact hit returns. The recipient file of that try stays in place, so jobs run
      // afterwards have headers of nearly the same length.
      if (run.header.size() == target) return run;
      // Moves by the bytes missing or too many: a header of 30000 bytes with a target of 32767
      // raises 20000 digits to 22767.
      digits = digits + target - run.header.size();
    }
    // After fifty tries the failure is recorded and an empty run returned, which has no results to
    // match the caller's expectations.
    ADD_FAILURE() << "could not make a header of " << target << " bytes";
    return {};
  }
};

TEST_F(HeaderSizeTest, FirstBufferBoundaryAndTheRetryGetsTheSameHeader) {
  // The kit's first buffer holds 0x8000 bytes including the terminator, so 0x7FFF is the longest
  // header that fits at once.
  const KitRun fits = RunWithHeaderOf(0x7FFF);
  EXPECT_EQ(fits.results, std::vector<int>{1});
  EXPECT_TRUE(fits.ok);

  const KitRun retried = RunWithHeaderOf(0x8000);
  EXPECT_EQ(retried.results, (std::vector<int>{2, 1}));
  ASSERT_EQ(retried.sizes.size(), 2u);
  // The size asked for counts the terminator: 0x8000 bytes of header and one more.
  EXPECT_EQ(retried.sizes[0], 0x8001u);
  EXPECT_TRUE(retried.ok);

  // Header near the boundary, many jobs: a retry composing anew would vary
  // in length (the id's digits are not padded) and miss the asked size.
  int retries = 0;
  // These jobs reuse the recipients of the 0x8000 header, where an id shorter by one digit already
  // makes the header fit.
  for (int job = 0; job < 20; ++job) {
    const KitRun run = Run("Fax Lpt");
    ASSERT_TRUE(run.ok) << "job " << job;
    if (run.results.size() == 1) continue;  // a shorter id: it fitted at once
    ++retries;
    ASSERT_EQ(run.results, (std::vector<int>{2, 1}));
    EXPECT_EQ(run.header.size() + 1, run.sizes[0]) << "the retry's header is the first one";
  }
  // If nearly all jobs fitted at once, the loop would have shown little about the retry, so a
  // minimum is required.
  EXPECT_GE(retries, 5);
}

TEST_F(JobStartTest, KeptHeaderBelongsToItsJob) {
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  // GuiStartJob is called here without the kit, because the kit would retry at once and leave no
  // room for another job in between.
  mfd::win32::Library library((drivers_ / "faxui.dll").string());
  const auto start = library.Get<decltype(&faxui::GuiStartJob)>("GuiStartJob");
  ASSERT_NE(start, nullptr);
  std::vector<std::uint8_t> devmode = JobDevMode();
  auto* dm = reinterpret_cast<faxui::DEVMODEW*>(devmode.data());
  std::u16string name = u"Fax Lpt";
  faxui::GUISTARTJOBINFO first{}, second{};
  first.pPrinterName = second.pPrinterName = name.data();
  first.JobId = 7;
  second.JobId = 8;
  char tiny[4] = {};
  DWORD size = sizeof tiny;
  // Four bytes hold no header, so the call returns 2, puts the needed size into size and keeps the
  // composed header for job 7.
  ASSERT_EQ(start(dm, tiny, &size, &first), 2);
  const DWORD asked = size;
  std::vector<char> buffer(0x8000);
  DWORD big = static_cast<DWORD>(buffer.size());
  // Job 8 comes between the two calls of job 7. It must neither receive the kept header nor cause
  // it to be dropped.
  ASSERT_EQ(start(dm, buffer.data(), &big, &second), 1);
  const std::optional<std::string> other_id = PjlValue(PjlLines(buffer.data()), kIdKey);
  // The size goes in and out through the same variable, so it is set to the full buffer again.
  big = static_cast<DWORD>(buffer.size());
  ASSERT_EQ(start(dm, buffer.data(), &big, &first), 1);
  // The length matches the size asked for in the first call, and the id differs from job 8's: job
  // 7 received its own header.
  EXPECT_EQ(std::strlen(buffer.data()) + 1, asked);
  EXPECT_NE(PjlValue(PjlLines(buffer.data()), kIdKey), other_id);

  // A null DEVMODE, a null job info and an unknown printer each end in -1.
  EXPECT_EQ(start(nullptr, buffer.data(), &big, &first), -1);
  EXPECT_EQ(start(dm, buffer.data(), &big, nullptr), -1);
  std::u16string missing = u"No Such Printer";
  first.pPrinterName = missing.data();
  EXPECT_EQ(start(dm, buffer.data(), &big, &first), -1);
}

TEST_F(JobStartTest, MissingLocalAddressLibraryFailsTheJob) {
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  // The submission location comes from this library. Without it the job fails instead of going out
  // with the line left out, and the scratch file is still removed.
  fs::remove(drivers_ / "localnet.so");
  const KitRun run = Run("Fax Lpt");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.results, std::vector<int>{-1});
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(JobStartTest, ConcurrentJobsKeepTheirHeadersApart) {
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1"), Mail(u"a@x")}));
  // The vector has its full size before the threads start, so each thread writes only its own
  // elements and needs no lock.
  std::vector<KitRun> runs(16);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      // One thread takes the even and one the odd indexes. The job ids come from the index because
      // the fixture's counter is not made for two threads.
      for (int i = t; i < 16; i += 2) {
        runs[i] = mfd::test::RunKitJob(KitJob{"Fax Lpt", static_cast<DWORD>(1000 + i), "Doc",
                                              JobDevMode()});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> ids;
  for (const KitRun& run : runs) {
    ASSERT_TRUE(run.ok);
    const std::vector<std::string> lines = PjlLines(run.header);
    EXPECT_EQ(lines.front(), "@PJL COMMENT QPLT FAX PHONE=M1;;;OFF");
    EXPECT_EQ(lines.back(), "@PJL COMMENT QPLT PRINT CERTIFIED=0");
    // Exactly one id line for each job: two headers run together would show a second one.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with(kIdKey); }),
              1);
    ids.insert(PjlValue(lines, kIdKey).value_or(""));
  }
  // As many different ids as jobs means that no job received another's header.
  EXPECT_EQ(ids.size(), runs.size());
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(JobStartTest, ProgramRunsJobsInProcessesOfTheirOwn) {
  using namespace std::chrono_literals;
  ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  const std::vector<std::uint8_t> devmode = JobDevMode();
  // The kit's processes share no memory with the test, so the DEVMODE reaches them as a file.
  fax_printer::WriteFile(mfd::test::SandboxDir() / "job.dm", devmode);
  std::vector<std::uint8_t> broken = devmode;
  reinterpret_cast<faxui::DEVMODEW*>(broken.data())->dmSize = 100;
  fax_printer::WriteFile(mfd::test::SandboxDir() / "broken.dm", broken);
  // The arguments are the printer, the job id, the document name, the output file and the DEVMODE
  // file. The job number is part of the document and output names, so the processes do not write
  // over each other.
  const auto kit = [](const std::string& job, const std::string& devmode_file) {
    const fs::path dir = mfd::test::SandboxDir();
    return std::make_unique<mfd::test::ProgramProcess>(
        mfd::test::ProgramDir() / "renderkit",
        "\"Fax Lpt\" " + job + " \"Doc " + job + "\" " + (dir / ("out" + job)).string() + " " +
            (dir / devmode_file).string());
  };
  // All three are started before any is waited for, so that their job starts can overlap.
  auto first = kit("1", "job.dm");
  auto second = kit("2", "job.dm");
  auto failing = kit("3", "broken.dm");
  std::set<std::string> ids;
  for (const auto* process : {first.get(), second.get()}) {
    ASSERT_TRUE(process->WaitEnded(30s));
    EXPECT_EQ(process->ExitCode(), 0u);
  }
  for (const char* job : {"1", "2"}) {
    const std::vector<std::uint8_t> bytes = fax_printer::ReadFile(mfd::test::SandboxDir() / ("out" + std::string(job)));
    const std::string prefix(bytes.begin(), bytes.end());
    EXPECT_TRUE(prefix.starts_with("@PJL JOB NAME=\"Doc " + std::string(job) + "\"\r\n@PJL COMMENT QPLT FAX PHONE=M1;;;OFF\r\n")) << prefix;
    EXPECT_TRUE(prefix.ends_with("CERTIFIED=0\r\n@PJL EOJ\r\n")) << prefix;
    ids.insert(PjlValue(PjlLines(prefix), kIdKey).value_or(""));
  }
  // The two processes share no counter, so the ids must differ by more than what one process can
  // keep track of.
  EXPECT_EQ(ids.size(), 2u);
  ASSERT_TRUE(failing->WaitEnded(30s));
  EXPECT_EQ(failing->ExitCode(), 1u) << "a DEVMODE not of this driver fails the job";
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(JobStartTest, SubmissionIdsDifferWithinOneSecond) {
  // Five groups of hexadecimal digits in upper case. Their lengths may vary, which is why headers
  // differ in length from job to job.
  const std::regex format("[0-9A-F]+-[0-9A-F]{1,4}-[0-9A-F]{1,4}-[0-9A-F]{2,4}-[0-9A-F]{6,12}");
  std::set<std::string> ids;
  // The calls follow one another so quickly that many fall into the same second; the time alone
  // could not keep a thousand ids apart.
  for (int i = 0; i < 1000; ++i) {
    const std::string id = faxui::MakeSubmissionId();
    EXPECT_TRUE(std::regex_match(id, format)) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

TEST_F(JobStartTest, HeaderValuesLoseLineBreaks) {
  // Control characters go in either case, tab, escape and 0x7F included, while bytes above 0x7F
  // stay. The semicolon goes only from recipient values, because it separates the fields of a
  // recipient line.
  const struct {
    const char* value;
    bool recipient;
    const char* clean;
  } rows[] = {{"12\r\n@PJL", true, "12@PJL"},   {"a;b", true, "ab"},      {"a;b", false, "a;b"},
              {"x\x1b\x7fy\t", false, "xy"},    {"\xe4\xf6", false, "\xe4\xf6"}};
  for (const auto& row : rows) {
    EXPECT_EQ(faxui::CleanHeaderValue(row.value, row.recipient), row.clean) << row.value;
  }
}

// Adds two simulated devices that differ in how they treat department codes: one does not enforce
// them, the other does. The simulator is a member, so the devices answer for the whole test, and
// one fax recipient is already written.
class DeviceJobStartTest : public JobStartTest {
 protected:
  void SetUp() override {
    JobStartTest::SetUp();
    // Kind A enforces codes; this copy also knows 22222.
    const fs::path kind_a = mfd::test::SortedRecordCopy(
        mfd::test::SnmpRecordFile("printassist_kind_a"), mfd::test::SandboxDir() / "kind_a",
        {"1.3.6.1.4.1.99473.2.3.50.1.3.21.4.1.2.1.22222|2|5"});
    ASSERT_TRUE(sim_.Start({{mfd::printassist::test::kCodesDevice,
                             mfd::test::SnmpRecordFile("printassist_codes")},
                            {mfd::printassist::test::kKindADevice, kind_a}}))
        << sim_.Log();
    sim_.ExportAgentPort();
    ASSERT_TRUE(faxui::WriteSenderInfo({Fax(u"1")}));
  }
  mfd::test::SnmpSimulator sim_;
};

TEST_F(DeviceJobStartTest, MalformedCodeStopsTheJobWhereCodesAreNotEnforced) {
  std::string text;
  // The same code passes on the local port in the first test. Here there is a department step,
  // which reports the malformed code and ends the job instead of asking for another.
  const KitRun run = RunAnswering("Fax Codes", JobDevMode([](auto& priv) { SetDeptCode(priv, u"12a45"); }),
                                  [&] { text = mfd::test::AnswerBox(IDOK); });
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.results, std::vector<int>{-1});
  EXPECT_NE(text.find("department code"), std::string::npos) << text;

  // Five digits pass on the same printer, so it was the letter in the code that stopped the job
  // above.
  const KitRun valid = Run("Fax Codes", JobDevMode([](auto& priv) { SetDeptCode(priv, u"12345"); }));
  ASSERT_TRUE(valid.ok) << valid.error;
  EXPECT_EQ(PjlValue(PjlLines(valid.header), "@PJL COMMENT QPLT FAX ACCESSCODE="), "12345");
  // No domain logon here: the logon domain is the computer's own name.
  EXPECT_EQ(PjlLines(valid.header).back(), "@PJL COMMENT QPLT PRINT CERTIFIED=0");
}

TEST_F(DeviceJobStartTest, EnforcedCodeIsTypedAgainAndGoesIntoTheHeader) {
  const KitRun run = RunAnswering(
      "Fax Kind A", JobDevMode([](auto& priv) { SetDeptCode(priv, u"12a45"); }), [] {
        // 22222 is the code added to the device's records in SetUp, so the device accepts it. The
        // header must then carry the typed code and not the 12a45 of the DEVMODE.
        mfd::printassist::test::AnswerDialog(mfd::printassist::kDeptCodeDialog,
                                             mfd::printassist::kIdDeptCode, "22222", IDOK);
      });
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(PjlValue(PjlLines(run.header), "@PJL COMMENT QPLT FAX ACCESSCODE="), "22222");
}

TEST_F(DeviceJobStartTest, MonitorFollowsOnlyNetworkJobsThatGotTheirHeader) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  mfd::mgmthost::test::RegisterServers();
  CoUninitialize();
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());

  // A failed job and a local-port job start no monitor; they come first, so
  // a monitor of theirs would be the first line.
  std::string text;
  // This job's message still has to be answered for it to end; its text is checked in another
  // test.
  RunAnswering("Fax Codes", JobDevMode([](auto& priv) { SetDeptCode(priv, u"12a45"); }),
               [&] { text = mfd::test::AnswerBox(IDOK); });
  ASSERT_TRUE(Run("Fax Lpt").ok);
  const KitRun run = Run("Fax Codes");
  ASSERT_TRUE(run.ok) << run.error;
  // The line must carry the id from this job's header, so that the monitor follows the job the
  // device received. A missing id becomes "?" and fails the comparison.
  const std::string id = PjlValue(PjlLines(run.header), kIdKey).value_or("?");
  ASSERT_TRUE(monitor.WaitForLines(1));
  // The single line also shows that neither earlier job started a monitor. The host is the address
  // of the device behind Fax Codes.
  EXPECT_EQ(monitor.Lines(), std::vector<std::string>{id + ", 127.0.1.2, Fax Codes"});
}

}  // namespace job_start_test
