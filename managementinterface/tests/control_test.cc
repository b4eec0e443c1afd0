// The control as its clients use it: registered, created by class id, driven
// through Imgt, events received on a connected sink; element servers and
// devices are the real ones (snmpelem, discsvc, simulated devices).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/elements/discovery_ids.h"
#include "common/elements/elements.h"
#include "common/elements/snmp_defaults.h"
#include "common/elements/mgtctl_idl.h"
#include "managementinterface/tests/notify_sink.h"
#include "platform/com/activation.h"
#include "platform/registry/registry.h"
#include "platform/ui/control_host.h"
#include "platform/win32/module.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/com_servers.h"
#include "tests/support/server_registration.h"
#include "tests/support/wait.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;
using mgt_test::Client;
using mgt_test::Notification;
using mgt_test::Text;

// Runs the control end to end against simulated SNMP agents. Tests built on the fixtures get a
// freshly created client with a connected sink, and go through Set, Get and GetText to configure a
// discovery or a device and to read elements. Asynchronous calls return before the outcome is
// known, so a test waits on the sink with WaitFor and then inspects a snapshot taken with Events.
// The selected device is state held by the control: select has to come before the Set and Get
// calls that concern that device. DiscoveryTest and WritableDeviceTest add their own peers on top
// of the base set-up.
constexpr int kDiscAddress = EID_DISCDEVICEADDRESS;
constexpr int kDiscName = 0x18004;
constexpr int kDiscDevices = 0x18002;
constexpr int kIpRange = 0x18075;
constexpr int kIpEnabled = 0x18079;
constexpr int kIpxEnabled = 0x1807A;
constexpr int kLocal = 0x1807B;
constexpr int kNetwork = 0x1807C;
constexpr int kSysName = 1006;
constexpr int kSysLocation = 1007;
constexpr int kSysDescr = 1002;
constexpr int kPrinterStatus = 1066;

class ControlTest : public ::testing::Test {
 protected:
  // Registration has to come first, because Create finds the control through its class id. A
  // failed ASSERT here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(mfd::test::RegisterHostedServers());
    ASSERT_TRUE(client_.Create());
  }
  void TearDown() override {
    // The connection ends first, then the references go, and only then are the servers unloaded: a
    // living control makes DllCanUnloadNow answer S_FALSE.
    client_.Disconnect();
    client_ = {};
    // The discovery service keeps its settings for the process; the next
    // test starts the servers afresh, once the work in flight has ended.
    EXPECT_TRUE(mfd::test::UnloadServers({"mgtctl", "snmpelem"}));
  }

  Imgt* control() { return client_.control.Get(); }
  mgt_test::NotifySink& sink() { return *client_.sink.Get(); }

  // The value is taken by copy so that temporaries can be passed while setElement still gets the
  // address of a real Variant.
  HRESULT Set(int id, int instance, Variant value) {
    return control()->setElement(id, instance, &value);
  }
  HRESULT Get(int id, int instance, Variant* value) {
    // Cleared first, so that a leftover value cannot pass for a result. A test that checks what a
    // call leaves in the caller's value must therefore use getElement directly.
    value->Clear();
    return control()->getElement(id, instance, value);
  }
  std::string GetText(int id, int instance = 0) {
    Variant value;
    const HRESULT hr = Get(id, instance, &value);
    // A failure becomes text, so a comparison with an expected string fails and shows the HRESULT
    // (in decimal) in the test output.
    return SUCCEEDED(hr) ? Text(value) : "error " + std::to_string(hr);
  }

  // Network discovery of one IPv4 range, nothing else.
  void ConfigureDiscovery(const std::string& range) {
    // The ASSERT macros return from the enclosing function, so this helper has to return void, and
    // a failure ends the helper rather than the test that called it.
    ASSERT_EQ(S_OK, Set(kIpEnabled, 0, Variant(LONG{1})));
    ASSERT_EQ(S_OK, Set(kIpxEnabled, 0, Variant(LONG{0})));
    ASSERT_EQ(S_OK, Set(kLocal, 0, Variant(LONG{0})));
    ASSERT_EQ(S_OK, Set(kNetwork, 0, Variant(LONG{1})));
    // Starts at -1 so that a call that succeeds without storing a count is not taken for an empty
    // list.
    int ranges = -1;
    ASSERT_EQ(S_OK, control()->getElementCount(kIpRange, &ranges));
    // Positions count from 0, so the current count is the first free one: with no range stored the
    // write goes to position 0 and the count becomes 1.
    ASSERT_EQ(S_OK, Set(kIpRange, ranges, Variant(range)));  // appends
    int after = -1;
    ASSERT_EQ(S_OK, control()->getElementCount(kIpRange, &after));
    EXPECT_EQ(ranges + 1, after);
  }

  // The ad-hoc device at `address`, read with the simulators' community.
  void SelectAdHoc(const std::string& address, const std::string& community = "public") {
    // Selecting comes first because the address and communities set below belong to the selected
    // device. The one community is used for reading and writing; a test whose agent wants another
    // for writes sets EID_WRITECOMMUNITY again afterwards.
    ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, 0));
    ASSERT_EQ(S_OK, Set(EID_DEVICEADDRESS, 0, Variant(address)));
    ASSERT_EQ(S_OK, Set(EID_READCOMMUNITY, 0, Variant(community)));
    ASSERT_EQ(S_OK, Set(EID_WRITECOMMUNITY, 0, Variant(community)));
  }

  Client client_;
};

// Works on the module's exports directly instead of through the fixture, so that the test alone
// decides which objects are alive when it asks whether the module can be unloaded.
TEST(MgtModuleTest, ClassObjectRegistrationAndUnload) {
  ASSERT_TRUE(mfd::test::RegisterHostedServers());
  mfd::win32::Library library("mgtctl");
  ASSERT_TRUE(library);
  auto get_class = library.Get<DllGetClassObjectFunction>("DllGetClassObject");
  auto can_unload = library.Get<DllCanUnloadNowFunction>("DllCanUnloadNow");
  auto unregister = library.Get<DllRegisterServerFunction>("DllUnregisterServer");
  ASSERT_TRUE(get_class && can_unload && unregister);

  ComPtr<IClassFactory> factory;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
            get_class(CLSID_MVX_Provider, IID_IClassFactory, factory.PutVoid()));
  // A refused request must leave no pointer behind, or the ComPtr would later release something it
  // never received.
  EXPECT_FALSE(factory);
  EXPECT_EQ(E_POINTER, get_class(CLSID_mgt, IID_IClassFactory, nullptr));
  ASSERT_EQ(S_OK, get_class(CLSID_mgt, IID_IClassFactory, factory.PutVoid()));
  ComPtr<Imgt> control;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_Imgt, control.PutVoid()));
  // The factory goes first, so that the S_FALSE below can only be due to the control. The control
  // must also keep working without the factory that made it.
  factory.Reset();
  EXPECT_EQ(S_FALSE, can_unload());
  EXPECT_EQ(S_OK, control->processCommand(MI_COMMAND_REFRESH, nullptr));
  control.Reset();
  EXPECT_EQ(S_OK, can_unload());

  // Registered by class id and ProgID; unregistration removes both.
  CLSID by_progid{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(u"mgtctl.ManagementInterface", &by_progid));
  EXPECT_EQ(CLSID_mgt, by_progid);
  const char kClassKey[] = "CLSID\\{08495DB3-2375-436B-9800-D25B7D046587}";
  EXPECT_TRUE(mfd::registry::Key::Open(HKEY_CLASSES_ROOT, kClassKey));
  // This takes the class out of the registry for whatever follows; the fixtures are unaffected
  // because their SetUp registers the servers again.
  ASSERT_EQ(S_OK, unregister());
  EXPECT_FALSE(mfd::registry::Key::Open(HKEY_CLASSES_ROOT, kClassKey));
  EXPECT_FALSE(mfd::registry::Key::Open(HKEY_CLASSES_ROOT, "mgtctl.ManagementInterface"));
  EXPECT_FALSE(mfd::registry::Key::Open(HKEY_CLASSES_ROOT, "mgtctl.ManagementInterface.1"));
  // The shared parent key must survive: unregistering may remove the server's own keys only.
  EXPECT_TRUE(mfd::registry::Key::Open(HKEY_CLASSES_ROOT, "CLSID"));
}

// Hosts find the event interface to connect to through IProvideClassInfo2.
TEST_F(ControlTest, NamesItsDefaultEventInterface) {
  // A client may ask for the base interface alone, so QueryInterface has to answer for its id as
  // well as for the derived one.
  ComPtr<IProvideClassInfo> base;
  EXPECT_EQ(S_OK, control()->QueryInterface(IID_IProvideClassInfo, base.PutVoid()));
  ComPtr<IProvideClassInfo2> info;
  ASSERT_EQ(S_OK, control()->QueryInterface(IID_IProvideClassInfo2, info.PutVoid()));
  GUID source{};
  EXPECT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
  EXPECT_EQ(DIID__ImgtEvents, source);
  // The default source is the one kind of GUID on offer; the next value up is refused.
  EXPECT_EQ(E_INVALIDARG, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID + 1, &source));
  ComPtr<ITypeInfo> type_info;
  EXPECT_EQ(E_NOTIMPL, info->GetClassInfo(type_info.Put()));
  EXPECT_FALSE(type_info);
}

// Checks results that need no device on the network: first a table of single calls, then the life
// of the ad-hoc device.
TEST_F(ControlTest, SelectionAndCommandRules) {
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  // The rows run in order on one control, so state carries over from row to row. The row that
  // reads a device element relies on no earlier row having selected a device; a successful select
  // of device 0 placed above it would take away that precondition.
  const Case cases[] = {
      // Only the ad-hoc device (0) can be selected before a discovery.
      {"select 1 before discovery", [&] { return control()->select(MI_SELECT_DEVICE, 1); },
       E_INVALIDARG},
      {"unknown selection type", [&] { return control()->select(2, 0); }, E_INVALIDARG},
      {"tandem device takes any value",
       [&] { return control()->select(MI_SELECT_TANDEM_DEVICE, 7); }, S_OK},
      {"abort with nothing running",
       [&] { return control()->processCommand(MI_COMMAND_ABORT_DISCOVERY, nullptr); }, S_OK},
      {"refresh", [&] { return control()->processCommand(MI_COMMAND_REFRESH, nullptr); }, S_OK},
      {"unknown command", [&] { return control()->processCommand(8, nullptr); }, E_INVALIDARG},
      // Discovery data needs a discovery first.
      {"device count before discovery",
       [&] {
         int count = 0;
         return control()->getElementCount(kDiscDevices, &count);
       },
       E_FAIL},
      {"device element without a device",
       [&] {
         // With a valid pointer the missing device is reported as E_FAIL. The next row makes the
         // same call with a null pointer and gets E_INVALIDARG, so the argument check takes
         // precedence over the device check.
         Variant value;
         return control()->getElement(kSysName, 0, &value);
       },
       E_FAIL},
      {"null value pointer", [&] { return control()->getElement(kSysName, 0, nullptr); },
       E_INVALIDARG},
      {"null count pointer", [&] { return control()->getElementCount(kSysName, nullptr); },
       E_INVALIDARG},
      {"null value of setElementAsync",
       [&] { return control()->setElementAsync(kSysName, 0, nullptr); }, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    // Adds the row's description to a failure message, since the EXPECT line is the same for all
    // rows.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, c.call());
  }

  // The ad-hoc device: made by select 0, kept by a second select 0, gone
  // with select -1.
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, 0));
  // The address serves as a marker: if the second select 0 made a new device, it would be lost.
  ASSERT_EQ(S_OK, Set(EID_DEVICEADDRESS, 0, Variant("127.0.9.9")));
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, 0));
  EXPECT_EQ("127.0.9.9", GetText(EID_DEVICEADDRESS));
  Variant value;
  EXPECT_EQ(E_FAIL, Get(kDiscAddress, 0, &value)) << "no discovery data on the ad-hoc device";
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, -1));
  EXPECT_EQ(E_FAIL, Get(1053, 0, &value));
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, 0));
  Variant address;
  // An address that was never set is a successful read of an empty value, not an error.
  ASSERT_EQ(S_OK, Get(EID_DEVICEADDRESS, 0, &address));
  EXPECT_EQ(VT_EMPTY, address.vt) << "a new ad-hoc device has no address";
}

TEST_F(ControlTest, WriteCommunityIsSetButNeverHandedOut) {
  // Communities are settings; a device starts with the configured ones.
  mfd::registry::Key::Create(HKEY_LOCAL_MACHINE, mfd::elements::kSnmpSettingsKey)
      .SetString(mfd::elements::kReadCommunityValue, "site-read");
  // Selected only after the registry write, because it is the new device that picks up the
  // configured community.
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, 0));
  EXPECT_EQ("site-read", GetText(EID_READCOMMUNITY));
  EXPECT_EQ("100", GetText(EID_SNMPTIMEOUT));
  EXPECT_EQ("2", GetText(EID_SNMPRETRIES));

  ASSERT_EQ(S_OK, Set(EID_WRITECOMMUNITY, 0, Variant("secret-write")));
  Variant value("caller's own");
  // Calls getElement directly, since Get would clear the value and hide whether the refused read
  // touched it.
  EXPECT_EQ(E_ACCESSDENIED, control()->getElement(EID_WRITECOMMUNITY, 0, &value));
  EXPECT_EQ("caller's own", Text(value)) << "a refused read leaves the caller's value";

  // The request itself is accepted although the same synchronous read is refused; the refusal
  // shows only in the event, as MI_FAILED_ELEMENT_ID.
  ASSERT_EQ(S_OK, control()->getElementAsync(EID_WRITECOMMUNITY, 0));
  Variant written("secret-2");
  ASSERT_EQ(S_OK, control()->setElementAsync(EID_WRITECOMMUNITY, 0, &written));
  // One event is due for each of the two asynchronous calls, and the checks below expect them in
  // the order of the calls.
  ASSERT_TRUE(sink().WaitFor([](const auto& events) { return events.size() == 2; }));
  const std::vector<Notification> events = sink().Events();
  EXPECT_EQ(MI_NOTIFY_ASYNC_GET, events[0].code);
  EXPECT_EQ(MI_FAILED_ELEMENT_ID, events[0].element_id);
  EXPECT_EQ(VT_EMPTY, events[0].data.vt);
  EXPECT_EQ(MI_NOTIFY_ASYNC_SET, events[1].code);
  EXPECT_EQ(EID_WRITECOMMUNITY, events[1].element_id);
  EXPECT_EQ(VT_EMPTY, events[1].data.vt) << "the write community must not reach a sink";
}

// Puts three simulated devices on consecutive addresses and sets a range that covers just these,
// so a full run finds three devices.
class DiscoveryTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(sim_.Start({{"127.0.7.1", mfd::test::SnmpRecordFile("koralt2860")},
                            {"127.0.7.2", mfd::test::SnmpRecordFile("qv3100_controller")},
                            {"127.0.7.3", mfd::test::SnmpRecordFile("foreign_laser")}}));
    sim_.ExportAgentPort();
    // Both ends of a range are included: .1 to .3 is three addresses.
    ConfigureDiscovery("127.0.7.1::127.0.7.3");
  }
  mfd::test::SnmpSimulator sim_;
};

TEST_F(DiscoveryTest, AsynchronousDiscoveryReportsEachDeviceThenTheEnd) {
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, nullptr));
  // Started at once, while the first run is still going. The refusal must not disturb that run,
  // which the exact event count below confirms.
  EXPECT_EQ(E_FAIL, control()->processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, nullptr))
      << "a second discovery while one runs";
  ASSERT_TRUE(sink().WaitFor([](const auto& events) {
    // The emptiness check is needed because the predicate may run before the first event, and
    // back() on an empty vector is undefined.
    return !events.empty() && events.back().code == MI_NOTIFY_DISCOVERY_COMPLETE;
  }));
  const std::vector<Notification> events = sink().Events();
  // Three added devices and one completion.
  ASSERT_EQ(4u, events.size());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MI_NOTIFY_ADDED_DEVICE, events[i].code);
    EXPECT_EQ(VT_I4, events[i].data.vt);
    // The data carries the position of the new device in the list, which is the number that select
    // takes later.
    EXPECT_EQ(i, events[i].data.lVal);
    EXPECT_EQ(0, events[i].element_id);
  }
  EXPECT_EQ(VT_EMPTY, events[3].data.vt);

  int count = 0;
  ASSERT_EQ(S_OK, control()->getElementCount(kDiscDevices, &count));
  ASSERT_EQ(3, count);
  // With three devices the valid numbers are 0 to 2, so 3 is the first to be refused.
  EXPECT_EQ(E_INVALIDARG, control()->select(MI_SELECT_DEVICE, 3));
  const char* const addresses[] = {"127.0.7.1", "127.0.7.2", "127.0.7.3"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, i));
    EXPECT_EQ(addresses[i], GetText(kDiscAddress));
    EXPECT_EQ(addresses[i], GetText(EID_DEVICEADDRESS)) << "the target follows the device";
  }
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, 0));
  EXPECT_EQ("KORALT2860-3F", GetText(kDiscName));
  // The discovery is over: another may start.
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, -1));
  // Without this the completion of the first run would still be the last event, and the wait below
  // would end at once.
  sink().Clear();
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, nullptr));
  ASSERT_TRUE(sink().WaitFor([](const auto& events) {
    return !events.empty() && events.back().code == MI_NOTIFY_DISCOVERY_COMPLETE;
  }));
}

TEST_F(DiscoveryTest, AbortStopsAddingDevicesAndTheEndStillComes) {
  // Silent addresses after the devices keep the run going for a while.
  mfd::registry::Key::Create(HKEY_CURRENT_USER, "Software\\QUELT\\Vandrix QUELT Client")
      .SetDword("TimeOut", 100);
  // Set-up stored one range at position 0, so position 1 appends a second. It spans 250 - 20 + 1 =
  // 231 addresses, none of which has a simulated device.
  ASSERT_EQ(S_OK, Set(kIpRange, 1, Variant("127.0.7.20::127.0.7.250")));
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_START_ASYNC_DISCOVERY, nullptr));
  // Waiting for a first event makes sure the run has got as far as reporting before it is aborted.
  ASSERT_TRUE(sink().WaitFor([](const auto& events) { return !events.empty(); }));
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_ABORT_DISCOVERY, nullptr));
  // Counted after the abort call has returned, so what comes later was either on its way already
  // or is the completion.
  const std::size_t at_abort = sink().Events().size();
  ASSERT_TRUE(sink().WaitFor([](const auto& events) {
    // No emptiness check is needed here: the earlier wait saw an event and nothing clears the sink
    // in between.
    return events.back().code == MI_NOTIFY_DISCOVERY_COMPLETE;
  }));
  const std::vector<Notification> events = sink().Events();
  // Reports already on their way when the abort came may still arrive.
  EXPECT_LE(events.size(), at_abort + 2);
  // The abort must not add a completion of its own to the one that ends the run.
  EXPECT_EQ(1, std::count_if(events.begin(), events.end(), [](const Notification& event) {
              return event.code == MI_NOTIFY_DISCOVERY_COMPLETE;
            }));
  EXPECT_EQ(S_OK, control()->processCommand(MI_COMMAND_ABORT_DISCOVERY, nullptr))
      << "nothing runs any more";
}

TEST_F(DiscoveryTest, SettingsThroughTheControl) {
  int count = 0;
  EXPECT_EQ(S_OK, control()->getElementCount(kIpEnabled, &count));
  EXPECT_EQ(1, count) << "a plain setting counts one";
  EXPECT_EQ("2000", GetText(0x1807D)) << "the stored discovery time-out";
  EXPECT_EQ("127.0.7.1::127.0.7.3", GetText(kIpRange, 0));
  Variant value("untouched");
  // S_OK does not mean that a value was stored: past the end of a list the caller's Variant is
  // left as it was. That is why this goes through getElement and not through Get.
  EXPECT_EQ(S_OK, control()->getElement(kIpRange, 5, &value)) << "no item at that position";
  EXPECT_EQ("untouched", Text(value));
  EXPECT_TRUE(FAILED(Get(0x1807E, 0, &value))) << "neither a list item nor a setting";
  // The settings request reports its failure both ways.
  EXPECT_TRUE(FAILED(control()->getElementAsync(0x1807E, 0)));
  ASSERT_TRUE(sink().WaitFor([](const auto& events) { return !events.empty(); }));
  EXPECT_EQ(MI_FAILED_ELEMENT_ID, sink().Events().front().element_id);
  // A second control reads what the first one saved.
  Client other;
  ASSERT_TRUE(other.Create());
  ASSERT_EQ(S_OK, other.control->getElementCount(kIpRange, &count));
  // The one range is the one set-up wrote through the first control, so the list is shared between
  // controls and not held in each.
  EXPECT_EQ(1, count);
}

TEST_F(DiscoveryTest, SynchronousDiscoveryKeepsListedDevices) {
  // The ad-hoc device already holds the last address of the range.
  SelectAdHoc("127.0.7.3");
  // The run finds .1, .2 and .3 in the range, but .3 is in the list already, so the last device
  // found adds nothing and the result is S_FALSE instead of S_OK.
  EXPECT_EQ(S_FALSE, control()->processCommand(MI_COMMAND_START_DISCOVERY, nullptr))
      << "the last device found was listed already";
  EXPECT_TRUE(sink().Events().empty()) << "a synchronous discovery raises nothing";
  int count = 0;
  ASSERT_EQ(S_OK, control()->getElementCount(kDiscDevices, &count));
  ASSERT_EQ(3, count);
  // The ad-hoc device keeps position 0 and the two new ones follow at 1 and 2. A list that did not
  // recognise .3 would hold four entries.
  const char* const addresses[] = {"127.0.7.3", "127.0.7.1", "127.0.7.2"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, i));
    EXPECT_EQ(addresses[i], GetText(EID_DEVICEADDRESS));
  }
}

TEST_F(ControlTest, ReadsElementsOfTheSelectedDevice) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{"127.0.7.5", mfd::test::SnmpRecordFile("koralt2860")}}));
  sim.ExportAgentPort();
  SelectAdHoc("127.0.7.5");

  EXPECT_EQ("KORALT2860-3F", GetText(kSysName));
  EXPECT_EQ("3", GetText(kPrinterStatus, 0));
  int rows = 0;
  ASSERT_EQ(S_OK, control()->getElementCount(kPrinterStatus, &rows));
  EXPECT_EQ(1, rows);
  Variant value;
  // Rows count from 0, so with one row the index 1 is the first that does not exist.
  EXPECT_EQ(E_INVALIDARG, Get(kPrinterStatus, rows, &value)) << "a row past the table's end";
  EXPECT_EQ(E_INVALIDARG, Get(987654, 0, &value)) << "an id no map file defines";
  EXPECT_EQ(E_FAIL, Set(0x28000, 0, Variant())) << "a trap id no map file defines";

  ASSERT_EQ(S_OK, control()->getElementAsync(kSysLocation, 0));
  // Row 5 is past the end, yet the request is accepted; the error arrives in the second event.
  ASSERT_EQ(S_OK, control()->getElementAsync(kPrinterStatus, 5));
  ASSERT_TRUE(sink().WaitFor([](const auto& events) { return events.size() == 2; }));
  const std::vector<Notification> events = sink().Events();
  EXPECT_EQ(MI_NOTIFY_ASYNC_GET, events[0].code);
  EXPECT_EQ(kSysLocation, events[0].element_id);
  EXPECT_EQ(0, events[0].device);
  EXPECT_EQ("3rd floor, copy room", Text(events[0].data));
  EXPECT_EQ(MI_FAILED_ELEMENT_ID, events[1].element_id) << "row 5 does not exist";
}

// Runs an agent with one location value and separate communities for reading and writing, so that
// tests can change a value both through the control and around it.
class WritableDeviceTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(agent_.Start("127.0.7.8",
                             {{"1.3.6.1.2.1.1.6.0", "octet_str", "Lab-1"}}, "mgt-read",
                             "mgt-write"));
    agent_.ExportAgentPort();
  }
  // Changes the value on the device behind the control's back.
  void ChangeOnDevice(const std::string& text) {
    // The text goes into the shell command without quotes, so it has to be one plain word such as
    // Lab-3.
    const std::string command = "snmpset -v1 -c mgt-write -t 2 -r 1 127.0.7.8:" +
                                std::to_string(agent_.port()) + " 1.3.6.1.2.1.1.6.0 s " + text +
                                " >/dev/null";
    // snmpset ends with 0 only once the agent has confirmed the write, so the new value is in
    // place when this returns.
    ASSERT_EQ(0, std::system(command.c_str()));
  }
  // Get requests the agent has served, this one included (snmpInGetRequests).
  long AgentGets() {
    // The -Oqv option prints the bare value, which lets fscanf read it as a number.
    const std::string command = "snmpget -v1 -c mgt-read -t 2 -r 1 -Oqv 127.0.7.8:" +
                                std::to_string(agent_.port()) + " 1.3.6.1.2.1.11.15.0";
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return -1;
    long count = -1;
    // Output that is not a number counts as a failure, reported as -1 like a command that could
    // not be started. Either way the pipe is closed, which also waits for the child process.
    if (std::fscanf(out, "%ld", &count) != 1) count = -1;
    ::pclose(out);
    return count;
  }
  // Waits until a poll round begun after this call has ended: a table is
  // read again only after its last read ended, so two more reads of the
  // control at the agent mean the first of them is complete.
  bool WaitForAPollRound() {
    // This reading already includes its own request, so only the later ones have to be subtracted.
    const long start = AgentGets();
    if (start < 0) return false;
    long own = 0;  // the reads of this wait itself
    long now = 0;
    mfd::test::WaitUntil(
        [&] {
          now = AgentGets();
          ++own;
          // For example, with start at 10 and now at 15 after three readings here, 15 - 10 - 3 = 2
          // requests came from elsewhere and the wait is over. A failed reading ends it early.
          return now < 0 || now - start - own >= 2;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(100));
    // Tested again because the wait also ends on time-out or when the agent cannot be read.
    return now >= 0 && now - start - own >= 2;
  }
  mfd::test::SnmpdAgent agent_;
};

TEST_F(WritableDeviceTest, WritesAndReportsRefusedWrites) {
  SelectAdHoc("127.0.7.8", "mgt-read");
  // SelectAdHoc has stored the read community for writing too, which this agent does not accept
  // for a write, so the right one is set afterwards.
  ASSERT_EQ(S_OK, Set(EID_WRITECOMMUNITY, 0, Variant("mgt-write")));
  EXPECT_EQ("Lab-1", GetText(kSysLocation));
  EXPECT_EQ(S_OK, Set(kSysLocation, 0, Variant("Lab-2")));
  // A fresh device reads it back from the agent, not from a cache.
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, -1));
  SelectAdHoc("127.0.7.8", "mgt-read");
  EXPECT_EQ("Lab-2", GetText(kSysLocation));
  // The agent refuses this one (read-only), and the control says so.
  ASSERT_EQ(S_OK, Set(EID_WRITECOMMUNITY, 0, Variant("mgt-write")));
  EXPECT_TRUE(FAILED(Set(kSysDescr, 0, Variant("not writable"))));
}

TEST_F(WritableDeviceTest, PollingReportsChangedValuesAndSurvivesOtherDevices) {
  SelectAdHoc("127.0.7.8", "mgt-read");
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_START_POLLING, nullptr));
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_ENABLE_CHANGE_NOTIFICATION, nullptr));
  ASSERT_EQ("Lab-1", GetText(kSysLocation));  // makes the polled copy

  {
    // Another control's device comes and goes; this one keeps polling.
    Client other;
    ASSERT_TRUE(other.Create());
    Variant address("127.0.7.8"), community("mgt-read"), name;
    ASSERT_EQ(S_OK, other.control->select(MI_SELECT_DEVICE, 0));
    ASSERT_EQ(S_OK, other.control->setElement(EID_DEVICEADDRESS, 0, &address));
    ASSERT_EQ(S_OK, other.control->setElement(EID_READCOMMUNITY, 0, &community));
    ASSERT_EQ(S_OK, other.control->getElement(kSysName, 0, &name));
    ASSERT_EQ(S_OK, other.control->select(MI_SELECT_DEVICE, -1));
    other.Disconnect();
  }

  ChangeOnDevice("Lab-3");
  ASSERT_TRUE(sink().WaitFor([](const auto& events) {
    // Looks through all events instead of just the last, so the match does not depend on what else
    // has been reported.
    for (const Notification& event : events) {
      if (event.code == MI_NOTIFY_POLLED_VALUE && Text(event.data) == "Lab-3") return true;
    }
    return false;
  })) << "no polled value";
  // The same value read again raises nothing more.
  ASSERT_TRUE(WaitForAPollRound());
  int polled = 0;
  for (const Notification& event : sink().Events()) {
    if (event.code != MI_NOTIFY_POLLED_VALUE) continue;
    ++polled;
    EXPECT_EQ(kSysLocation, event.element_id);
    EXPECT_EQ(0, event.device);
  }
  // Just the change from Lab-1 to Lab-3 counts. The first read of Lab-1 raises no polled value.
  EXPECT_EQ(1, polled);

  // With change notification off values are still polled, silently.
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_DISABLE_CHANGE_NOTIFICATION, nullptr));
  // Cleared after notification is off, so that events from the first part do not fail the check
  // for an empty sink.
  sink().Clear();
  ChangeOnDevice("Lab-4");
  // The agent holds Lab-4 before the wait begins, so the awaited round has read it. That the wait
  // succeeds also shows that polling goes on with notification off.
  ASSERT_TRUE(WaitForAPollRound());
  EXPECT_TRUE(sink().Events().empty());
  ASSERT_EQ(S_OK, control()->processCommand(MI_COMMAND_SUSPEND_POLLING, nullptr));
}

TEST_F(ControlTest, DeviceThatStopsAnsweringIsReportedNotAwaited) {
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{"127.0.7.6", mfd::test::SnmpRecordFile("foreign_laser")}}));
  sim.ExportAgentPort();
  SelectAdHoc("127.0.7.6");
  // Below the defaults of 100 and 2, so that the unanswered read ends sooner.
  ASSERT_EQ(S_OK, Set(EID_SNMPTIMEOUT, 0, Variant(LONG{30})));
  ASSERT_EQ(S_OK, Set(EID_SNMPRETRIES, 0, Variant(LONG{1})));
  // Shows that the device answers before the simulator stops, so the later failure is due to the
  // stop.
  ASSERT_EQ("LX4100-2F", GetText(kSysName));
  sim.Stop();

  // A new device, so that nothing is answered from an earlier read.
  ASSERT_EQ(S_OK, control()->select(MI_SELECT_DEVICE, -1));
  SelectAdHoc("127.0.7.6");
  // Time-out and retries belong to the device, and the old one went with select -1, so both are
  // set again.
  ASSERT_EQ(S_OK, Set(EID_SNMPTIMEOUT, 0, Variant(LONG{30})));
  ASSERT_EQ(S_OK, Set(EID_SNMPRETRIES, 0, Variant(LONG{1})));
  const auto start = std::chrono::steady_clock::now();
  Variant value("before");
  // The limit of five seconds is generous; the point is that the call returns with a time-out of
  // its own and does not hang.
  const HRESULT hr = Get(kSysName, 0, &value);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(MI_E_OPTIMEOUT, hr) << std::hex << hr;

  ASSERT_EQ(S_OK, control()->getElementAsync(kSysLocation, 0));
  ASSERT_TRUE(sink().WaitFor([](const auto& events) { return !events.empty(); }));
  const Notification event = sink().Events().front();
  EXPECT_EQ(MI_NOTIFY_ASYNC_GET, event.code);
  EXPECT_EQ(MI_FAILED_ELEMENT_ID, event.element_id);
  // The failed id says only that the read failed; the sub-code carries the reason.
  EXPECT_EQ(MVX_ELEMENT_OPTIMEOUT, event.sub_code);
}

}  // namespace
