// The device queries against simulated devices: department codes with the
// re-entry dialog, enforcement flags, capabilities, the box table and the
// box password maps.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/memory.h"
#include "platform/win32/module.h"
#include "printassist/code_dialogs.h"
#include "printassist/printassist.h"
#include "printassist/tests/library_fixture.h"
#include "printassist/queries.h"
#include "printassist/tests/printers_fixture.h"
#include "printassist/tests/ui_driver.h"
#include "tests/support/planted_link.h"
#include "tests/support/test_env.h"

namespace mfd::printassist {
namespace {

using test::AnswerDialog;
using test::RunWithUi;
namespace automation = mfd::ui::automation;

// Where nothing answers: the silence is what is tested.
constexpr Timing kQuick{30, 0};
// For simulators that answer: a busy machine slows them, never fails them.
constexpr Timing kAnswering{1000, 2};
// The endless-table test appends a dot and the row index to this column, so row 5 is recorded
// under an OID ending in 1.1.2.5.
constexpr char kBoxColumn[] = "1.3.6.1.4.1.99473.2.3.50.1.3.23.1.1.2";

// The exports take char* even for names they are given as input. Use this cast for input arguments
// alone: writing through it would modify a string literal, which is undefined. Buffers an export
// fills, such as code and out, are passed as real arrays.
char* Text(const char* text) { return const_cast<char*>(text); }

// UTF-8 to code page 932, as a reference independent of the code under test.
std::string ToShiftJis(const std::string& utf8) {
  // iconv_open takes the target encoding first, then the source. Failure is the value -1 cast to
  // iconv_t, not a null pointer.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // iconv wants a non-const source pointer and advances it, so it works on a copy of the argument.
  std::string in = utf8;
  // Twice the input plus four bytes leaves ample room: an ASCII letter stays one byte and a
  // three-byte kanji becomes two.
  std::string out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t left = in.size(), room = out.size();
  EXPECT_NE(iconv(cd, &src, &left, &dst, &room), static_cast<std::size_t>(-1));
  iconv_close(cd);
  // iconv lowers room by what it writes, so the difference is the converted length. For 受信箱, 9
  // bytes go in, out has 22, 6 are written, room ends at 16 and the string is cut to 6.
  out.resize(out.size() - room);
  return out;
}

// Fixture for the tests that ask for printers by name. GoogleTest builds a new object for each
// test, so each one has its own simulator and its own request log, and counts from one test don't
// leak into the next.
class QueriesTest : public test::LibraryTest {
 protected:
  // The base fixture comes first, then the printers, then the devices behind them. A failed ASSERT
  // here keeps the test body from running, and the simulator's log goes into the message.
  void SetUp() override {
    test::LibraryTest::SetUp();
    test::InstallPrinters();
    ASSERT_TRUE(test::StartDevices(sim_)) << sim_.Log();
  }

  // Requests the simulator has logged so far.
  int RequestCount() const {
    // The log is copied once, so requests that arrive during the count are not seen. The total
    // covers the whole life of the simulator; a test that wants the cost of one call takes the
    // difference of two counts.
    const std::string log = sim_.Log();
    int count = 0;
    // Searching again from one character past the last hit keeps the same entry from being found
    // twice.
    for (std::size_t at = log.find("Request var-binds"); at != std::string::npos;
         at = log.find("Request var-binds", at + 1)) {
      ++count;
    }
    return count;
  }

  // Its log is what RequestCount and WaitForRequest look at.
  mfd::test::SnmpSimulator sim_;
};

TEST_F(QueriesTest, DepartmentCodeKnownUnknownAndReentered) {
  // The export edits the caller's buffer in place: a code typed into the dialog replaces the one
  // passed in. It returns 1 for a code the device knows, 0 after Cancel and -1 when the printer
  // has no device address.
  auto valid = Get<PFN_IsValidDeptCodeZel>("IsValidDeptCodeZel");
  struct Row {
    const char* code;
    std::vector<const char*> entries;  // typed into dialog 4003 in turn; null: Cancel
    int result;
    const char* code_after;
    const char* reason;
  };
  // In the third row 54321 is refused, 33333 is typed and refused too, and the second dialog is
  // cancelled. The result is 0, yet the buffer keeps 33333, the last code typed, and not the one
  // the caller passed. In the last two rows nothing was typed, so the buffer stays as it was.
  const Row rows[] = {
      {"12345", {}, 1, "12345", "a code the device knows: no dialog"},
      {"54321", {"22222"}, 1, "22222", "answered -1: dialog 4003, then a known code"},
      {"54321", {"33333", nullptr}, 0, "33333", "another unknown code, then Cancel"},
      {"12a45", {nullptr}, 0, "12a45", "not digits: not asked for, straight to the dialog"},
      {"", {nullptr}, 0, "", "empty: the dialog"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // Two guard bytes follow the six the export may use. A five-digit code and its terminator fill
    // indexes 0 to 5, so an X still at index 6 shows that the write stopped in time.
    char code[kDeptCodeSize + 2];
    std::memset(code, 'X', sizeof code);
    std::strcpy(code, row.code);
    // The first callable makes the call, which does not return while a dialog is open; the second
    // answers the dialogs. The number of entries must match the number of dialogs the code leads
    // to.
    const int result = RunWithUi(
        [&] { return valid(Text("Codes Printer"), Text("7"), code, nullptr); },
        [&] {
          for (const char* entry : row.entries) {
            AnswerDialog(kDeptCodeDialog, kIdDeptCode, entry, entry != nullptr ? IDOK : IDCANCEL);
          }
        });
    EXPECT_EQ(result, row.result);
    EXPECT_STREQ(code, row.code_after) << "terminated inside the six bytes";
    EXPECT_EQ(code[6], 'X') << "nothing written after the buffer";
  }
  char code[kDeptCodeSize] = "12345";
  // This call is made without a UI driver, so the export has to return -1 before it opens a
  // dialog; nobody would answer one.
  EXPECT_EQ(valid(Text("No Such Printer"), Text("7"), code, nullptr), -1) << "no device address";
}

TEST_F(QueriesTest, SilentDeviceShowsTheConnectionMessage) {
  char code[kDeptCodeSize] = "12345";
  std::string caption, text;
  // The inner function is called instead of the export because it takes a Timing, and kQuick keeps
  // the wait for a silent device short. Its result 2 is distinct from 1 for a known code and 0 for
  // Cancel.
  const int result = RunWithUi([&] { return CheckDepartmentCode(test::kSilentDevice, code, kQuick); },
                               [&] {
                                 auto box = automation::AnswerMessageBox(IDOK);
                                 // A failed ASSERT leaves just this lambda. The strings then stay
                                 // empty and the comparisons below fail as well.
                                 ASSERT_OK(box);
                                 caption = box->caption;
                                 text = box->text;
                               });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(caption, "Error");
  EXPECT_EQ(text, "Echec connexion syst. multifonction");
}

TEST_F(QueriesTest, EnforcementAndModeFlags) {
  auto dept = Get<PFN_IsDeptCodeEnforced>("IsDeptCodeEnforced");
  auto users = Get<PFN_IsUserAccountenforced>("IsUserAccountenforced");
  auto black = Get<PFN_IsBlackFreeModeEnabled>("IsBlackFreeModeEnabled");
  struct Row {
    const char* printer;
    int dept, users, black;
    const char* reason;
  };
  // The first two rows show that department codes count as enforced when both values read are "3";
  // "3" followed by "1" gives 0. Without an address two of the exports return -1, while the user
  // account query returns 0, so its caller can't tell that case from accounts being off.
  const Row rows[] = {
      {"Codes Printer", 0, 1, 1, "codes \"3\" then \"1\"; accounts and black-free \"3\""},
      {"Kind A Printer", 1, 0, 0, "codes \"3\" twice; accounts \"1\"; no black-free object"},
      {"No Such Printer", -1, 0, -1, "no device address"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(RunWithUi([&] { return dept(Text(row.printer), Text("7"), nullptr); }), row.dept);
    EXPECT_EQ(RunWithUi([&] { return users(Text(row.printer), Text("7"), nullptr); }), row.users);
    EXPECT_EQ(RunWithUi([&] { return black(Text(row.printer), Text("7"), nullptr); }), row.black);
  }
}

TEST_F(QueriesTest, CapabilitiesByDeviceKind) {
  auto check = Get<PFN_AbvPrinterCheck>("AbvPrinterCheck");
  struct Row {
    const char* printer;
    const char* code;
    const char* reason;
  };
  // Across these rows just the second letter changes. A foreign device and a printer without an
  // address both get "ftmt", the same answer as the .18 device, and the return value is 0 each
  // time, so the result code does not tell them apart.
  const Row rows[] = {
      {"Codes Printer", "ffmt", ".14 line with fax object 1"},
      {"Kind B Printer", "ffmt", "kind B, gates closed, goes on to mail: .12 is 1, .34 is 2"},
      {"Arc18 Printer", "ftmt", ".18 line without the fax object: offered"},
      {"Foreign Printer", "ftmt", "none of the lines"},
      {"No Such Printer", "ftmt", "no address"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // Four letters and the terminator take indexes 0 to 4; index 5 must keep its X.
    char code[8];
    std::memset(code, 'X', sizeof code);
    EXPECT_EQ(check(Text(row.printer), Text("7"), code, nullptr), 0);
    EXPECT_STREQ(code, row.code);
    EXPECT_EQ(code[5], 'X');
  }
}

TEST_F(QueriesTest, KindAWithClosedGatesStopsAfterThreeRequests) {
  auto check = Get<PFN_AbvPrinterCheck>("AbvPrinterCheck");
  // Counted before the call so that requests logged earlier don't enter the difference.
  const int before = RequestCount();
  // Exactly the size the export needs: four letters and the terminator.
  char code[5] = {};
  EXPECT_EQ(check(Text("Kind A Printer"), Text("7"), code, nullptr), 0);
  EXPECT_STREQ(code, "ffmf");
  EXPECT_EQ(RequestCount() - before, 3) << "sysObjectID, .30 and .33\n" << sim_.Log();
}

TEST_F(QueriesTest, BoxInfoListsRowsFromTheSecondOn) {
  auto info = Get<PFN_GetBoxInfo>("GetBoxInfo");
  PrintAssistBoxRecord* list = nullptr;
  // The return value counts boxes, not records: 2 comes with a chain of three, because a zero
  // record closes the list. The table's first row, "Shared" in the Shift-JIS test below, is left
  // out.
  EXPECT_EQ(info(Text("Codes Printer"), 7, &list, nullptr), 2);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->szBoxNumber, "1");
  EXPECT_STREQ(list->szBoxName, "") << "no character of the name in the Western page";
  PrintAssistBoxRecord* second = list->pNext;
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->szBoxNumber, "2");
  EXPECT_STREQ(second->szBoxName, "Sale");
  PrintAssistBoxRecord* last = second->pNext;
  ASSERT_NE(last, nullptr);
  // The comparison covers pNext too, so the closing record also ends the chain with a null
  // pointer.
  const PrintAssistBoxRecord zeros{};
  EXPECT_EQ(std::memcmp(last, &zeros, sizeof zeros), 0) << "the last record is all zeros";
  // The three pointers are copied into the list before the loop starts. Following pNext inside the
  // loop would read a record that has just been freed.
  for (PrintAssistBoxRecord* record : {list, second, last}) {
    // Each record is a global block of its own, so a caller has to walk the chain and free them
    // one by one.
    EXPECT_EQ(GlobalSize(record), sizeof(PrintAssistBoxRecord));
    EXPECT_EQ(GlobalFree(record), nullptr) << "a global block the caller frees";
  }
  // A pointer to a local record makes a change visible: had the export set the list to null on
  // failure, the comparison below would fail.
  PrintAssistBoxRecord sentinel{};
  PrintAssistBoxRecord* untouched = &sentinel;
  EXPECT_EQ(info(Text("No Such Printer"), 7, &untouched, nullptr), -1);
  EXPECT_EQ(untouched, &sentinel) << "nothing handed out on failure";
}

TEST_F(QueriesTest, BoxNamesInShiftJisNeverSplitACharacter) {
  std::vector<BoxRow> rows;
  ASSERT_TRUE(ReadBoxTable(test::kCodesDevice, 932, kAnswering, &rows));
  // ReadBoxTable returns the first row as well; leaving it out is done by the exports on top of
  // it.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Shared");
  EXPECT_EQ(rows[1].name, ToShiftJis("受信箱"));
  std::string long_name = "Sale";
  // "Sale" takes 4 bytes and 31 kanji take 62, which makes 66. One more would end at byte 68, so
  // the last free byte stays unused instead of holding half a character.
  for (int i = 0; i < 31; ++i) long_name += "箱";
  EXPECT_EQ(rows[2].name, ToShiftJis(long_name)) << "66 bytes: the 32nd character would pass 67";
}

TEST_F(QueriesTest, BoxFileHoldsRecordsFromTheSecondRowAndAZeroRecord) {
  auto info9x = Get<PFN_GetBoxInfo9x>("GetBoxInfo9x");
  const std::string path = (mfd::test::SandboxDir() / "boxes.bin").string();
  EXPECT_EQ(info9x(Text("Codes Printer"), Text("7"), Text(path.c_str()), nullptr), 2);
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Two boxes and the closing zero record, 396 bytes. Within a record the number starts at offset
  // 0 and the name at offset 64, as the checks below read them.
  ASSERT_EQ(bytes.size(), 3u * 132);
  EXPECT_STREQ(bytes.data(), "1");
  EXPECT_STREQ(bytes.data() + 132, "2");
  EXPECT_STREQ(bytes.data() + 132 + 64, "Sale");
  // 264 is twice 132, the start of the third record.
  EXPECT_EQ(bytes.substr(264), std::string(132, '\0'));
  // The parent folder does not exist, and the export reports that with -1.
  const std::string no_folder = (mfd::test::SandboxDir() / "missing" / "boxes.bin").string();
  EXPECT_EQ(info9x(Text("Codes Printer"), Text("7"), Text(no_folder.c_str()), nullptr), -1);
  // A link at the path is replaced by the box file; its target stays.
  mfd::test::PlantedLink planted(mfd::test::SandboxDir() / "linked-boxes.bin");
  EXPECT_EQ(info9x(Text("Codes Printer"), Text("7"), Text(planted.at().c_str()), nullptr), 2);
  EXPECT_TRUE(planted.VictimUntouched());
  EXPECT_TRUE(planted.ReplacedByPrivateFile());
  EXPECT_EQ(std::filesystem::file_size(planted.at()), 3u * 132);
}

TEST_F(QueriesTest, BoxPasswordMapsAndTheReentryLoop) {
  auto check = Get<PFN_CheckBoxPassword>("CheckBoxPassword");
  struct Row {
    const char* box;
    const char* password;
    std::vector<const char*> entries;  // typed into dialog 4047 in turn; null: Cancel
    std::vector<const char*> shown;    // what the dialog showed each time
    int result;
    const char* out;
    const char* reason;
  };
  // In the third row the dialog opens empty and 00001 is typed; box 2 refuses it, so the dialog
  // returns showing 00001, and 12345 then opens the box. The password that worked lands in out.
  // After Cancel out is empty even if the caller passed a password.
  const Row rows[] = {
      {"0", "", {}, {}, 0, "", "no password: index 100001, whose map opens box 0"},
      {"1", "", {"00001"}, {""}, 0, "00001", "box 1 needs 00001 (index 2)"},
      {"2", "", {"00001", "12345"}, {"", "00001"}, 0, "12345", "the loop: two entries"},
      {"0", "12345", {""}, {"12345"}, 0, "", "an empty entry asks index 100001 again"},
      {"0", "12345", {nullptr}, {"12345"}, 1, "", "Cancel"},
      {"300", "", {nullptr}, {""}, 1, "", "a box number beyond the map opens nothing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    char out[8] = {};
    // Filled by the driver and compared after the call. The lengths count too, so a dialog too few
    // fails the row.
    std::vector<std::string> shown;
    const int result = RunWithUi(
        [&] {
          return check(Text("Codes Printer"), Text("7"), Text(row.box), Text(row.password), out,
                       nullptr);
        },
        [&] {
          for (const char* entry : row.entries) {
            auto hwnd = automation::WaitForDialog(kBoxPasswordDialog);
            ASSERT_OK(hwnd);
            auto text = automation::GetText(*hwnd, kIdBoxPassword);
            ASSERT_OK(text);
            shown.push_back(*text);
            // For Cancel the field is left alone; an empty entry, by contrast, is typed and
            // confirmed with OK.
            if (entry != nullptr) ASSERT_OK(automation::SetText(*hwnd, kIdBoxPassword, entry));
            ASSERT_OK(automation::Click(*hwnd, entry != nullptr ? IDOK : IDCANCEL));
            // The next round looks for a dialog with the same id, so without this wait it could
            // pick up the one that is just closing.
            ASSERT_OK(automation::WaitForWindowGone(*hwnd));
          }
        });
    EXPECT_EQ(result, row.result);
    EXPECT_STREQ(out, row.out);
    EXPECT_EQ(shown, std::vector<std::string>(row.shown.begin(), row.shown.end()));
  }
  // Confirms from the simulator's log that having no password is asked of the device under index
  // 100001, and not decided locally.
  EXPECT_TRUE(sim_.WaitForRequest("1.3.6.1.4.1.99473.2.3.50.1.3.23.2.1.2.1.100001"));
  char out[8] = {};
  EXPECT_EQ(check(Text("No Such Printer"), Text("7"), Text("0"), Text(""), out, nullptr), -1);
}

TEST_F(QueriesTest, BoxStatusReadsTheFirstBitOfTheOpenMap) {
  auto status = Get<PFN_GetBoxStatus>("GetBoxStatus");
  // Box 0 is the highest bit of the first byte, which is why 0x80 means open. The result 0 needs a
  // map with that bit clear; a failed request, a missing address and a silent device give 1, the
  // same as an open box.
  EXPECT_EQ(status(Text("Codes Printer"), Text("7"), nullptr), 1) << "0x80: box 0 is open";
  EXPECT_EQ(status(Text("Kind A Printer"), Text("7"), nullptr), 0) << "0x00";
  EXPECT_EQ(status(Text("Kind B Printer"), Text("7"), nullptr), 1) << "no map: failed request";
  EXPECT_EQ(status(Text("No Such Printer"), Text("7"), nullptr), 1);
  EXPECT_EQ(BoxStatus(test::kSilentDevice, kQuick), 1) << "unreachable";
}

// A plain test without the fixture: it needs a simulator with its own record file at the address
// the fixture's devices also use, and it calls ReadBoxTable directly, so no printers are
// installed.
TEST(BoxTableWalk, AColumnWithoutEndStopsAtTheCap) {
  const auto dir = mfd::test::SandboxDir() / "endless";
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, so the whole file is written before the simulator reads
    // it. Each line holds an OID, a type tag and a value; tag 6 is an OID, 4 a string and 2 an
    // integer.
    std::ofstream out(dir / "public.snmprec");
    out << "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.99473.2.3.14.5\n";
    // Twenty rows more than the cap, so the walk has to stop by itself while the device still has
    // rows to give.
    for (std::size_t row = 1; row <= kMaxBoxRows + 20; ++row) {
      out << kBoxColumn << '.' << row << "|4|" << row << '\n';
    }
    // An object after the column, where a walk that ignored the cap would leave the table.
    out << "1.3.6.1.4.1.99473.2.3.50.1.3.24.0|2|0\n";
  }
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{test::kCodesDevice, dir / "public.snmprec"}})) << sim.Log();
  sim.ExportAgentPort();
  std::vector<BoxRow> rows;
  // Reaching the cap counts as success, and the rows read so far are kept.
  ASSERT_TRUE(ReadBoxTable(test::kCodesDevice, 1252, kAnswering, &rows));
  ASSERT_EQ(rows.size(), kMaxBoxRows);
  // Each row's value is its own index, so the last number shows that the first kMaxBoxRows rows
  // were kept, in order.
  EXPECT_EQ(rows.back().number, std::to_string(kMaxBoxRows));
}

}  // namespace
}  // namespace mfd::printassist
