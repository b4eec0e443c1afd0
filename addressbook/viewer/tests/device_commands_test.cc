// Device Setting and Refresh of the device book: the management server's
// discovery dialog answered from the test, simulated devices at loopback
// addresses, and the device book's copy and picks as the user sees them go
// or stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "addressbook/viewer/tests/viewer_search.h"
#include "platform/registry/registry.h"
#include "platform/ui/messages.h"
#include "platform/ui/wnd.h"
#include "platform/win32/folders.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/assert_ok.h"
#include "tests/support/mgmthost_client.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace bookview_test {
namespace {

namespace fs = std::filesystem;
namespace server = mfd::mgmthost::test;
using mfd::registry::Key;

constexpr char kDeviceList[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
constexpr char kViewerKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
constexpr UINT kFirstDevice = 32841;
constexpr UINT kDeviceSetting = 32795;
constexpr UINT kRefresh = 32775;
constexpr UINT kDiscoveryTitle = 295;  // the server's local discovery dialog
constexpr char kSilent[] = "127.0.52.9";  // nothing listens
constexpr char kAnswering[] = "127.0.52.3";  // the simulated fax book device

struct Device {
  std::string name, address;
};

void RegisterDevices(const std::vector<Device>& devices) {
  Key::Create(HKEY_CURRENT_USER, kClientKey).DeleteTree("Address Book Viewer");
  Key list = Key::Create(HKEY_CURRENT_USER, kDeviceList);
  for (std::size_t n = 0; n < devices.size(); ++n) {
    list.SetString("Name" + std::to_string(n), devices[n].name);
    list.SetString("Address" + std::to_string(n), devices[n].address);
  }
}

std::optional<std::string> ListValue(const std::string& name) {
  return Key::Open(HKEY_CURRENT_USER, kDeviceList).GetString(name);
}

fs::path WorkFile(UINT text) { return fs::path(mfd::win32::ProfileFolder()) / "bookview" / BookFile(text); }

// The device book's local copy: Jo Fox in group "Team".
void PlaceCopy() {
  fs::remove(WorkFile(150));
  fs::remove(WorkFile(151));
  Books books;
  books.StoreGroup(BookFile(151), 1, "Team");
  ContactEntry jo = Contact("Jo", "Fox", "0311", "");
  std::strncpy(jo.display_name, "Jo Fox", sizeof(jo.display_name) - 1);
  books.Store(BookFile(150), jo, 1);
}

bool CopyThere() { return fs::exists(WorkFile(150)) && fs::exists(WorkFile(151)); }

// A device that answers the identity probe and holds the fax book of the
// book reader's tests (one contact, José Müller, in group "Team").
fs::path FaxBookDevice(const std::string& folder) {
  return mfd::test::SortedRecordCopy(
      mfd::test::SourceDir() / "addressbook/sources/faxbooksnmp/tests/records/fax_book/public.snmprec",
      mfd::test::SandboxDir() / folder,
      {"1.3.6.1.2.1.43.5.1.1.16.1|4|Front printer", "1.3.6.1.2.1.25.3.2.1.3.1|4|MFD 40"});
}

// The device items' marks, as "-x-".
std::string Marks(HWND window, int count) {
  std::string marks;
  for (int i = 0; i < count; ++i) {
    auto item = automation::GetMenuItem(window, kFirstDevice + static_cast<UINT>(i));
    marks += item.ok() && item->checked ? 'x' : '-';
  }
  return marks;
}

// The device items' texts up to the first missing command.
std::vector<std::string> DeviceItems(HWND window) {
  std::vector<std::string> items;
  for (UINT command = kFirstDevice;; ++command) {
    auto item = automation::GetMenuItem(window, command);
    if (!item.ok() || !item->exists) break;
    items.push_back(item->text);
  }
  return items;
}

bool WindowShown(HWND window) {
  for (const automation::TopLevel& top : automation::ListWindows()) {
    if (top.hwnd == window) return top.visible;
  }
  return false;
}

// Generous: the window's thread asks a device before it answers, seconds
// for a silent address.
bool WindowEnabled(HWND window) {
  bool enabled = false;
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& w) { enabled = w.IsWindowEnabled() != FALSE; },
                                       std::chrono::seconds(60)));
  return enabled;
}

// Waits (at most 60 s) until the window is enabled again and lists `names`.
testing::AssertionResult WaitForList(HWND window, const std::vector<std::string>& names) {
  if (mfd::test::WaitUntil([&] { return WindowEnabled(window) && ListNames(window) == names; },
                           std::chrono::seconds(60))) {
    return testing::AssertionSuccess();
  }
  auto result = testing::AssertionFailure() << "the list shows";
  for (const std::string& name : ListNames(window)) result << " \"" << name << "\"";
  return result;
}

class DeviceCommandsTest : public ViewerWindowTest {
 protected:
  void SetUp() override {
    Key client = Key::Create(HKEY_CURRENT_USER, kClientKey);
    client.SetDword("TimeOut", 100);
    client.SetDword("Retry", 1);
    client.SetDword("RetryInterval", 100);
  }

  // Jo Fox of the device book picked for fax through Find.
  testing::AssertionResult PickJo() {
    auto picked = PickFaxesBySearch(window_, kSearchDeviceBook, "Jo", 1);
    if (!picked) return picked;
    if (auto cancelled = CancelDestinations(window_); !cancelled) return cancelled;
    if (PicksOfBook(60) != 1) return testing::AssertionFailure() << PicksOfBook(60) << " device picks";
    return testing::AssertionSuccess();
  }

  // The picker for `registered` alone, its device book's copy placed, Jo
  // Fox picked and the device book's group shown.
  testing::AssertionResult OpenWithJoPicked(const Device& registered) {
    RegisterDevices({registered});
    PlaceCopy();
    if (OpenPicker() == nullptr) return testing::AssertionFailure() << "no window";
    if (auto picked = PickJo(); !picked) return picked;
    if (auto shown = automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(60)}); !shown.ok()) {
      return testing::AssertionFailure() << "the group was not selected: " << shown.error().message;
    }
    return testing::AssertionSuccess();
  }

  // Runs `command` while the server's discovery dialog is answered with
  // `button` (after `meanwhile` ran while it was open); then answers the
  // box `box_text` when not 0 and waits until the window is back.
  testing::AssertionResult RunWithDiscovery(UINT command, int button, const std::function<void()>& meanwhile = {},
                                            UINT box_text = 0) {
    if (!PostMessage(window_, WM_COMMAND, command, 0)) return testing::AssertionFailure() << "not posted";
    HWND discovery = server::WaitForWindow(nullptr, Text(kDiscoveryTitle).c_str());
    if (discovery == nullptr) {
      auto box = automation::WaitForMessageBox(std::chrono::milliseconds(100));
      return testing::AssertionFailure() << "no discovery dialog" << (box.ok() ? ", a box: " + box->text : "");
    }
    if (meanwhile) meanwhile();
    if (!server::Press(discovery, button)) return testing::AssertionFailure() << "the dialog was not answered";
    if (box_text != 0) {
      auto box = automation::AnswerMessageBox(IDOK, std::chrono::seconds(30));
      if (!box.ok()) return testing::AssertionFailure() << "no box " << box_text;
      if (box->text != Text(box_text)) return testing::AssertionFailure() << "the box says " << box->text;
    }
    if (!mfd::test::WaitUntil([&] { return WindowEnabled(window_) && WindowShown(window_); },
                              std::chrono::seconds(30))) {
      auto box = automation::WaitForMessageBox(std::chrono::milliseconds(100));
      return testing::AssertionFailure() << "the window did not come back: enabled " << WindowEnabled(window_)
                                         << " visible " << WindowShown(window_)
                                         << (box.ok() ? ", a box: " + box->text : "");
    }
    return testing::AssertionSuccess();
  }
};

// The list evolves from row to row as the server leaves it: OK writes the
// dialog's rows, which list the devices last entry first.
TEST_F(DeviceCommandsTest, DeviceSettingRebuildsTheSubmenuAndDropsTheCopyOfAnotherDevice) {
  server::RegisterServers();
  const Device d0{"Device 0", "127.0.9.1"}, d1{"Device 1", "127.0.9.2"}, d2{"Device 2", "127.0.9.3"};
  RegisterDevices({d0, d1, d2});
  Key::Create(HKEY_CURRENT_USER, kViewerKey).SetString("Last RetName", "Device 0");
  PlaceCopy();
  ASSERT_NE(OpenPicker(), nullptr);
  ASSERT_EQ(Marks(window_, 3), "x--");
  struct Case {
    const char* what;
    bool pick_first;
    int button;
    const char* last_selected;  // set before the dialog; null: none
    std::vector<std::string> items;
    const char* marks;
    bool copy_kept;
  } const cases[] = {
      {"cancel: the same device", true, IDCANCEL, nullptr, {"Device 0", "Device 1", "Device 2"}, "x--", true},
      {"cancel with the third device chosen there", false, IDCANCEL, "Device 2",
       {"Device 0", "Device 1", "Device 2"}, "--x", false},
      {"ok: the same device at index 0 now", true, IDOK, nullptr, {"Device 2", "Device 1", "Device 0"}, "x--", true},
      {"ok again: index 0 names device 0 now", false, IDOK, nullptr, {"Device 0", "Device 1", "Device 2"}, "x--",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pick_first) {
      if (!CopyThere()) PlaceCopy();
      ASSERT_TRUE(PickJo());
    }
    if (c.last_selected != nullptr) Key::Open(HKEY_CURRENT_USER, kDeviceList, KEY_WRITE).SetString("Last Selected Name", c.last_selected);
    ASSERT_TRUE(RunWithDiscovery(kDeviceSetting, c.button));
    EXPECT_EQ(DeviceItems(window_), c.items);
    EXPECT_EQ(Marks(window_, 3), c.marks);
    EXPECT_EQ(CopyThere(), c.copy_kept);
    EXPECT_EQ(PicksOfBook(60), c.copy_kept ? 1u : 0u);
  }
  // The list changes while the dialog is open: without name 0 (name 1
  // stays) or without the key, only the grey item is left; the key's loss is
  // told.
  struct Gone {
    const char* what;
    std::function<void()> meanwhile;
    UINT box_text;
  } const gone[] = {
      {"name 0 gone", [] { Key::Open(HKEY_CURRENT_USER, kDeviceList, KEY_WRITE).DeleteValue("Name0"); }, 0},
      {"the key gone", [] { Key::Create(HKEY_CURRENT_USER, kClientKey).DeleteTree("Address Book Viewer"); }, 211},
  };
  for (const Gone& c : gone) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(RunWithDiscovery(kDeviceSetting, IDCANCEL, c.meanwhile, c.box_text));
    EXPECT_EQ(DeviceItems(window_), std::vector<std::string>{Text(307)});
    auto item = automation::GetMenuItem(window_, kFirstDevice);
    ASSERT_OK(item);
    EXPECT_FALSE(item->enabled);
    EXPECT_FALSE(item->checked);
  }
}

// A registered device for Refresh, one fresh window and sandbox per case.
struct RefreshCase {
  const char* name;  // the test's name suffix
  Device registered;
};

std::string RefreshCaseName(const testing::TestParamInfo<RefreshCase>& info) { return info.param.name; }

class RefreshAnswersTest : public DeviceCommandsTest, public testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshAnswersTest, RefreshFetchesTheBookAgainFromTheDeviceThatAnswers) {
  // The simulator answers, if slowly on a busy machine: each request gets
  // 4 s and two more tries (hundredths of a second).
  Key client = Key::Create(HKEY_CURRENT_USER, kClientKey);
  client.SetDword("TimeOut", 400);
  client.SetDword("Retry", 2);
  mfd::test::SnmpSimulator simulator;
  ASSERT_TRUE(simulator.Start({{kAnswering, FaxBookDevice("device52")}})) << simulator.Log();
  simulator.ExportAgentPort();
  const RefreshCase& c = GetParam();
  ASSERT_TRUE(OpenWithJoPicked(c.registered));
  ASSERT_TRUE(WaitForList(window_, {"Jo Fox"}));
  ASSERT_TRUE(PostMessage(window_, WM_COMMAND, kRefresh, 0));
  EXPECT_TRUE(WaitForList(window_, {"Jos\xc3\xa9 M\xc3\xbcller"})) << "the device's own book";
  EXPECT_EQ(PicksOfBook(60), 0u);
  EXPECT_EQ(ListValue("Address0"), kAnswering);
  EXPECT_EQ(ListValue("Name0"), c.registered.name);
}

INSTANTIATE_TEST_SUITE_P(
    Registered, RefreshAnswersTest,
    testing::Values(RefreshCase{"AtItsRegisteredAddress", {"Front desk", kAnswering}},
                    // The name is looked up (here a dotted address) and the device found there.
                    RefreshCase{"MovedItsNameGivesTheAddress", {kAnswering, kSilent}}),
    RefreshCaseName);

class RefreshSilentTest : public DeviceCommandsTest, public testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshSilentTest, RefreshWithoutAnAnsweringAddressRunsDeviceSettingAndKeepsTheCopy) {
  server::RegisterServers();
  const RefreshCase& c = GetParam();
  ASSERT_TRUE(OpenWithJoPicked(c.registered));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunWithDiscovery(kRefresh, IDCANCEL));
  // At least the registered address was asked and waited for (1 s).
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_TRUE(CopyThere());
  EXPECT_EQ(PicksOfBook(60), 1u);
  EXPECT_EQ(ListNames(window_), std::vector<std::string>{"Jo Fox"});
  EXPECT_EQ(ListValue("Address0"), kSilent);
  EXPECT_TRUE(MenuEnabled(window_, 32783)) << "Exit offered again";
}

INSTANTIATE_TEST_SUITE_P(
    Registered, RefreshSilentTest,
    testing::Values(RefreshCase{"NameDoesNotResolve", {"printer.invalid", kSilent}},
                    RefreshCase{"NameIsAnAddressWhereNothingAnswersEither", {"127.0.52.8", kSilent}},
                    RefreshCase{"NameGivesTheRegisteredAddress", {kSilent, kSilent}}),
    RefreshCaseName);

TEST_F(DeviceCommandsTest, RefreshOnTheRootDoesNothingAndOnThePrivateBookReadsItsGroups) {
  Books books;
  books.StoreGroup(BookFile(149), 1, "Staff");
  ASSERT_NE(OpenPicker(), nullptr);
  ASSERT_TRUE(AnswerStartNotices({kNoContactsNotice}));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58)}));
  const std::vector<std::string> before = TreeLines(window_);
  // The command handled on the window's thread: a message box would enter a
  // nested loop and release this call before the handler returned.
  auto handled = std::make_shared<std::atomic<bool>>(false);
  ASSERT_OK(automation::OnWindowThread(window_, [handled](CWnd& w) {
    w.SendMessage(WM_COMMAND, kRefresh, 0);
    *handled = true;
  }));
  EXPECT_TRUE(*handled) << "the refresh on the root stopped in a nested loop";
  EXPECT_EQ(TreeLines(window_), before);
  // A group stored meanwhile shows once the private book is refreshed.
  books.StoreGroup(BookFile(149), 2, "Visitors");
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59)}));
  ASSERT_TRUE(PostMessage(window_, WM_COMMAND, kRefresh, 0));
  ASSERT_TRUE(mfd::test::WaitUntil(
      [&] {
        auto tree = automation::GetTree(window_, kIdTree);
        return tree.ok() && std::any_of(tree->begin(), tree->end(), [](const auto& node) { return node.text == "Visitors"; });
      },
      std::chrono::seconds(20)));
  // Nor did either refresh leave a message box behind.
  automation::WindowQuery box;
  box.kind = automation::Kind::kMessageBox;
  EXPECT_FALSE(automation::FindWindow(box).ok());
}

}  // namespace
}  // namespace bookview_test
