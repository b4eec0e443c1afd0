// The driver folder's helper files, the device's UNC name and capabilities
// through the real printassist against simulated devices, and the job
// monitor started as an argument vector through rundll32 into jobwatch.

#include "faxui/job_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/ui/cursor.h"
#include "platform/win32/process.h"
#include "printassist/tests/printers_fixture.h"
#include "faxui/tests/fax_printer.h"
#include "tests/peers/docmon/docmon_standin_peer.h"
#include "tests/support/message_boxes.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/ui_test_support.h"

namespace job_monitor_test {

using mfd::faxui::FaxMailPermission;
namespace faxui = mfd::faxui;
namespace fs = std::filesystem;

// Gives a row or an expression a printer handle it need not close: Open keeps each handle in
// opened_ until the test ends, while drivers_ and printer_ come ready from the base fixture. Tests
// remove libraries from drivers_ to reach the paths where a helper is absent.
class JobMonitorTest : public fax_printer::FaxPrinterTest {
 protected:
  HANDLE Open(const char* name) {
    HANDLE printer = nullptr;
    // A failed open is reported under the printer's name but does not end the test, so the rows
    // after it still run.
    EXPECT_TRUE(OpenPrinter(name, &printer, nullptr)) << name;
    opened_.push_back(printer);
    return printer;
  }
  void TearDown() override {
    // The handles go before the base TearDown, which closes printer_ and takes SYSTEM_FOLDER away.
    for (HANDLE printer : opened_) ClosePrinter(printer);
    FaxPrinterTest::TearDown();
  }
  std::vector<HANDLE> opened_;
};

TEST_F(JobMonitorTest, HelperFilesLieInTheDriverFolder) {
  // GetDriverDirectory answers with the closing slash, so the other paths are the folder and the
  // file name simply joined.
  const std::string folder = drivers_.string() + "/";
  EXPECT_EQ(faxui::GetDriverDirectory(), folder);
  EXPECT_EQ(faxui::BuildDriverFilePath("cover.ovl"), folder + "cover.ovl");
  EXPECT_EQ(faxui::GetPrintAssistPath(), folder + "printassist.dll");
  EXPECT_EQ(faxui::FindJobWatchLibrary(), folder + "jobwatch.dll");
}

TEST_F(JobMonitorTest, MissingJobWatchShowsItsMessageAndStartsNothing) {
  // The library lies on disk as jobwatch.so although the driver's paths name jobwatch.dll, so the
  // .so is what has to go.
  fs::remove(drivers_ / "jobwatch.so");
  std::string text;
  // StartJobMonitor shows its message on the test's thread, so a second thread answers it. The
  // join must come before text is read, because that thread writes it.
  std::thread answer([&] { text = mfd::test::AnswerBox(IDOK); });
  EXPECT_FALSE(faxui::StartJobMonitor("4F-1", "\\\\10.1.2.3\\Fax"));
  answer.join();
  EXPECT_NE(text.find("job monitor"), std::string::npos) << text;
}

TEST_F(JobMonitorTest, PortKindDecidesNetworkPort) {
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\On Com]
"Port"="COM2:"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\On File]
"Port"="FILE:"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\On Usb]
"Port"="USB001"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\On Lower Lpt]
"Port"="lpt1:"
)", &error), ERROR_SUCCESS) << error;
  // A port counts as a network port unless it is recognised as a local kind. COM2:, FILE: and
  // USB001 are recognised; lpt1: in lower case is not, so the comparison keeps case.
  const struct {
    const char* printer;
    bool network;
  } rows[] = {{"Fax", true},      {"Fax Lpt", false}, {"On Com", false},
              {"On File", false}, {"On Usb", false},  {"On Lower Lpt", true}};
  for (const auto& row : rows) {
    EXPECT_EQ(faxui::IsNetworkPort(Open(row.printer)), row.network) << row.printer;
  }
  // Without a printer handle the answer is false, not the network default of an unrecognised port.
  EXPECT_FALSE(faxui::IsNetworkPort(nullptr));
}

TEST_F(JobMonitorTest, UncNameFromTheDeviceAddress) {
  EXPECT_EQ(faxui::GetDeviceUncName(printer_), "\\\\10.1.2.3\\Fax");
  // The wait cursor must be gone on both ways out: here after an address was found, below after
  // printassist could not be used.
  EXPECT_FALSE(IsWaitCursorShown());
  fs::remove(drivers_ / "printassist.so");
  // No device address gives an empty optional rather than a name with a blank host.
  EXPECT_EQ(faxui::GetDeviceUncName(printer_), std::nullopt);
  EXPECT_FALSE(IsWaitCursorShown());
}

TEST_F(JobMonitorTest, MonitorArgumentsKeepTheJobFieldWhole) {
  const std::string jobwatch = "/drivers/3/jobwatch.dll";
  // The last argument is one field, split at commas by its reader: UNC name, job, then 7. Quotes,
  // backslashes, & and * must survive the command line's quoting. A comma in the UNC name would
  // shift the job into the wrong place, so such a name gives no command line at all.
  const struct {
    const char* unc;
    bool started;
  } rows[] = {
      {"\\\\10.1.2.3\\Fax", true},
      {"\\\\10.1.2.3\\Fax on \"floor 2\"", true},
      {"\\\\10.1.2.3\\Fax \\\" & del *", true},
      {"\\\\10.1.2.3\\Fax, Sales", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.unc);
    const std::optional<std::string> line =
        faxui::JobMonitorCommandLine(jobwatch, row.unc, "4F3A-12-9");
    ASSERT_EQ(line.has_value(), row.started);
    if (!line) continue;
    EXPECT_EQ(mfd::win32::SplitCommandLine(*line),
              (std::vector<std::string>{"rundll32", jobwatch + ",_MvxMonitorJobA@16",
                                        std::string(row.unc) + ",4F3A-12-9,7"}));
  }
  // The refusal of a comma reaches the caller as false.
  EXPECT_FALSE(faxui::StartJobMonitor("4F-1", "\\\\10.1.2.3\\Fax,Sales"));
}

TEST_F(JobMonitorTest, CapabilityCodes) {
  // The second letter sets the first flag and the fourth letter the second, so "ftmf" gives {true,
  // false}. A code of another length or with another letter in those places, such as "fxmf" or
  // "ffm", allows both.
  const struct {
    const char* code;
    FaxMailPermission permission;
  } rows[] = {{"ftmt", {true, true}},   {"ftmf", {true, false}}, {"ffmt", {false, true}},
              {"ffmf", {false, false}}, {"fxmf", {true, true}},  {"ffm", {true, true}},
              {"ffmff", {true, true}},  {"", {true, true}}};
  for (const auto& row : rows) {
    EXPECT_EQ(faxui::PermissionFromCode(row.code), row.permission) << row.code;
  }
}

TEST_F(JobMonitorTest, DevicesAnswerTheirCapabilities) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(mfd::printassist::test::StartDevices(sim)) << sim.Log();
  const struct {
    const char* printer;
    FaxMailPermission permission;
  } rows[] = {{"Fax Codes", {false, true}},
              {"Fax Kind A", {false, false}},
              {"Fax Lpt", {true, true}}};
  for (const auto& row : rows) {
    const std::string name = row.printer;
    EXPECT_EQ(faxui::QueryDeviceFaxMail(std::u16string(name.begin(), name.end()), Open(row.printer)),
              row.permission)
        << row.printer;
  }
  // The same printer was asked in the loop above, so the absent library is what makes the answer
  // fall back to a default FaxMailPermission.
  fs::remove(drivers_ / "printassist.so");
  EXPECT_EQ(faxui::QueryDeviceFaxMail(u"Fax Kind A", Open("Fax Kind A")), (FaxMailPermission{}));
}

TEST_F(JobMonitorTest, SharedPrinterWithoutKnownDeviceOffersTheSearch) {
  std::string error;
  ASSERT_EQ(mfd::registry::ImportRegText(R"(REGEDIT4

[HKEY_CURRENT_USER\Printers\Connections\,,127.0.1.3,fax]
"Port"="\\\\127.0.1.3\\fax"
"Printer Driver"="Vandrix Fax"

[HKEY_CURRENT_USER\Printers\Connections\,,plainsrv,fax]
"Port"="PLAIN1"
"Printer Driver"="Vandrix Fax"
)", &error), ERROR_SUCCESS) << error;
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(mfd::printassist::test::StartDevices(sim)) << sim.Log();
  const struct {
    const char* printer;
    bool asked;
    FaxMailPermission permission;
  } rows[] = {{"\\\\127.0.1.3\\fax", false, {false, false}},
              {"\\\\plainsrv\\fax", true, {true, true}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.printer);
    const std::string name = row.printer;
    HANDLE printer = Open(row.printer);
    std::string text;
    const FaxMailPermission permission = mfd::ui::test::RunUi<FaxMailPermission>(
        [&] { return faxui::QueryDeviceFaxMail(std::u16string(name.begin(), name.end()), printer); },
        [&] {
          // Only the row that offers the search has a box to answer. IDNO declines it, and the
          // permission then stays at both allowed.
          if (row.asked) text = mfd::test::AnswerBox(IDNO);
        });
    EXPECT_EQ(permission, row.permission);
    // For the row without a question text stays empty, so the comparison also holds there.
    EXPECT_EQ(text.find("Search the network") != std::string::npos, row.asked) << text;
  }
}

TEST_F(JobMonitorTest, MonitorHandsTheJobToTheDocumentMonitor) {
  // COM is needed here for registering the servers and is closed again before the job monitor
  // starts.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  mfd::mgmthost::test::RegisterServers();
  CoUninitialize();
  mfd::test::DocMonStandIn monitor;
  ASSERT_TRUE(monitor.Start());
  ASSERT_TRUE(faxui::StartJobMonitor("4F3A-12-9", "\\\\127.0.9.1\\Fax"));
  ASSERT_TRUE(monitor.WaitForLines(1));
  EXPECT_EQ(monitor.Lines(), std::vector<std::string>{"4F3A-12-9, 127.0.9.1, Fax"});
}

}  // namespace job_monitor_test
