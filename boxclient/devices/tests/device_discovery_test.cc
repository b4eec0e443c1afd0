// RunDeviceDiscovery against the real management server (COM starts
// mgmthost from the test's registry; its local discovery dialog is found by
// title and answered from here), and its refusals: an open discovery
// dialog in another process, no server, a server whose call fails or
// writes nothing (boxlib_docmon_standin), no language library.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "boxclient/devices/device_discovery.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/lang_text.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "tests/peers/peer_process.h"
#include "tests/support/message_boxes.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace device_discovery_test {

namespace server = mfd::mgmthost::test;
namespace automation = mfd::ui::automation;
using mfd::registry::Key;

constexpr char kDiscoveryKey[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Discovery";
constexpr char kStandInKey[] = "Software\\DocMonStandIn";
constexpr char kClientRoot[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";

void PresetDeviceList() {
  Key key = Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
  key.SetString("Last Selected IP", "10.0.0.2");
  key.SetString("Last Selected Name", "Second");
  for (int n = 0; n < 2; ++n) {
    key.SetString("Name" + std::to_string(n), n == 0 ? "First" : "Second");
    key.SetString("Address" + std::to_string(n), "10.0.0." + std::to_string(n + 1));
  }
}

const DeviceList kPresetDevices = {{"First", "10.0.0.1", "", ""}, {"Second", "10.0.0.2", "", ""}};

// The server marks its dialog with 1, then 0, under an existing key only.
testing::AssertionResult MarkDiscoveryKey(DWORD value) {
  if (Key::Create(HKEY_CURRENT_USER, kDiscoveryKey).SetDword("LocalDiscovery", value) !=
      ERROR_SUCCESS) {
    return testing::AssertionFailure() << "the discovery key is not marked";
  }
  return testing::AssertionSuccess();
}
std::optional<DWORD> DiscoveryMark() {
  return Key::Open(HKEY_CURRENT_USER, kDiscoveryKey).GetDword("LocalDiscovery");
}

class DeviceDiscoveryTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(language_, nullptr); }
  void TearDown() override { FreeLibrary(language_); }

  std::string Text(UINT id) const { return LoadLangText(id, language_); }

  // Runs RunDeviceDiscovery on a thread of its own while `driver` acts;
  // true when it returned within `limit` after the driver. Should it not,
  // the server's dialog is cancelled until it does, so the test fails
  // instead of hanging.
  bool Run(HMODULE language, const std::function<void()>& driver,
           std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::atomic<bool> done{false};
    std::thread call([&] {
      RunDeviceDiscovery(language);
      done = true;
    });
    if (driver) driver();
    const bool ended = mfd::test::WaitUntil([&] { return done.load(); }, limit);
    if (!ended) {
      ADD_FAILURE() << "RunDeviceDiscovery did not return";
      while (!done) {
        server::Press(FindWindow(nullptr, Text(359).c_str()), IDCANCEL);
        if (mfd::test::BoxShown()) mfd::test::AnswerBox();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    call.join();
    return ended;
  }

  // Run with `language`, answering the one box it shows with OK: the box,
  // or nullopt (the test fails) when none came.
  std::optional<automation::MessageBoxInfo> RunAnsweringBox(HMODULE language) {
    std::optional<automation::MessageBoxInfo> box;
    EXPECT_TRUE(Run(language, [&] {
      auto answered = automation::AnswerMessageBox(IDOK, std::chrono::seconds(20));
      ASSERT_TRUE(answered.ok());
      box = *answered;
    }));
    return box;
  }

  // The list as LoadDeviceList reads it now (nullopt when it answers false).
  std::optional<DeviceList> ReadBack() const {
    DeviceListTexts texts;
    DeviceList devices;
    if (!LoadDeviceList(kDeviceListKey, language_, &texts, &devices)) return std::nullopt;
    return devices;
  }

  HMODULE language_ = LoadLibrary(kLangLibraryName);
};

TEST_F(DeviceDiscoveryTest, TheServersDialogRewritesTheListOnOkOnly) {
  server::RegisterServers();
  ASSERT_TRUE(MarkDiscoveryKey(7));
  struct Case {
    const char* reason;
    int button;
    std::optional<DeviceList> read_back;
  } const cases[] = {
      {"cancel keeps the list", IDCANCEL, kPresetDevices},
      // The dialog opens without rows for this caller: OK leaves no list,
      // and no chosen device, so the reader answers false.
      {"ok replaces it with the dialog's rows", IDOK, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    PresetDeviceList();
    EXPECT_TRUE(Run(language_, [&] { EXPECT_TRUE(server::Answer(Text(359).c_str(), c.button)); }));
    EXPECT_EQ(ReadBack(), c.read_back);
    EXPECT_EQ(DiscoveryMark(), 0u) << "the server ran its dialog for a caller other than 3";
    EXPECT_FALSE(mfd::test::BoxShown());
  }
}

TEST_F(DeviceDiscoveryTest, AnOpenDiscoveryDialogElsewhereStopsBeforeTheServer) {
  server::RegisterServers();
  for (UINT title : {359u, 360u}) {
    SCOPED_TRACE(title);
    mfd::test::PeerProcess window;
    const std::string text = Text(title);
    ASSERT_TRUE(window.Start({(mfd::test::ProgramDir() / "titled_window").string(), text, "30"},
                             mfd::test::SandboxDir() / "titled_window.log"));
    ASSERT_TRUE(
        window.WaitUntilReady([&] { return FindWindow(nullptr, text.c_str()) != nullptr; }));
    ASSERT_TRUE(MarkDiscoveryKey(7));
    const std::optional<automation::MessageBoxInfo> box = RunAnsweringBox(language_);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, Text(361));
    EXPECT_EQ(box->caption, Text(355));
    EXPECT_EQ(box->type & (MB_TASKMODAL | MB_ICONERROR), MB_TASKMODAL | MB_ICONERROR);
    EXPECT_EQ(DiscoveryMark(), 7u) << "the server was never called";
    window.Stop();
  }
}

TEST_F(DeviceDiscoveryTest, NoServerRegisteredIsReported) {
  const std::optional<automation::MessageBoxInfo> box = RunAnsweringBox(language_);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, Text(149));
  EXPECT_EQ(box->caption, Text(355));
}

TEST_F(DeviceDiscoveryTest, AServerWhoseCallFailsOrWritesNothingLeavesTheList) {
  ASSERT_TRUE(mfd::test::RegisterLocalServer(mfd::test::ProgramDir() / "boxlib_docmon_standin"));
  for (const char* mode : {"fail", "nothing"}) {
    SCOPED_TRACE(mode);
    PresetDeviceList();
    const Key stand_in = Key::Create(HKEY_CURRENT_USER, kStandInKey);
    stand_in.SetString("Mode", mode);
    stand_in.DeleteValue("Caller");
    EXPECT_TRUE(Run(language_, {}));
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, kStandInKey).GetDword("Caller"), 16u)
        << "DISPID 3 with the caller code as its one argument";
    EXPECT_FALSE(mfd::test::BoxShown()) << "nothing is shown";
    EXPECT_EQ(ReadBack(), kPresetDevices);
  }
}

TEST_F(DeviceDiscoveryTest, NoLanguageLibraryIsReportedFirst) {
  const std::optional<automation::MessageBoxInfo> box = RunAnsweringBox(nullptr);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Loading QXLang.dll is failed");
  EXPECT_EQ(box->caption, "Error");
}

}  // namespace device_discovery_test
