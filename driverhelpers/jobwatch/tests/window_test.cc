// The progress dialog in a real window (the rendering backend on a virtual
// display, under a window manager) while a real mgmthost waits on a silent
// device: a person cancels it with a key or the mouse, and the caller hears
// that it was cancelled, nothing read.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"
#include "common/elements/mgmthost_idl.h"
#include "driverhelpers/jobwatch/device_config.h"
#include "driverhelpers/jobwatch/resources.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/automation.h"
#include "platform/ui/wx/tests/on_screen_test.h"
#include "platform/win32/module.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/ui_test_support.h"

namespace mfd::jobwatch {
namespace {

using namespace ui::wx::on_screen;  // NOLINT: the on-screen tests' vocabulary
using namespace std::chrono_literals;

constexpr char kSilent[] = "127.0.8.9";
constexpr char kPrinter[] = "P 127.0.8.9";
constexpr char kCaption[] = "Corvantis KM-6130/4120";

using GetConfig = int (*)(DEVICECFGINFO*, HANDLE);

class JobwatchWindowTest : public OnScreenTest {
 protected:
  void SetUp() override {
    OnScreenTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    mfd::mgmthost::test::RegisterServers();
    const auto printer = mfd::registry::Key::Create(
        HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kPrintersKey) + "\\" + kPrinter);
    printer.SetString("Port", std::string("IP_") + kSilent);
    const auto port = mfd::registry::Key::Create(
        HKEY_LOCAL_MACHINE, std::string(mfd::spooler::kMonitorsKey) +
                                "\\Standard TCP/IP Port\\Ports\\IP_" + kSilent);
    port.SetString("IPAddress", kSilent);
    // 30 s a try: the person's cancel comes while the server waits, which
    // would give the silent device up after a minute.
    const auto settings = mfd::registry::Key::Create(HKEY_CURRENT_USER, mfd::docmon::DocMonKeyPath(1));
    ASSERT_EQ(settings.SetDword(mfd::docmon::GetDocMonSettingName(mfd::docmon::kSettingSnmpNoConnectTimeout),
                                3000),
              ERROR_SUCCESS);
    library_ = mfd::win32::Library("jobwatch.dll");
    get_config_ = library_.Get<GetConfig>("GetQV3DeviceCfg");
    ASSERT_NE(get_config_, nullptr);
    ASSERT_TRUE(OpenPrinter(const_cast<char*>(kPrinter), &printer_, nullptr));
  }
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    CoUninitialize();
  }

  mfd::win32::Library library_;
  GetConfig get_config_ = nullptr;
  HANDLE printer_ = nullptr;
};

// The dialog shows icon 8001: its printer's outline (black) and body
// (light grey) are on the screen where the icon control is.
void ExpectPrinterIcon(HWND dialog) {
  const HWND icon = Controls(dialog, {kIdRetrievalIcon})[kIdRetrievalIcon].first;
  ASSERT_NE(icon, nullptr);
  const auto view = Shown(icon);
  auto shows = [&](std::uint32_t colour) {
    const std::vector<std::uint32_t> pixels =
        ScreenPixels(view.x, view.y, view.width, view.height);
    return std::count(pixels.begin(), pixels.end(), colour) > 20;
  };
  EXPECT_TRUE(Eventually([&] { return shows(0x000000) && shows(0xC0C0C0); }))
      << "no printer picture in the icon's " << view.width << "x" << view.height << " pixels";
}

// What the person does: keys (none: Cancel clicked with the mouse).
struct CancelCase {
  const char* name;
  std::vector<std::string> keys;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class JobwatchCancelTest : public JobwatchWindowTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(JobwatchCancelTest, PersonCancelsWhileTheDeviceIsSilent) {
  DEVICECFGINFO info;
  std::memset(&info, 0x5A, sizeof info);
  std::snprintf(info.szPrinterName, sizeof info.szPrinterName, "%s", kPrinter);
  info.nInstance = 0;
  info.nPrinterFamily = 3;
  std::chrono::steady_clock::time_point cancelled_at, returned_at;
  const int result = ui::test::RunUi<int>(
      [&] {
        const int answer = get_config_(&info, printer_);
        returned_at = std::chrono::steady_clock::now();
        return answer;
      },
      [&] {
        auto dialog = automation::WaitForDialog(kRetrievalDialog, 20s);
        ASSERT_TRUE(dialog);
        const auto top = Shown(*dialog);
        EXPECT_EQ(top.text, kCaption);
        ASSERT_TRUE(WaitUntilActive(top.text, 20s)) << top.text;
        ExpectPrinterIcon(*dialog);
        cancelled_at = std::chrono::steady_clock::now();
        if (GetParam().keys.empty()) {
          const HWND cancel = Controls(*dialog, {IDCANCEL})[IDCANCEL].first;
          ClickAt(Shown(cancel));
        } else {
          ASSERT_TRUE(PressKeys(GetParam().keys));
        }
      },
      90s);
  EXPECT_EQ(result, kConfigCancelled);
  EXPECT_LT(returned_at - cancelled_at, 15s) << "the server gives the silent device up at once";
  EXPECT_EQ(info.nModel, 0x5A5A5A5A) << "nothing read";
}

INSTANTIATE_TEST_SUITE_P(Person, JobwatchCancelTest,
                         testing::Values(CancelCase{"Escape", {"Escape"}}, CancelCase{"CancelClicked", {}},
                                         // The focused Cancel is the button Return and Space press.
                                         CancelCase{"Return", {"Return"}}, CancelCase{"Space", {"space"}}),
                         [](const testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace mfd::jobwatch
