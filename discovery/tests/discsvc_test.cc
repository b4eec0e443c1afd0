// discsvc.so through COM, against simulated devices at loopback addresses
// (one port for all) with silent addresses between them.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/elements/elements.h"
#include "common/elements/discovery_ids.h"
#include "platform/com/activation.h"
#include "platform/com/object.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "tests/peers/snmp/raw_responder.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/com_servers.h"
#include "tests/support/test_env.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

// Starts with the hive name, as the imported text needs it. Key::Open takes the hive separately,
// so the tests cut off the first 18 characters, the length of "HKEY_CURRENT_USER" and its
// backslash.
constexpr char kDiscoveryKey[] = "HKEY_CURRENT_USER\\Software\\ZELMARCH\\Vandrix ZELMARCH Client\\Discovery";

// The simulated network: 127.0.3.1 to 127.0.3.12, four devices and a
// controller of an unknown model; every other address is silent.
const char kKoralt[] = "127.0.3.2";
const char kQv3[] = "127.0.3.5";
const char kOtherModel[] = "127.0.3.7";
const char kForeign[] = "127.0.3.9";
const char kObjectIdOnly[] = "127.0.3.11";

std::filesystem::path Record(const char* name) {
  return mfd::test::SourceDir() / "discovery/tests/records" / (std::string(name) + ".snmprec");
}

struct Device {
  std::map<int, Variant> fields;
  std::string Text(int id) const {
    auto it = fields.find(id);
    if (it == fields.end() || it->second.vt != VT_BSTR) return "<none>";
    return mfd::com::BstrToUtf8(it->second.bstrVal);
  }
  LONG Number(int id) const {
    auto it = fields.find(id);
    return it == fields.end() || it->second.vt != VT_I4 ? -1 : it->second.lVal;
  }
};

// Counts Complete calls; the run has ended when a call comes with one more
// call than the collection has devices.
class Callback : public mfd::com::Object<Callback, IMVXCallback> {
 public:
  // The count is read at the time of the call. With four devices, calls one to four come with
  // counts 1 to 4; the fifth comes with count 4 again, and 5 = 4 + 1 marks the end. With no device
  // the first call is the end.
  HRESULT Complete(IMVX_ELEMENT* element) override {
    ComPtr<IMVX_COLLECTION> collection;
    ULONG count = 0;
    if (SUCCEEDED(element->QueryInterface(IMVX_COLLECTION::kIid, collection.PutVoid()))) {
      collection->get_Count(&count);
    }
    // Runs before the mutex is taken and before the call is counted, so a hook may block or call
    // Abort without holding up calls(), and the end is not signalled until the hook of the last
    // call has returned.
    if (on_complete) on_complete(collection.Get(), count);
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
    if (calls_ == static_cast<int>(count) + 1) ended_ = true;
    changed_.notify_all();
    return S_OK;
  }
  bool WaitForEnd(int seconds = 60) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers an end that came before the wait began. When the time is up the
    // result is false, so a run that hangs fails the test instead of blocking it.
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return ended_; });
  }
  int calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::function<void(IMVX_COLLECTION*, ULONG)> on_complete;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int calls_ = 0;
  bool ended_ = false;
};

// Registers the service and shortens the SNMP time-out before each test, and unloads the service
// after it. Because the service loads its settings when its module is first used, a test must
// write its registry values before it works with the first element. The simulator is a member, so
// it outlives TearDown and still runs while the service unloads.
class DiscsvcTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    library_ = mfd::win32::Library("discsvc.dll");
    ASSERT_TRUE(library_) << mfd::win32::LastLoadError();
    // Registration comes first because the tests create their elements by class id, which needs
    // the class entries in the registry.
    auto reg = library_.Get<DllRegisterServerFunction>("DllRegisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    // Short SNMP time-outs: a silent address costs 2 x 0.5 s, and a loaded
    // machine still answers in time.
    Import("[HKEY_CURRENT_USER\\Software\\QUELT\\Vandrix QUELT Client]\n\"TimeOut\"=dword:00000032\n");
  }
  void TearDown() override {
    // The test body has returned by now, so its element references are gone. The fixture's own
    // library handle has to go as well before the unload below can succeed.
    library_.reset();
    CoUninitialize();
    // The service keeps its settings and lists for the process; the next
    // test starts it afresh.
    EXPECT_TRUE(mfd::test::UnloadServers({}));
  }

  static void Import(const std::string& text) {
    std::string error;
    ASSERT_EQ(mfd::registry::ImportRegText("REGEDIT4\n\n" + text, &error), ERROR_SUCCESS)
        << error;
  }
  // The discovery settings, written before the service loads them.
  static void Settings(const std::string& values, const std::string& ranges) {
    // Writes two keys: the switches under the discovery key and the range list under its IP\Range
    // subkey. An empty `ranges` still creates that subkey, with no entries.
    Import(std::string("[") + kDiscoveryKey + "]\n" + values + "\n[" + kDiscoveryKey +
           "\\IP\\Range]\n" + ranges + "\n");
  }

  void StartDevices() {
    // Five of the twelve addresses answer, each from its own record. If the start fails, the
    // simulator's log becomes part of the failure message.
    ASSERT_TRUE(simulator_.Start({{kKoralt, mfd::test::SnmpRecordFile("koralt2860")},
                                  {kQv3, Record("qv3_c550")},
                                  {kOtherModel, Record("other_model")},
                                  {kForeign, mfd::test::SnmpRecordFile("foreign_laser")},
                                  {kObjectIdOnly, Record("object_id_only")}}))
        << simulator_.Log();
    simulator_.ExportAgentPort();
  }

  // One class serves several kinds of element, so the id is set right after creation, before the
  // caller uses the object. The checks are EXPECT because an ASSERT cannot be used in a function
  // that returns a value; a failed creation gives a null pointer.
  template <typename I>
  static ComPtr<I> Create(const CLSID& clsid, int id) {
    ComPtr<I> element;
    EXPECT_EQ(mfd::com::CreateInstance(clsid, CLSCTX_INPROC_SERVER, &element), S_OK);
    if (element) element->put_ElementId(id);
    return element;
  }

  static std::vector<ComPtr<IMVX_ELEMENT>> Children(IMVX_EP_ITERATOR* iterator) {
    std::vector<ComPtr<IMVX_ELEMENT>> children;
    for (;;) {
      Variant item;
      // The iterator reports its end by a fetched count of 0 with S_OK, not by an error code, so
      // the loop goes by the count. It starts at 0 on each pass, so a call that fails without
      // setting it ends the loop too.
      ULONG fetched = 0;
      EXPECT_EQ(iterator->Next(1, &item, &fetched), S_OK);
      if (fetched == 0) return children;
      ComPtr<IMVX_ELEMENT> element;
      item.punkVal->QueryInterface(IMVX_ELEMENT::kIid, element.PutVoid());
      children.push_back(element);
    }
  }

  // Walks two levels: the collection's children are device composites, and the children of each
  // composite are its scalars. Devices keep the order of the collection, which the tests compare.
  static std::vector<Device> Devices(IMVX_COLLECTION* collection) {
    std::vector<Device> devices;
    ComPtr<IMVX_EP_ITERATOR> iterator;
    EXPECT_EQ(collection->get_Iter(iterator.Put()), S_OK);
    if (!iterator) return devices;
    for (const ComPtr<IMVX_ELEMENT>& element : Children(iterator.Get())) {
      ComPtr<IMVX_COMPOSITE> composite;
      element->QueryInterface(IMVX_COMPOSITE::kIid, composite.PutVoid());
      ComPtr<IMVX_EP_ITERATOR> fields;
      composite->get_Iter(fields.Put());
      Device device;
      for (const ComPtr<IMVX_ELEMENT>& field : Children(fields.Get())) {
        ComPtr<IMVX_SCALAR> scalar;
        field->QueryInterface(IMVX_SCALAR::kIid, scalar.PutVoid());
        int id = 0;
        scalar->get_ElementId(&id);
        // The value is written straight into the map slot made for this id, so two fields with the
        // same id would count as one.
        scalar->get_ElementValue(&device.fields[id]);
      }
      devices.push_back(std::move(device));
    }
    return devices;
  }

  static std::vector<std::string> AddressesOf(const std::vector<Device>& devices) {
    std::vector<std::string> addresses;
    for (const Device& device : devices) addresses.push_back(device.Text(EID_DISCDEVICEADDRESS));
    return addresses;
  }

  static std::vector<std::string> ValueNames(const std::string& path) {
    mfd::registry::Key key = mfd::registry::Key::Open(
        HKEY_CURRENT_USER, std::string(kDiscoveryKey).substr(18) + path);
    // "<no key>" sets a missing key apart from one that exists without values. A test that expects
    // an empty result therefore also proves that the key is there.
    return key ? key.ValueNames() : std::vector<std::string>{"<no key>"};
  }

  mfd::win32::Library library_;
  mfd::test::SnmpSimulator simulator_;
};

// The full course of a run with a callback: request, one report per device, the end, then the
// texts of the devices, the saved addresses and the iterator. The range spans all twelve
// addresses, of which five answer and four are listed.
TEST_F(DiscsvcTest, NetworkDiscoveryFindsDevicesInAddressOrder) {
  Settings("\"Local\"=dword:00000000", "\"0\"=\"127.0.3.1::127.0.3.12\"");
  StartDevices();
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ULONG count = 0;
  EXPECT_EQ(devices->get_Count(&count), E_FAIL);  // no discovery yet in this process
  ComPtr<Callback> callback(new Callback);
  ASSERT_EQ(devices->GetValue(callback.Get()), S_OK);
  ASSERT_TRUE(callback->WaitForEnd());
  std::vector<Device> found = Devices(devices.Get());
  // Every answering printer; the device that knows only sysObjectID is not one.
  ASSERT_EQ(AddressesOf(found), (std::vector<std::string>{kKoralt, kQv3, kOtherModel, kForeign}));
  EXPECT_EQ(callback->calls(), 5);  // one per device and one at the end

  const Device& koralt = found[0];
  EXPECT_EQ(koralt.Text(EID_DISCDEVICENAME), "KORALT2860-3F");
  EXPECT_EQ(koralt.Text(EID_DISCDEVICETYPE), "v-KORALT2860");
  EXPECT_EQ(koralt.Text(EID_DISCDEVICENAME2), "v-KORALT2860 PCL6");
  EXPECT_EQ(koralt.Text(EID_DISCLOCATION), "3rd floor, copy room");
  EXPECT_EQ(koralt.Text(EID_DISCMODEL), "1.3.6.1.4.1.99473.2.3.14.2");  // no private model
  EXPECT_EQ(koralt.Text(EID_DISCQUEUENAME), "Temporary Queue Name");
  EXPECT_EQ(koralt.Text(EID_DISCDRIVERNAME), "Temporary Driver Name");
  EXPECT_EQ(koralt.Text(EID_DISCMACADDRESS), "");
  EXPECT_EQ(koralt.Number(EID_DISCPROTOCOL), 1);
  EXPECT_EQ(koralt.Number(EID_DISCSOURCE), 2);
  EXPECT_EQ(koralt.Number(EID_DISCSTATUS), 0);
  // Fields are held by id, so this means fourteen different ids and not just fourteen children.
  EXPECT_EQ(koralt.fields.size(), 14u);

  // Known only by sysName and hrDeviceDescr: found through the third request.
  const Device& qv3 = found[1];
  EXPECT_EQ(qv3.Text(EID_DISCDEVICENAME), "QV3-SALES");
  EXPECT_EQ(qv3.Text(EID_DISCDEVICENAME2), "QV-3 C550 controller");
  EXPECT_EQ(qv3.Text(EID_DISCDEVICETYPE), "");
  EXPECT_EQ(qv3.Text(EID_DISCMODEL), "qv-3 c550");
  EXPECT_EQ(found[3].Text(EID_DISCMODEL), "1.3.6.1.4.1.59999.1.7.3");  // another vendor
  // A device text is kept as far as lists and rows hold it (259 bytes).
  const std::string described = found[2].Text(EID_DISCDEVICENAME2);
  EXPECT_EQ(described.size(), 259u);
  EXPECT_EQ(described.rfind("Other controller with a description", 0), 0u);

  // Saved: the network devices by their index in the run.
  EXPECT_EQ(ValueNames("\\IP\\LastDiscovered"), (std::vector<std::string>{"0", "1", "2", "3"}));
  ComPtr<IMVX_EP_ITERATOR> iterator;
  ASSERT_EQ(devices->get_Iter(iterator.Put()), S_OK);
  ComPtr<IMVX_ELEMENT> first;
  // Looks a child up by element id; that it succeeds shows that the listed devices carry
  // EID_DISCDEVICE.
  ASSERT_EQ(iterator->FindElement(EID_DISCDEVICE, first.Put()), S_OK);
  int collection_id = 0;
  EXPECT_EQ(devices->get_ElementCollectionID(&collection_id), S_OK);
  EXPECT_EQ(collection_id, EID_DISCCOLLECTIONID);
}

// Uses the same network as the test above but with LocalDiscovery set to 1, which makes the run
// stricter and changes some texts. The first device's model is now its type name instead of its
// object id, and the second is QV3-CTRL-07 instead of QV3-SALES.
TEST_F(DiscsvcTest, LocalDiscoveryAcceptsOnlyTheKnownFamilies) {
  Settings("\"Local\"=dword:00000000\n\"LocalDiscovery\"=dword:00000001",
           "\"0\"=\"127.0.3.1::127.0.3.12\"");
  StartDevices();
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ASSERT_EQ(devices->GetValue(nullptr), S_OK);  // returns after the run
  std::vector<Device> found = Devices(devices.Get());
  // The foreign printer, the unknown model and the bare agent are rejected.
  ASSERT_EQ(AddressesOf(found), (std::vector<std::string>{kKoralt, kQv3}));
  EXPECT_EQ(found[0].Text(EID_DISCMODEL), "v-KORALT2860");
  EXPECT_EQ(found[0].Text(EID_DISCDEVICENAME), "KORALT2860-3F");
  EXPECT_EQ(found[0].Text(EID_DISCLOCATION), "3rd floor, copy room");
  // Its model equals language text 459 in another case; named by the controller.
  EXPECT_EQ(found[1].Text(EID_DISCMODEL), "qv-3 c550");
  EXPECT_EQ(found[1].Text(EID_DISCDEVICENAME), "QV3-CTRL-07");
  EXPECT_EQ(found[1].Text(EID_DISCLOCATION), "Sales office");
  ULONG count = 0;
  // A run without a callback stores the engine's device count in the collection before the waiting
  // GetValue returns, so the count is ready here.
  EXPECT_EQ(devices->get_Count(&count), S_OK);
  EXPECT_EQ(count, 2u);
}

TEST_F(DiscsvcTest, LastDiscoveredAddressesAreProbedFirst) {
  Settings("\"Local\"=dword:00000000", "\"0\"=\"127.0.3.1::127.0.3.12\"");
  // The names "4" and "7" set no more than the order. The first address lies within the range, so
  // the range scan meets it a second time and must not list it twice.
  Import(std::string("[") + kDiscoveryKey + "\\IP\\LastDiscovered]\n\"4\"=\"" + kForeign +
         "\"\n\"7\"=\"10.9.9.9\"\n");
  StartDevices();
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ComPtr<Callback> callback(new Callback);
  std::string first_reported;
  callback->on_complete = [&](IMVX_COLLECTION*, ULONG count) {
    if (count == 1 && first_reported.empty()) first_reported = "reported";
  };
  ASSERT_EQ(devices->GetValue(callback.Get()), S_OK);
  ASSERT_TRUE(callback->WaitForEnd());
  std::vector<std::string> addresses = AddressesOf(Devices(devices.Get()));
  // Listed once, first; 10.9.9.9 lies outside every range and is not probed.
  EXPECT_EQ(addresses, (std::vector<std::string>{kForeign, kKoralt, kQv3, kOtherModel}));
}

TEST_F(DiscsvcTest, AbortStopsTheScanAndTheEndIsStillReported) {
  Settings("\"Local\"=dword:00000000", "\"0\"=\"127.0.3.1::127.0.3.12\"");
  StartDevices();
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ComPtr<Callback> callback(new Callback);
  // Runs on the service's worker in the middle of the scan. The final call also comes with count
  // 1, so Abort is called a second time when the run is already ending.
  callback->on_complete = [](IMVX_COLLECTION* collection, ULONG count) {
    if (count == 1) collection->Abort();
  };
  ASSERT_EQ(devices->GetValue(callback.Get()), S_OK);
  // A second request while the first runs is refused, from any collection.
  ComPtr<IMVX_COLLECTION> other = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  // Without a callback an accepted request would wait for its run to finish; a refused one returns
  // at once.
  EXPECT_EQ(other->GetValue(nullptr), E_FAIL);
  ASSERT_TRUE(callback->WaitForEnd());
  EXPECT_EQ(AddressesOf(Devices(devices.Get())), (std::vector<std::string>{kKoralt}));
  // One call for the device and one for the end, which shows that a stopped run still reports its
  // end to the client.
  EXPECT_EQ(callback->calls(), 2);
  EXPECT_EQ(ValueNames("\\IP\\LastDiscovered"), (std::vector<std::string>{"0"}));
}

// At the default time-out a silent address holds a probe for 2 x 50 s; a
// stop gives it up at once, and the device reported before stays listed.
TEST_F(DiscsvcTest, AbortGivesUpTheProbesInFlight) {
  Settings("\"Local\"=dword:00000000", "\"0\"=\"127.0.3.1::127.0.3.30\"");
  // Replaces the short time-out from SetUp: 0x1388 is 5000 hundredths of a second. Two tries at a
  // silent address would then take 100 s, far beyond the 30 s the test waits, so the test passes
  // only if the stop cuts the probe short.
  Import(  // the default time-out, 50 s per try
      "[HKEY_CURRENT_USER\\Software\\QUELT\\Vandrix QUELT Client]\n\"TimeOut\"=dword:00001388\n");
  const char kSilent[] = "127.0.3.25";
  // Both addresses are saved as last discovered, so they are asked before the rest of the range.
  // One answers and triggers the stop while the other is still being waited for.
  Import(std::string("[") + kDiscoveryKey + "\\IP\\LastDiscovered]\n\"0\"=\"" + kKoralt +
         "\"\n\"1\"=\"" + kSilent + "\"\n");
  StartDevices();
  // Takes the silent address's requests on the devices' port, never answering.
  mfd::test::RawResponder silent([](long) { return std::vector<std::string>{}; }, kSilent,
                                 simulator_.port());
  ASSERT_TRUE(silent.bound());
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ComPtr<Callback> callback(new Callback);
  // Guards the time of the stop, which is written on the service's worker and read on the test's
  // thread.
  std::mutex mutex;
  std::optional<std::chrono::steady_clock::time_point> aborted;
  callback->on_complete = [&](IMVX_COLLECTION* collection, ULONG count) {
    if (count != 1 || aborted) return;  // the final call has the same count
    // The silent address is asked together with the first one.
    for (int i = 0; i < 200 && silent.requests() == 0; ++i) {
      // Waits at most 200 x 10 ms = 2 s for the silent address to be asked. Stopping earlier could
      // end the run before that probe was sent, and the test would then prove nothing about probes
      // in flight.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex);
    aborted = std::chrono::steady_clock::now();
    collection->Abort();
  };
  ASSERT_EQ(devices->GetValue(callback.Get()), S_OK);
  ASSERT_TRUE(callback->WaitForEnd(30));
  // Taken before the checks so that their own time does not count towards the measured delay.
  const auto ended = std::chrono::steady_clock::now();
  // Confirms that the silent address really had been asked, so there was a probe for the stop to
  // give up.
  EXPECT_GE(silent.requests(), 1);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Within 1 s of the stop; 5 s leaves room for a loaded machine.
    ASSERT_TRUE(aborted);
    EXPECT_LT(ended - *aborted, std::chrono::seconds(5));
  }
  EXPECT_EQ(AddressesOf(Devices(devices.Get())), (std::vector<std::string>{kKoralt}));
  EXPECT_EQ(ValueNames("\\IP\\LastDiscovered"), (std::vector<std::string>{"0"}));
}

// With Local and Network both 0 the run looks nowhere, yet it still ends normally and saves. The
// address stored beforehand must be gone afterwards, because a save replaces the last-discovered
// list with what this run found.
TEST_F(DiscsvcTest, BothStagesOffFindNothingAndEmptyTheLists) {
  Settings("\"Local\"=dword:00000000\n\"Network\"=dword:00000000",
           "\"0\"=\"127.0.3.1::127.0.3.12\"");
  Import(std::string("[") + kDiscoveryKey + "\\IP\\LastDiscovered]\n\"0\"=\"" + kKoralt + "\"\n");
  StartDevices();
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ASSERT_EQ(devices->GetValue(nullptr), S_OK);
  // Starts at a value that cannot be right, so the 0 checked below must have been written by the
  // call.
  ULONG count = 7;
  EXPECT_EQ(devices->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // The key is there but holds no values; a missing key would have given "<no key>".
  EXPECT_TRUE(ValueNames("\\IP\\LastDiscovered").empty());
}

TEST_F(DiscsvcTest, PrinterPortsResolveToTheirDevices) {
  Settings("\"Local\"=dword:00000001\n\"Network\"=dword:00000000", "");
  Import(std::string(R"([HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Sales MFP]
"Port"=")") + kQv3 + R"(:9100"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Copy Room]
"Port"="IP_127.0.3.2"
"Description"=")" + kKoralt + R"("

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Printers\Parallel]
"Port"="LPT1:"
)");
  StartDevices();
  ComPtr<IMVX_COLLECTION> devices = Create<IMVX_COLLECTION>(CLSID_MVX_DiscCl, EID_DISCDEVICES);
  ASSERT_EQ(devices->GetValue(nullptr), S_OK);
  std::vector<Device> found = Devices(devices.Get());
  ASSERT_EQ(AddressesOf(found), (std::vector<std::string>{kKoralt, kQv3}));
  // Source 1 marks a device found through a printer port; the devices of the network scan in the
  // first test have source 2.
  EXPECT_EQ(found[0].Number(EID_DISCSOURCE), 1);
  EXPECT_EQ(found[1].Number(EID_DISCSOURCE), 1);
  EXPECT_TRUE(ValueNames("\\IP\\LastDiscovered").empty());  // not network devices
}

// Takes the settings through a full cycle: read them as elements, change a switch, attach a new
// range, save, and check the registry. It then tries a range that is too large. The order matters,
// because each GetValue rebuilds the children and so cuts off the elements fetched before it.
TEST_F(DiscsvcTest, SettingsAreWrittenThroughTheSettingsElement) {
  Settings("\"Timeout\"=dword:00000bb8", "\"0\"=\"10.0.0.1::10.0.0.9\"");
  ComPtr<IMVX_COMPOSITE> settings = Create<IMVX_COMPOSITE>(CLSID_MVX_DiscCm, EID_DISCSETTINGS);
  ASSERT_EQ(settings->GetValue(nullptr), S_OK);
  ComPtr<IMVX_EP_ITERATOR> iterator;
  ASSERT_EQ(settings->get_Iter(iterator.Put()), S_OK);
  std::vector<int> ids;
  for (const ComPtr<IMVX_ELEMENT>& child : Children(iterator.Get())) {
    int id = 0;
    child->get_ElementId(&id);
    ids.push_back(id);
  }
  // The same order in which the module fills the settings list: the two collections first, then
  // the five switches.
  EXPECT_EQ(ids, (std::vector<int>{EID_DISCIPRANGES, EID_DISCIPXSERVERS, EID_DISCTIMEOUT,
                                   EID_DISCIPENABLED, EID_DISCIPXENABLED, EID_DISCLOCAL,
                                   EID_DISCNETWORK}));
  ComPtr<IMVX_ELEMENT> element;
  ASSERT_EQ(iterator->FindElement(EID_DISCTIMEOUT, element.Put()), S_OK);
  ComPtr<IMVX_SCALAR> timeout;
  element->QueryInterface(IMVX_SCALAR::kIid, timeout.PutVoid());
  Variant value;
  timeout->get_ElementValue(&value);
  // The imported 0xbb8 is 3000; the built-in default would have been 2000.
  EXPECT_EQ(value.lVal, 3000);
  ComPtr<IMVX_ELEMENT> local_element;
  ASSERT_EQ(iterator->FindElement(EID_DISCLOCAL, local_element.Put()), S_OK);
  ComPtr<IMVX_SCALAR> local;
  local_element->QueryInterface(IMVX_SCALAR::kIid, local.PutVoid());
  Variant on(static_cast<LONG>(1));
  local->put_ElementValue(&on);

  // A new range attached to the ranges collection is saved after the old one.
  ComPtr<IMVX_ELEMENT> ranges;
  ASSERT_EQ(iterator->FindElement(EID_DISCIPRANGES, ranges.Put()), S_OK);
  ComPtr<IMVX_SCALAR> range = Create<IMVX_SCALAR>(CLSID_MVX_DiscSc, EID_DISCIPRANGE);
  Variant text("192.168.1.1::192.168.1.254");
  range->put_ElementValue(&text);
  // Attaching is done from the child's side: SetParent links the range to the collection, and the
  // next SetValue on the settings picks it up from there.
  ASSERT_EQ(range->SetParent(ranges.Get()), S_OK);
  ComPtr<IMVX_ELEMENT> parent;
  EXPECT_EQ(range->get_ElementParent(parent.Put()), S_OK);
  EXPECT_EQ(parent.Get(), ranges.Get());
  ASSERT_EQ(settings->SetValue(nullptr), S_OK);
  mfd::registry::Key key =
      mfd::registry::Key::Open(HKEY_CURRENT_USER, std::string(kDiscoveryKey).substr(18));
  EXPECT_EQ(key.GetDword("Local"), 1u);
  mfd::registry::Key range_key = mfd::registry::Key::Open(key.get(), "IP\\Range");
  EXPECT_EQ(range_key.GetString("0"), "10.0.0.1::10.0.0.9");
  // Entries are saved under their position in the list, so the added range becomes "1" whatever it
  // was called before the save.
  EXPECT_EQ(range_key.GetString("1"), "192.168.1.1::192.168.1.254");

  // A range too large to scan is refused, and nothing of it is applied.
  Variant huge("10.0.0.0::10.255.255.255");
  range->put_ElementValue(&huge);
  EXPECT_EQ(settings->SetValue(nullptr), S_OK);  // the scalar belongs to the old list now
  // Rebuilds the children from the engine. The new range must be attached to the ranges collection
  // fetched after this, not to the one used above.
  ASSERT_EQ(settings->GetValue(nullptr), S_OK);
  ComPtr<IMVX_EP_ITERATOR> fresh;
  settings->get_Iter(fresh.Put());
  ComPtr<IMVX_ELEMENT> fresh_ranges;
  ASSERT_EQ(fresh->FindElement(EID_DISCIPRANGES, fresh_ranges.Put()), S_OK);
  ComPtr<IMVX_SCALAR> bad = Create<IMVX_SCALAR>(CLSID_MVX_DiscSc, EID_DISCIPRANGE);
  bad->put_ElementValue(&huge);
  ASSERT_EQ(bad->SetParent(fresh_ranges.Get()), S_OK);
  EXPECT_EQ(settings->SetValue(nullptr), E_INVALIDARG);
  // A save deletes the range key and creates it again, so the key is opened afresh instead of
  // being read through the handle from before.
  range_key = mfd::registry::Key::Open(key.get(), "IP\\Range");
  EXPECT_EQ(range_key.GetString("1"), "192.168.1.1::192.168.1.254");
  EXPECT_EQ(range_key.GetString("2"), std::nullopt);
}

TEST_F(DiscsvcTest, ScalarValuesAndIteratorEdges) {
  ComPtr<IMVX_SCALAR> scalar = Create<IMVX_SCALAR>(CLSID_MVX_DiscSc, EID_DISCDEVICENAME);
  VARIANT real;
  VariantInit(&real);
  real.vt = VT_R8;
  real.dblVal = 2.5;
  // A double is not a type this scalar keeps: the call succeeds, but the value reads back as
  // empty.
  EXPECT_EQ(scalar->put_ElementValue(&real), S_OK);
  Variant value;
  EXPECT_EQ(scalar->get_ElementValue(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  int collection_id = 0;
  EXPECT_EQ(scalar->get_ElementCollectionID(&collection_id), S_OK);
  // The collection id follows from the element id: a device name belongs to a device. An id with
  // no known collection, such as 42 below, gives E_INVALIDARG.
  EXPECT_EQ(collection_id, EID_DISCDEVICE);
  scalar->put_ElementId(42);
  EXPECT_EQ(scalar->get_ElementCollectionID(&collection_id), E_INVALIDARG);
  ComPtr<IMVX_ELEMENT> parent;
  EXPECT_EQ(scalar->get_ElementParent(parent.Put()), E_FAIL);
  ComPtr<IMVX_COMPOSITE> wrong;
  EXPECT_EQ(scalar->QueryInterface(IMVX_COMPOSITE::kIid, wrong.PutVoid()), E_NOINTERFACE);
  // The COM rule for a failed QueryInterface: the out pointer is set to null, so the caller has
  // nothing to release.
  EXPECT_EQ(wrong.Get(), nullptr);

  // Next(3) with two children left hands out two.
  ComPtr<IMVX_COMPOSITE> settings = Create<IMVX_COMPOSITE>(CLSID_MVX_DiscCm, EID_DISCSETTINGS);
  ASSERT_EQ(settings->GetValue(nullptr), S_OK);
  ComPtr<IMVX_EP_ITERATOR> iterator;
  ASSERT_EQ(settings->get_Iter(iterator.Put()), S_OK);
  // The settings have seven children, so skipping five leaves two.
  ASSERT_EQ(iterator->Skip(5), S_OK);
  VARIANT items[3];
  ULONG fetched = 9;
  EXPECT_EQ(iterator->Next(3, items, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  // The array was not initialised here, so the empty type of the unused third item comes from Next
  // itself. The clean-up loop below depends on that.
  EXPECT_EQ(items[2].vt, VT_EMPTY);
  // Plain VARIANTs do not clean up after themselves. The two filled ones hold object references,
  // which would leak and could keep the service from unloading in TearDown.
  for (VARIANT& item : items) VariantClear(&item);

  ComPtr<IClassFactory> factory;
  // Iterators otherwise come from get_Iter in these tests; this checks that their class has a
  // factory of its own as well.
  EXPECT_EQ(CoGetClassObject(CLSID_MVX_DiscIt, CLSCTX_INPROC_SERVER, nullptr,
                             IClassFactory::kIid, factory.PutVoid()),
            S_OK);
}

TEST_F(DiscsvcTest, UnregisteringRemovesTheDiscoveryKey) {
  Settings("\"LocalDiscovery\"=dword:00000001", "\"0\"=\"10.0.0.1::10.0.0.2\"");
  // Uses the function type of the register entry point, since both take no arguments and return an
  // HRESULT.
  auto unreg = library_.Get<DllRegisterServerFunction>("DllUnregisterServer");
  ASSERT_EQ(unreg(), S_OK);
  // The range list written above sits below this key, so the removal has to cope with a key that
  // has subkeys.
  EXPECT_FALSE(mfd::registry::Key::Open(HKEY_CURRENT_USER,
                                        std::string(kDiscoveryKey).substr(18)));
  ComPtr<IMVX_COLLECTION> gone;
  // The library is still loaded through the fixture, so the failure shows that the class entry is
  // gone, not that the code is missing.
  EXPECT_EQ(mfd::com::CreateInstance(CLSID_MVX_DiscCl, CLSCTX_INPROC_SERVER, &gone),
            REGDB_E_CLASSNOTREG);
  ASSERT_EQ(unreg(), S_OK);  // again, without the key
}

}  // namespace
