// The job hand-off: the command line's split, and the entry started as the
// fax driver's user interface starts it, through rundll32, against a real
// mgmthost and our stand-in of the outside document monitor.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "driverhelpers/jobwatch/job_command.h"
#include "platform/win32/module.h"
#include "platform/win32/shell_execute.h"
#include "tests/peers/docmon/docmon_standin_peer.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"

namespace mfd::jobwatch {
namespace {

using namespace std::chrono_literals;
using mfd::test::ProgramProcess;

TEST(JobCommandTest, SplitsIntoThreeFieldsOrRefuses) {
  // One character too many: a field's buffer of 260 bytes has to hold the closing null as well,
  // which leaves 259 for the text.
  const std::string long_field(260, 'p');
  struct Row {
    const char* reason;
    std::string line;
    std::optional<JobCommand> command;
  } rows[] = {
      {"the fax user interface's form", "\\\\127.0.9.1\\Fax,4f1c,7",
       JobCommand{"\\\\127.0.9.1\\Fax", "4f1c", 7}},
      {"a run of commas is one separator", "P,,id,7", JobCommand{"P", "id", 7}},
      {"commas at either end are ignored", ",P,id,7,", JobCommand{"P", "id", 7}},
      {"a letter before the family reads 0", "P,id,x7", JobCommand{"P", "id", 0}},
      {"blanks and a sign before the digits", "P,id,  -12abc", JobCommand{"P", "id", -12}},
      {"an overflowing family saturates", "P,id,99999999999", JobCommand{"P", "id", 2147483647}},
      {"259 characters still fit", std::string(259, 'p') + ",id,7",
       JobCommand{std::string(259, 'p'), "id", 7}},
      // Refused:
      {"two pieces", "P,id", std::nullopt},
      {"four pieces", "P,id,7,8", std::nullopt},
      {"a comma in the printer name makes four", "\\\\10.0.0.1\\Fax,Sales,id,7", std::nullopt},
      {"a field of 260 characters overflows its buffer", long_field + ",id,7", std::nullopt},
      {"a long identifier as well", "P," + long_field + ",7", std::nullopt},
      {"nothing but commas", ",,,", std::nullopt},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.reason);
    // SplitJobCommand takes a mutable, null-terminated line, so each row is given a copy in a
    // buffer of its own.
    std::vector<char> buffer(row.line.begin(), row.line.end());
    buffer.push_back('\0');
    const std::optional<JobCommand> command = SplitJobCommand(buffer.data());
    // Fatal on a mismatch, so the comparisons below never read an empty optional.
    ASSERT_EQ(command.has_value(), row.command.has_value());
    if (!command) continue;
    EXPECT_EQ(command->printer, row.command->printer);
    EXPECT_EQ(command->submission_id, row.command->submission_id);
    EXPECT_EQ(command->family, row.command->family);
  }
}

// Runs "rundll32 <bin>/jobwatch.so,<entry> <text>" and waits for its end.
void RunHandOff(const std::string& text, const char* entry = "_MvxMonitorJobA@16") {
  const std::string target = (mfd::test::ProgramDir() / "jobwatch.so").string() + "," + entry;
  ProgramProcess run(mfd::test::ProgramDir() / "rundll32",
                    mfd::win32::QuoteArgument(target) + " " + mfd::win32::QuoteArgument(text));
  ASSERT_TRUE(run.started());
  // A fatal failure leaves only this helper; the calling test goes on with its next line.
  ASSERT_TRUE(run.WaitEnded(30s)) << text;
  // Refused lines are expected to end with 0 too, so the exit code does not tell whether a job was
  // handed over.
  EXPECT_EQ(run.ExitCode(), 0u) << text;
}

TEST(HandOffTest, RundllHandsTheSubmissionToTheMonitor) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  mfd::mgmthost::test::RegisterServers();
  // The test needs COM only for the registration; the entry itself runs in the rundll32 process.
  CoUninitialize();
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());

  // Refused lines first: none of them may reach the monitor.
  for (const char* refused : {"\\\\127.0.9.1\\Fax,job-0", "\\\\127.0.9.1\\Fax,job-0,7,9",
                              "\\\\127.0.9.1\\Fax,Sales,job-0,7"}) {
    RunHandOff(refused);
  }
  RunHandOff("\\\\127.0.9.1\\Fax,job-1,7");
  // Runs of commas count as one separator, so this line still has exactly three fields.
  RunHandOff("\\\\127.0.9.2\\Fax,,job-2,,7");
  RunHandOff("\\\\127.0.9.3\\Fax,job-3,  7");
  // The decorated name finds the entry as GetProcAddress would.
  RunHandOff("\\\\127.0.9.4\\Fax,job-4,7", "MvxMonitorJobA");
  ASSERT_TRUE(monitor.WaitForLines(4));
  // The exact list also proves the refusals: those lines were run to their end first, so a job-0
  // that got through would appear here. The printer's path arrives split into host and share name.
  EXPECT_EQ(monitor.Lines(), (std::vector<std::string>{
                                 "job-1, 127.0.9.1, Fax", "job-2, 127.0.9.2, Fax",
                                 "job-3, 127.0.9.3, Fax", "job-4, 127.0.9.4, Fax"}));
}

TEST(HandOffTest, UnregisteredServerEndsQuietlyWithinSeconds) {
  const auto start = std::chrono::steady_clock::now();
  RunHandOff("\\\\127.0.9.1\\Fax,job-1,7");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(HandOffTest, EntryIsFoundByItsDecoratedName) {
  mfd::win32::Library library("jobwatch.dll");
  ASSERT_TRUE(library);
  // Checked on its own because two null results would pass the comparison below.
  EXPECT_NE(library.Get<void (*)()>("_MvxMonitorJobA@16"), nullptr);
  // The underscore and "@16" are the decoration of a 32-bit stdcall function with 16 bytes of
  // arguments; both spellings must lead to the same address.
  EXPECT_EQ(library.Get<void (*)()>("_MvxMonitorJobA@16"),
            library.Get<void (*)()>("MvxMonitorJobA"));
}

}  // namespace
}  // namespace mfd::jobwatch
