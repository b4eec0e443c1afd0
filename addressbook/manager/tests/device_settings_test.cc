// GetDeviceSettings against the real management server in the test's own
// registry: its local discovery dialog, found by title from the test and
// answered with a posted command, edits the viewer's device list.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <vector>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "addressbook/manager/tests/manager_fixture.h"
#include "platform/registry/registry.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/messages.h"
#include "tests/peers/peer_process.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/program_process.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace bookmgr_test {
namespace {

namespace server = mfd::mgmthost::test;
using mfd::registry::Key;

constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kDiscoveryKey[] = "Software\\Corvantis-vesk\\Corvantis-vesk Client\\Discovery";

testing::AssertionResult PresetDevices() {
  Key key = Key::Create(HKEY_CURRENT_USER, kViewerKey);
  if (!key) return testing::AssertionFailure() << "the viewer's key is not made";
  for (int n = 0; n < 2; ++n) {
    const std::string suffix = std::to_string(n);
    key.SetString("Address" + suffix, "127.0.9." + std::to_string(n + 1));
    key.SetString("Name" + suffix, "Device " + suffix);
    key.SetString("Location" + suffix, "Floor " + suffix);
    key.SetString("Model" + suffix, "QV-" + suffix);
  }
  key.SetString("Stray", "left over");
  // The server marks its dialog under an existing Discovery key only.
  if (!Key::Create(HKEY_CURRENT_USER, kDiscoveryKey)) {
    return testing::AssertionFailure() << "the Discovery key is not made";
  }
  return testing::AssertionSuccess();
}

// The devices of the viewer's list as "name=address", in list order.
std::vector<std::string> ViewerDevices() {
  std::vector<std::string> devices;
  const Key key = Key::Open(HKEY_CURRENT_USER, kViewerKey);
  for (int n = 0;; ++n) {
    const std::optional<std::string> name = key.GetString("Name" + std::to_string(n));
    if (!name) break;
    devices.push_back(*name + "=" + key.GetString("Address" + std::to_string(n)).value_or("?"));
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

// A registry of its own for this scope: nothing is registered there and no
// server of another registry is reached.
class FreshRegistry {
 public:
  explicit FreshRegistry(const std::string& name = "fresh-registry")
      : previous_(std::getenv("REGISTRY_ROOT")) {
    const auto root = mfd::test::SandboxDir() / name;
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    ::setenv("REGISTRY_ROOT", root.c_str(), 1);
  }
  ~FreshRegistry() { ::setenv("REGISTRY_ROOT", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

std::optional<std::string> ViewerValue(const std::string& name) {
  return Key::Open(HKEY_CURRENT_USER, kViewerKey).GetString(name);
}

// Runs GetDeviceSettings on a thread of its own while `driver` acts; true
// when the export returned within `limit` after the driver.
bool RunDeviceSettings(Manager& manager, const std::function<void()>& driver,
                       std::chrono::seconds limit = std::chrono::seconds(30)) {
  std::atomic<bool> done{false};
  std::thread call([&] {
    manager.get_device_settings();
    done = true;
  });
  driver();
  const bool ended = mfd::test::WaitUntil([&] { return done.load(); }, limit);
  if (!ended) ADD_FAILURE() << "GetDeviceSettings did not return";
  call.join();  // the server's dialog closes with its process at the latest
  return ended;
}

class DeviceSettingsTest : public ManagerTest {};

// The registration step of the README, program by program: regsvr32 for
// each server the discovery dialog loads, then the management server's
// own switch.
testing::AssertionResult RegisterAsTheReadmeSays(std::initializer_list<const char*> libraries) {
  const std::filesystem::path bin = mfd::test::ProgramDir();
  for (const char* library : libraries) {
    const mfd::test::ProgramRun run =
        mfd::test::RunProgram(bin / "regsvr32", {(bin / (std::string(library) + ".so")).string()});
    if (!run.ended || run.exit_code != 0) return testing::AssertionFailure() << library << ": " << run.errors;
  }
  return mfd::test::RegisterLocalServer(server::MgmthostProgram());
}

TEST_F(DeviceSettingsTest, DialogOpensAfterTheReadmeRegistrationAlone) {
  const FreshRegistry registry;
  ASSERT_TRUE(RegisterAsTheReadmeSays({"snmpelem", "discsvc", "mgtctl"}));
  ASSERT_TRUE(PresetDevices());
  Manager manager;
  EXPECT_TRUE(RunDeviceSettings(manager, [&] { EXPECT_TRUE(server::Answer(Text(295).c_str(), IDCANCEL)); }));
}

// With a server the dialog loads left out, the person is told which one
// instead of seeing nothing happen.
TEST_F(DeviceSettingsTest, MissingHostedServerIsNamed) {
  struct Case {
    std::initializer_list<const char*> registered;
    const char* missing;
  };
  const Case cases[] = {
      {{}, "mgtctl"},
      {{"snmpelem", "mgtctl"}, "discsvc"},
      {{"discsvc", "mgtctl"}, "snmpelem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const FreshRegistry registry(std::string("registry-without-") + c.missing);
    ASSERT_TRUE(RegisterAsTheReadmeSays(c.registered));
    Manager manager;
    std::string error;
    EXPECT_TRUE(RunDeviceSettings(manager, [&] { error = AnswerBox(); }));
    std::string expected = Text(923);
    EXPECT_EQ(error, expected.replace(expected.find("%s"), 2, c.missing));
  }
}

TEST_F(DeviceSettingsTest, OkRewritesTheViewerListAndCancelKeepsIt) {
  server::RegisterServers();
  Manager manager;
  ASSERT_NE(manager.get_device_settings, nullptr);
  struct Case {
    const char* what;
    int button;
    bool stray_kept;
  };
  const Case cases[] = {{"cancel", IDCANCEL, true}, {"ok", IDOK, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(PresetDevices());
    EXPECT_TRUE(RunDeviceSettings(manager, [&] { EXPECT_TRUE(server::Answer(Text(295).c_str(), c.button)); }));
    EXPECT_EQ(ViewerDevices(),
              (std::vector<std::string>{"Device 0=127.0.9.1", "Device 1=127.0.9.2"}));
    EXPECT_EQ(ViewerValue("Stray").has_value(), c.stray_kept);
    EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, kDiscoveryKey).GetDword("LocalDiscovery"), 0u);
  }
}

TEST_F(DeviceSettingsTest, OpenDiscoveryDialogElsewhereStopsBeforeTheServer) {
  server::RegisterServers();
  mfd::test::PeerProcess window;
  const std::string title = Text(289);
  ASSERT_TRUE(window.Start({(mfd::test::ProgramDir() / "titled_window").string(), title, "30"},
                           mfd::test::SandboxDir() / "titled_window.log"));
  ASSERT_TRUE(window.WaitUntilReady([&] { return FindWindow(nullptr, title.c_str()) != nullptr; }));
  // The server would mark its dialog with 1, then 0.
  ASSERT_EQ(Key::Create(HKEY_CURRENT_USER, kDiscoveryKey).SetDword("LocalDiscovery", 7), ERROR_SUCCESS);
  Manager manager;
  std::string warning;
  EXPECT_TRUE(RunDeviceSettings(manager, [&] { warning = AnswerBox(); }));
  EXPECT_EQ(warning, Text(290));
  EXPECT_EQ(Key::Open(HKEY_CURRENT_USER, kDiscoveryKey).GetDword("LocalDiscovery"), 7u)
      << "the server was never called";
}

TEST_F(DeviceSettingsTest, UnregisteredServerIsReported) {
  const FreshRegistry registry;
  Manager manager;
  std::string error;
  EXPECT_TRUE(RunDeviceSettings(manager, [&] { error = AnswerBox(); }));
  EXPECT_EQ(error, Text(292));
}

}  // namespace
}  // namespace bookmgr_test
