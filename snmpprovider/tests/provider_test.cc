// snmpelem as its callers use it: registered, created through platform/com
// by class id or ProgID, elements read and written on simulated devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "common/elements/elements.h"
#include "common/elements/snmp_defaults.h"
#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "tests/peers/snmp/snmp_peers.h"
#include "tests/support/test_env.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;

constexpr char kDevice[] = "127.0.6.2";
constexpr char kCommunity[] = "provider-read";

// Serves DllRegisterServer and DllUnregisterServer alike, as both take no arguments and return an
// HRESULT. A missing export comes back as E_FAIL instead of a call through a null pointer.
HRESULT CallExport(mfd::win32::Library& library, const char* name) {
  auto function = library.Get<DllRegisterServerFunction>(name);
  return function != nullptr ? function() : E_FAIL;
}

HRESULT Register() {
  mfd::win32::Library library("snmpelem");
  return library ? CallExport(library, "DllRegisterServer") : E_FAIL;
}

// What the caller's elements below answer alike: a parentless element of
// type `kType` that takes every call and refreshes nothing.
template <class Derived, MVX_ELEMENT_TYPE kType, class... Interfaces>
class CallerElement : public mfd::com::Object<Derived, Interfaces...> {
 public:
  // The parent is accepted but not kept, so get_ElementParent goes on answering null.
  HRESULT SetParent(IMVX_ELEMENT*) override { return S_OK; }
  HRESULT GetValue(IMVXCallback*) override { return S_OK; }
  HRESULT Abort() override { return S_OK; }
  HRESULT get_ElementParent(IMVX_ELEMENT** parent) override {
    *parent = nullptr;
    return S_OK;
  }
  HRESULT get_ElementType(MVX_ELEMENT_TYPE* type) override {
    *type = kType;
    return S_OK;
  }
  HRESULT get_RefreshTime(int*) override { return S_OK; }
  HRESULT get_ElementTimeout(int*) override { return S_OK; }
  HRESULT put_ElementTimeout(int) override { return S_OK; }
  HRESULT get_ElementState(MVX_ELEMENT_STATE*) override { return S_OK; }
  // Fails because these elements belong to no table, and leaves the caller's variable as it was.
  HRESULT get_ElementCollectionID(int*) override { return E_FAIL; }
};

// A device composite as a caller makes it: scalars 999, 996, 995, 997, 998.
class TestScalar : public CallerElement<TestScalar, MVX_SCALAR, IMVX_SCALAR> {
 public:
  TestScalar(int id, const Variant& value) : id_(id), value_(value) {}
  HRESULT SetValue(IMVXCallback*) override { return S_OK; }
  HRESULT get_ElementId(int* id) override {
    *id = id_;
    return S_OK;
  }
  HRESULT put_ElementId(int id) override {
    id_ = id;
    return S_OK;
  }
  // VariantCopy clears its destination before it copies, so the caller must pass an initialized
  // VARIANT. The copy is the caller's to clear, and later changes to value_ do not reach it.
  HRESULT get_ElementValue(VARIANT* value) override { return VariantCopy(value, &value_); }
  HRESULT put_ElementValue(VARIANT* value) override { return VariantCopy(&value_, value); }

 private:
  int id_;
  Variant value_;
};

// Stands in for the parent that a caller hangs its elements under. It is its own iterator:
// get_Iter returns the same object, and children are found by id in children_, whether the test
// put them there with Add or the provider did through SetChild.
class DeviceComposite
    : public CallerElement<DeviceComposite, MVX_COMPOSITE, IMVX_COMPOSITE, IMVX_EP_ITERATOR> {
 public:
  HRESULT SetValue(IMVXCallback*) override { return E_NOTIMPL; }
  HRESULT get_ElementId(int* id) override {
    *id = 0;
    return S_OK;
  }
  HRESULT put_ElementId(int) override { return S_OK; }
  HRESULT get_Iter(IMVX_EP_ITERATOR** iterator) override {
    *iterator = this;
    // The pointer handed out is this object itself, so it needs a reference of its own. Without it
    // the caller's Release would take away one that somebody else still counts on.
    AddRef();
    return S_OK;
  }
  // Takes over the caller's reference.
  HRESULT SetChild(IMVX_ELEMENT* child) override {
    children_.push_back(ComPtr<IMVX_ELEMENT>::Adopt(child));
    return S_OK;
  }
  // Yields an empty item with S_OK whatever the composite holds. A walk by Next therefore sees no
  // children here; FindElement is the way to reach them.
  HRESULT Next(ULONG, VARIANT* item, ULONG*) override {
    VariantInit(item);
    return S_OK;
  }
  HRESULT Skip(ULONG) override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
  HRESULT Clone(IEnumVARIANT**) override { return E_NOTIMPL; }
  // Searches in the order of insertion, so with two children of one id the first wins. The output
  // is nulled before the search, and a miss is S_FALSE, which SUCCEEDED() would take for a hit:
  // callers have to compare with S_OK.
  HRESULT FindElement(int id, IMVX_ELEMENT** out) override {
    *out = nullptr;
    for (auto& child : children_) {
      int child_id = 0;
      child->get_ElementId(&child_id);
      if (child_id == id) return child.CopyTo(out);
    }
    return S_FALSE;
  }

  void Add(int id, const Variant& value) {
    children_.push_back(ComPtr<IMVX_ELEMENT>(new TestScalar(id, value)));
  }
  // Gives an empty VARIANT when there is no such child, so a missing setting shows up in a test as
  // a wrong type or value, not as a crash on a null pointer.
  Variant ValueOf(int id) {
    Variant value;
    ComPtr<IMVX_ELEMENT> child;
    if (FindElement(id, child.Put()) == S_OK) {
      ComPtr<IMVX_SCALAR> scalar;
      child.As(&scalar);
      scalar->get_ElementValue(&value);
    }
    return value;
  }

 private:
  // Holds one reference per child. Children that the provider added run code of its library, so
  // that library cannot unload until this list is gone.
  std::vector<ComPtr<IMVX_ELEMENT>> children_;
};

// An empty `read` makes a device with nothing but its address; `write` and `timeout` are then
// ignored. Otherwise all four SNMP settings are added, with retries fixed at 1.
ComPtr<DeviceComposite> MakeDevice(const std::string& address, const std::string& read,
                                   const std::string& write, int timeout = 100) {
  ComPtr<DeviceComposite> device(new DeviceComposite);
  device->Add(EID_DEVICEADDRESS, Variant(address));
  if (!read.empty()) {
    device->Add(EID_READCOMMUNITY, Variant(read));
    device->Add(EID_WRITECOMMUNITY, Variant(write));
    device->Add(EID_SNMPTIMEOUT, Variant(static_cast<LONG>(timeout)));
    device->Add(EID_SNMPRETRIES, Variant(LONG{1}));
  }
  return device;
}

// Keeps the ids of completed elements in the order of their arrival. The tests look at the list
// straight after GetValue or SetValue returns, so they rely on completions being delivered before
// the call comes back.
class Recorder : public mfd::com::Object<Recorder, IMVXCallback> {
 public:
  HRESULT Complete(IMVX_ELEMENT* element) override {
    // A completion without an element is recorded as -1, so it still counts as an entry and spoils
    // the comparison with the expected ids.
    int id = -1;
    if (element != nullptr) element->get_ElementId(&id);
    completed.push_back(id);
    return S_OK;
  }
  std::vector<int> completed;
};

// A value that is no string turns into its type number, so a failed comparison tells what arrived
// instead: an empty VARIANT reads "<type 0>".
std::string Text(const VARIANT& v) {
  return v.vt == VT_BSTR ? mfd::com::BstrToUtf8(v.bstrVal) : "<type " + std::to_string(v.vt) + ">";
}

// Registers the library and starts COM for each test, but creates nothing from it. Tests that want
// the provider and the factory call Start themselves, because some of them check what happens
// before a provider exists or drive the exports directly.
class Provider : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Register(), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  // The pointers go before CoUninitialize, which may unload the library: a Release after that
  // would call into code no longer mapped.
  void TearDown() override {
    provider_.Reset();
    factory_.Reset();
    CoUninitialize();
  }

  // The caller's start: the provider first, then the element factory.
  void Start() {
    // The order matters: until the provider's class object has been asked for, the library refuses
    // the one of the element class with E_FAIL, as
    // ElementClassOnlyAfterTheProvidersAndOnlyOurClasses shows.
    ASSERT_EQ(mfd::com::CreateInstance(CLSID_MVX_Provider, CLSCTX_INPROC_SERVER, &provider_), S_OK);
    ASSERT_EQ(CoGetClassObject(CLSID_MVX_SNMPElement, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, factory_.PutVoid()),
              S_OK);
  }

  // An element of `id` typed by the schema, below `device`.
  template <typename I>
  ComPtr<I> Element(int id, IMVX_ELEMENT* device) {
    // The factory makes an untyped proxy. Setting the id binds it to a schema entry, and only then
    // does QueryInterface give out the typed object. The checks are EXPECT and not ASSERT because
    // ASSERT needs a function returning void.
    ComPtr<IMVX_ELEMENT> proxy;
    EXPECT_EQ(factory_->CreateInstance(nullptr, IID_IMVX_ELEMENT, proxy.PutVoid()), S_OK);
    EXPECT_EQ(proxy->put_ElementId(id), S_OK);
    MVX_ELEMENT_TYPE type = -1;
    EXPECT_EQ(proxy->get_ElementType(&type), S_OK);
    // The type number is the index into the table of typed interfaces, so this catches a test that
    // asks for an interface other than the one the schema gives the id.
    EXPECT_EQ(*kMvxTypedInterfaces[type], I::kIid);
    ComPtr<I> typed;
    EXPECT_EQ(proxy.As(&typed), S_OK);
    // The parent is set before any read, as it carries the address and the communities. SetParent
    // is also the moment when missing settings are added to the device.
    if (typed && device != nullptr) {
      EXPECT_EQ(typed->SetParent(device), S_OK);
    }
    return typed;
  }

  ComPtr<IMVX_EP> provider_;
  ComPtr<IClassFactory> factory_;
};

// Adds a running simulator that answers from a recorded device, and a caller's device composite
// that has the address and all settings, so no test here depends on stored defaults.
class ProviderWithDevice : public Provider {
 protected:
  void SetUp() override {
    Provider::SetUp();
    ASSERT_TRUE(sim_.Start({{kDevice, mfd::test::SourceDir() /
                                          "snmpprovider/tests/records/provider_device.snmprec",
                             kCommunity}}));
    sim_.ExportAgentPort();
    device_ = MakeDevice(kDevice, kCommunity, kCommunity);
    Start();
  }
  void TearDown() override {
    // Released first, since the base class shuts COM down and the composite may hold elements made
    // by the library.
    device_.Reset();
    Provider::TearDown();
  }

  // The value of scalar `id` read from the device.
  Variant Read(int id) {
    // A new element for each call, so the value cannot be left over from an earlier read.
    ComPtr<IMVX_SCALAR> scalar = Element<IMVX_SCALAR>(id, device_.Get());
    ComPtr<Recorder> done(new Recorder);
    EXPECT_EQ(scalar->GetValue(done.Get()), S_OK);
    // Exactly one completion is expected, carrying the scalar's own id.
    EXPECT_EQ(done->completed, std::vector<int>{id});
    Variant value;
    EXPECT_EQ(scalar->get_ElementValue(&value), S_OK);
    return value;
  }

  mfd::test::SnmpSimulator sim_;
  ComPtr<DeviceComposite> device_;
};

TEST_F(Provider, CreatedByClassIdAndProgId) {
  Start();
  CLSID clsid{};
  // Once by the ProgID without a version, then by the one ending in ".1"; both have to lead to a
  // class id that can be created.
  ASSERT_EQ(CLSIDFromProgID(u"snmpelem.MVX_SNMPElement", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_MVX_SNMPElement);
  ASSERT_EQ(CLSIDFromProgID(u"snmpelem.MVX_Provider.1", &clsid), S_OK);
  ComPtr<IMVX_EP> second;
  // A second provider next to the one of Start: the class is not limited to one object.
  ASSERT_EQ(mfd::com::CreateInstance(clsid, CLSCTX_INPROC_SERVER, &second), S_OK);
  ComPtr<IMVX_ELEMENT> element;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_MVX_SNMPElement, CLSCTX_INPROC_SERVER, &element), S_OK);
  // A non-null outer object asks for aggregation. Any IUnknown would do for it, so the second
  // provider serves.
  ComPtr<IUnknown> outer(second.Get());
  EXPECT_EQ(factory_->CreateInstance(outer.Get(), IID_IUnknown, element.PutVoid()),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(element.Get(), nullptr);
}

TEST_F(Provider, RegistrationWritesBothClassesOnce) {
  // SetUp has registered the library already, so this call meets existing keys and must still
  // succeed.
  ASSERT_EQ(Register(), S_OK);  // twice: the same keys
  using mfd::registry::Key;
  const std::string clsid = mfd::com::GuidToString(CLSID_MVX_Provider);
  Key server = Key::Open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
  EXPECT_NE(server.GetString("")->find("snmpelem.so"), std::string::npos);
  EXPECT_EQ(Key::Open(HKEY_CLASSES_ROOT, "snmpelem.MVX_Provider\\CurVer").GetString(""),
            "snmpelem.MVX_Provider.1");
  EXPECT_EQ(Key::Open(HKEY_CLASSES_ROOT, "snmpelem.MVX_SNMPElement.1\\CLSID").GetString(""),
            mfd::com::GuidToString(CLSID_MVX_SNMPElement));
  // A key that registration did not write, two levels down. Unregistering has to remove the whole
  // tree, as a plain delete fails on a key that has subkeys.
  Key::Create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\Added\\Below");
  mfd::win32::Library library("snmpelem");
  ASSERT_EQ(CallExport(library, "DllUnregisterServer"), S_OK);
  // A key that cannot be opened converts to false, so this states that the class key and what was
  // below it are gone.
  EXPECT_FALSE(Key::Open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid));
  EXPECT_FALSE(Key::Open(HKEY_CLASSES_ROOT, "snmpelem.MVX_SNMPElement"));
}

TEST_F(Provider, ElementClassOnlyAfterTheProvidersAndOnlyOurClasses) {
  // Start is not called, as the test needs a library whose provider class object nobody has
  // requested yet. The same request for the element class fails first and succeeds after the
  // provider's.
  mfd::win32::Library library("snmpelem");
  auto get = library.Get<DllGetClassObjectFunction>("DllGetClassObject");
  ASSERT_NE(get, nullptr);
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(get(CLSID_MVX_SNMPElement, IID_IClassFactory, factory.PutVoid()), E_FAIL);
  // A class id of another component gets the same E_FAIL as the request made too early, so the
  // result does not tell the two cases apart.
  EXPECT_EQ(get(CLSID_MVX_DiscCl, IID_IClassFactory, factory.PutVoid()), E_FAIL);
  EXPECT_EQ(get(CLSID_MVX_Provider, IID_IClassFactory, factory.PutVoid()), S_OK);
  EXPECT_EQ(get(CLSID_MVX_SNMPElement, IID_IClassFactory, factory.PutVoid()), S_OK);
}

TEST_F(Provider, MissingMapFileFailsTheStart) {
  // A copy of the library in a folder without map files.
  const std::filesystem::path folder = mfd::test::SandboxDir() / "nomaps";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(mfd::test::ProgramDir() / "snmpelem.so", folder / "snmpelem.so");
  // These four files alone are not enough: the start must still fail over the maps that were not
  // copied.
  for (const char* map : {"HRMap.txt", "PrintMap.txt", "VolqMap.txt", "VolqJMap.txt"}) {
    std::filesystem::copy_file(mfd::test::ProgramDir() / map, folder / map);
  }
  // The copy finds its layers loaded already, as they are not beside it.
  mfd::win32::Library original("snmpelem");
  ASSERT_TRUE(original) << mfd::win32::LastLoadError();
  // Loaded by its full path, the copy is a module apart from the registered one, with its own
  // globals. The test calls its export directly, because activation through COM would reach the
  // registered library.
  mfd::win32::Library library((folder / "snmpelem.so").string());
  ASSERT_TRUE(library) << mfd::win32::LastLoadError();
  auto get = library.Get<DllGetClassObjectFunction>("DllGetClassObject");
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(get(CLSID_MVX_Provider, IID_IClassFactory, factory.PutVoid()), E_FAIL);
  EXPECT_EQ(get(CLSID_MVX_Provider, IID_IClassFactory, factory.PutVoid()), E_FAIL);  // not retried
}

TEST_F(Provider, UnloadOnlyWithoutLiveObjectsOrLocks) {
  Start();
  ComPtr<IMVX_ELEMENT> element;
  ASSERT_EQ(factory_->CreateInstance(nullptr, IID_IMVX_ELEMENT, element.PutVoid()), S_OK);
  ASSERT_EQ(element->put_ElementId(1006), S_OK);
  ComPtr<IMVX_SCALAR> scalar;
  ASSERT_EQ(element.As(&scalar), S_OK);
  // From here the proxy is gone and only the typed scalar made from it is alive.
  element.Reset();
  // A lock counts apart from the factory object, so it outlives the release of factory_ on the
  // next line.
  factory_->LockServer(TRUE);
  factory_.Reset();
  provider_.Reset();
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandle("snmpelem"), nullptr);  // a scalar lives, the server is locked

  // No new provider is needed: the library stayed loaded and remembers that the provider's class
  // came first. The factory is fetched again just to undo the lock.
  ASSERT_EQ(CoGetClassObject(CLSID_MVX_SNMPElement, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, factory_.PutVoid()),
            S_OK);
  factory_->LockServer(FALSE);
  factory_.Reset();
  CoFreeUnusedLibraries();
  ASSERT_NE(GetModuleHandle("snmpelem"), nullptr);  // the scalar still holds it
  int id = 0;
  // A call into the object after the attempt to unload shows that its code is still mapped and its
  // state intact.
  EXPECT_EQ(scalar->get_ElementId(&id), S_OK);
  EXPECT_EQ(id, 1006);
  // With the last object released and the lock count back at zero, the next call is free to unload
  // the library.
  scalar.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandle("snmpelem"), nullptr);
}

TEST_F(Provider, SchemaIteratorKeepsTheTreeAndFreesItAtTheEnd) {
  Start();
  ComPtr<IMVX_EP_ITERATOR> schema;
  ASSERT_EQ(provider_->GetSchema(schema.Put()), S_OK);
  Variant first;
  ASSERT_EQ(schema->Next(1, &first, nullptr), S_OK);
  ASSERT_EQ(first.vt, VT_UNKNOWN);
  ComPtr<IMVX_ELEMENT> found;
  // The search is by id and needs no walk with Next up to the element.
  ASSERT_EQ(schema->FindElement(1051, found.Put()), S_OK);
  int id = 0;
  found->get_ElementId(&id);
  EXPECT_EQ(id, 1051);
  // `found` is not reset below, so this miss has to leave it empty: an element still held there
  // would keep the library loaded and fail the last check.
  EXPECT_EQ(schema->FindElement(99999, found.Put()), S_FALSE);
  ComPtr<IEnumVARIANT> copy;
  EXPECT_EQ(schema->Clone(copy.Put()), E_NOTIMPL);
  EXPECT_EQ(copy.Get(), nullptr);
  // The iterator, the VARIANT with the first item, the provider and the factory can each keep the
  // library loaded, so all four go before the unload is tried.
  schema.Reset();
  first.Clear();
  provider_.Reset();
  factory_.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandle("snmpelem"), nullptr);  // nothing of the tree leaked
}

TEST_F(ProviderWithDevice, ProxyAnswersTheSchemaAndMakesTypedObjects) {
  ComPtr<IMVX_ELEMENT> proxy;
  ASSERT_EQ(factory_->CreateInstance(nullptr, IID_IMVX_ELEMENT, proxy.PutVoid()), S_OK);
  // An id that the schema lacks is S_FALSE, not an error, and leaves the proxy unbound. It can
  // still be given a valid id afterwards.
  EXPECT_EQ(proxy->put_ElementId(99999), S_FALSE);
  ComPtr<IMVX_SCALAR> scalar;
  EXPECT_EQ(proxy.As(&scalar), E_NOINTERFACE);  // no element yet
  ASSERT_EQ(proxy->put_ElementId(1006), S_OK);
  ASSERT_EQ(proxy.As(&scalar), S_OK);
  // Starts as a non-null pointer that must not be used, to prove that a refused QueryInterface
  // writes null to its output.
  IMVX_COLLECTION* poison = reinterpret_cast<IMVX_COLLECTION*>(0x1);
  EXPECT_EQ(scalar->QueryInterface(IID_IMVX_COLLECTION, reinterpret_cast<void**>(&poison)),
            E_NOINTERFACE);
  EXPECT_EQ(poison, nullptr);
  // Starts at 0 so that the -1 below is known to be written by the call, even though the call
  // fails: a scalar outside tables has no collection.
  int collection = 0;
  EXPECT_EQ(scalar->get_ElementCollectionID(&collection), E_FAIL);
  EXPECT_EQ(collection, -1);
  int refresh = -1;
  scalar->get_RefreshTime(&refresh);
  EXPECT_EQ(refresh, 1);  // static
}

TEST_F(ProviderWithDevice, ScalarsOfEachKind) {
  EXPECT_EQ(Text(Read(1006)), "provider-test");
  // An object identifier arrives as dotted text in a BSTR, not as a type of its own.
  EXPECT_EQ(Text(Read(1003)), "1.3.6.1.4.1.99473.2.3.14.1");
  Variant date = Read(1012);
  ASSERT_EQ(date.vt, VT_DATE);
  EXPECT_EQ(mfd::com::DateToText(date.date), "10/30/2005 14:35:16");
  Variant memory = Read(1021);
  ASSERT_EQ(memory.vt, VT_I4);
  EXPECT_EQ(memory.lVal, 262144);
}

TEST_F(ProviderWithDevice, TwoIndexCollectionSpreadsDevicesOverSlots) {
  // The table is indexed by device and by row, and its rows are laid out one after another in
  // slots: slot = device * count + row, where count is the number of rows of the first device.
  ComPtr<IMVX_COLLECTION> inputs = Element<IMVX_COLLECTION>(2038, device_.Get());
  ComPtr<Recorder> done(new Recorder);
  ASSERT_EQ(inputs->GetValue(done.Get()), S_OK);
  EXPECT_EQ(done->completed, std::vector<int>{2038});
  ULONG count = 0;
  inputs->get_Count(&count);
  EXPECT_EQ(count, 2u);  // rows of the first device
  LONG indexed = 0;
  inputs->get_HasDeviceIndex(&indexed);
  EXPECT_EQ(indexed, 1);

  ComPtr<IMVX_EP_ITERATOR> rows;
  ASSERT_EQ(inputs->get_Iter(rows.Put()), S_OK);
  // Skip counts from the current position, so Reset must come first. FindElement then picks the
  // column from the row the iterator stands on.
  auto value_at = [&](ULONG skip, int column) {
    rows->Reset();
    rows->Skip(skip);
    ComPtr<IMVX_ELEMENT> cell;
    EXPECT_EQ(rows->FindElement(column, cell.Put()), S_OK);
    ComPtr<IMVX_SCALAR> scalar;
    cell.As(&scalar);
    Variant value;
    scalar->get_ElementValue(&value);
    return value;
  };
  EXPECT_EQ(Text(value_at(1, 2053)), "Tray 2");
  // With count at 2, slot 2 is row 0 of the second device and slot 3 its row 1. That device has a
  // single row, so the cell in slot 3 exists but its value is empty.
  EXPECT_EQ(Text(value_at(0 + count, 2053)), "Bypass tray");  // row 0 of device 2
  EXPECT_EQ(value_at(1 + count, 2053).vt, VT_EMPTY);          // device 2 has one row
  // A negative number has to come through with its sign.
  EXPECT_EQ(value_at(0, 2049).lVal, -2);

  // Next walks both devices: a marker (the collection) before each.
  rows->Reset();
  std::vector<std::string> seen;
  // Eight steps are two devices times four: marker, two rows, end. An empty item closes only the
  // current device, so the walk goes on past it instead of stopping there.
  for (int step = 0; step < 8; ++step) {
    Variant item;
    rows->Next(1, &item, nullptr);
    if (item.vt == VT_EMPTY) {
      seen.push_back("end");
      continue;
    }
    int id = 0;
    ComPtr<IMVX_ELEMENT> element;
    item.punkVal->QueryInterface(IID_IMVX_ELEMENT, element.PutVoid());
    element->get_ElementId(&id);
    seen.push_back(std::to_string(id));
  }
  // Each device slot offers as many rows as the first device has.
  EXPECT_EQ(seen, (std::vector<std::string>{"2038", "2039", "2039", "end", "2038", "2039", "2039",
                                            "end"}));
}

TEST_F(ProviderWithDevice, SingleIndexCollectionOfTwentyFiveRows) {
  // A table indexed by row alone, so there are no device slots and the row number is the whole
  // position.
  ComPtr<IMVX_COLLECTION> programs = Element<IMVX_COLLECTION>(1080, device_.Get());
  ASSERT_EQ(programs->GetValue(nullptr), S_OK);
  ULONG count = 0;
  programs->get_Count(&count);
  EXPECT_EQ(count, 25u);
  // Starts at 1 so that the 0 expected below must come from the call.
  LONG indexed = 1;
  programs->get_HasDeviceIndex(&indexed);
  EXPECT_EQ(indexed, 0);
  ComPtr<IMVX_EP_ITERATOR> rows;
  programs->get_Iter(rows.Put());
  rows->Reset();
  // Skipping 24 rows from the start lands on the 25th and last one, whose name ends in 25.
  rows->Skip(24);
  ComPtr<IMVX_ELEMENT> cell;
  ASSERT_EQ(rows->FindElement(1083, cell.Put()), S_OK);
  ComPtr<IMVX_SCALAR> name;
  cell.As(&name);
  Variant value;
  name->get_ElementValue(&value);
  EXPECT_EQ(Text(value), "process25");
  // A cell knows the table it came from, unlike the plain scalar 1006, which answers E_FAIL and
  // -1.
  int table = 0;
  EXPECT_EQ(cell->get_ElementCollectionID(&table), S_OK);
  EXPECT_EQ(table, 1080);
}

TEST_F(ProviderWithDevice, CompositeCompletesOnceForGetAndPerChildForSet) {
  ComPtr<IMVX_COMPOSITE> system = Element<IMVX_COMPOSITE>(1001, device_.Get());
  ComPtr<Recorder> done(new Recorder);
  ASSERT_EQ(system->GetValue(done.Get()), S_OK);
  // The children are read along with the composite but do not report on their own; the callback
  // hears of 1001 alone.
  EXPECT_EQ(done->completed, std::vector<int>{1001});
  ComPtr<IMVX_EP_ITERATOR> children;
  system->get_Iter(children.Put());
  ComPtr<IMVX_ELEMENT> name;
  ASSERT_EQ(children->FindElement(1006, name.Put()), S_OK);
  ComPtr<IMVX_SCALAR> scalar;
  name.As(&scalar);
  Variant value;
  scalar->get_ElementValue(&value);
  EXPECT_EQ(Text(value), "provider-test");
  // Nothing stored for writing: every child completes, nothing is sent.
  done->completed.clear();
  // Writing reports differently from reading: the callback gets one call per child, in schema
  // order, and none for 1001 itself.
  EXPECT_EQ(system->SetValue(done.Get()), S_OK);
  EXPECT_EQ(done->completed, (std::vector<int>{1002, 1003, 1004, 1005, 1006, 1007, 1008}));
}

TEST_F(Provider, TargetSettingsComeFromTheSettingsWhenTheDeviceHasNone) {
  // Only the read community is stored. It must be the simulator's, or the read further down would
  // get no answer.
  ASSERT_EQ(mfd::registry::Key::Create(HKEY_LOCAL_MACHINE, mfd::elements::kSnmpSettingsKey)
                .SetString("SNMPReadCommunity", kCommunity),
            ERROR_SUCCESS);
  mfd::test::SnmpSimulator sim;
  ASSERT_TRUE(sim.Start({{kDevice, mfd::test::SourceDir() /
                                       "snmpprovider/tests/records/provider_device.snmprec",
                          kCommunity}}));
  sim.ExportAgentPort();
  Start();
  ComPtr<DeviceComposite> device = MakeDevice(kDevice, "", "");  // address only
  ComPtr<IMVX_SCALAR> name = Element<IMVX_SCALAR>(1006, device.Get());
  EXPECT_EQ(Text(device->ValueOf(EID_READCOMMUNITY)), kCommunity);  // added by SetParent
  // This test stores no write community, timeout or retries, so the provider has to fill them in
  // by itself. The retries show it: 2 here, where MakeDevice would have set 1.
  EXPECT_EQ(Text(device->ValueOf(EID_WRITECOMMUNITY)), "vormel");
  EXPECT_EQ(device->ValueOf(EID_SNMPTIMEOUT).lVal, 100);
  EXPECT_EQ(device->ValueOf(EID_SNMPRETRIES).lVal, 2);
  ASSERT_EQ(name->GetValue(nullptr), S_OK);
  Variant value;
  name->get_ElementValue(&value);
  EXPECT_EQ(Text(value), "provider-test");
  // The element goes first, then the device that was its parent, and only then the provider and
  // factory. A single setting still referenced would keep the library loaded and fail the last
  // check.
  name.Reset();
  device.Reset();  // releases the four settings the provider added
  provider_.Reset();
  factory_.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandle("snmpelem"), nullptr);
}

TEST_F(Provider, WritesAcceptedAndRefused) {
  const std::string location = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.4.1.1";
  mfd::test::SnmpdAgent agent;
  ASSERT_TRUE(agent.Start("127.0.6.3", {{location, "octet_str", "old"}}, "site-read", "site-write"));
  agent.ExportAgentPort();
  Start();
  // The two communities differ, so a write sent with the read community would not pass for a right
  // one.
  ComPtr<DeviceComposite> device = MakeDevice("127.0.6.3", "site-read", "site-write");

  // A column read, changed and written back to the row it came from.
  ComPtr<IMVX_SCALAR> where = Element<IMVX_SCALAR>(3053, device.Get());
  ASSERT_EQ(where->GetValue(nullptr), S_OK);
  Variant value;
  where->get_ElementValue(&value);
  EXPECT_EQ(Text(value), "old") << agent.Log();
  Variant changed("3rd floor");
  ASSERT_EQ(where->put_ElementValue(&changed), S_OK);
  ComPtr<Recorder> done(new Recorder);
  EXPECT_EQ(where->SetValue(done.Get()), S_OK);
  EXPECT_EQ(done->completed, std::vector<int>{3053});
  // put_ElementValue has already stored the new text in the element, so only a fresh read shows
  // that the agent took it.
  ASSERT_EQ(where->GetValue(nullptr), S_OK);
  where->get_ElementValue(&value);
  EXPECT_EQ(Text(value), "3rd floor");

  // sysName is fixed by snmpd's configuration: the write is refused, and
  // the element says so.
  ComPtr<IMVX_SCALAR> name = Element<IMVX_SCALAR>(1006, device.Get());
  Variant renamed("renamed");
  // No read comes before this write. A scalar outside tables has one fixed instance, so there is
  // no row to learn first.
  ASSERT_EQ(name->put_ElementValue(&renamed), S_OK);
  done->completed.clear();
  EXPECT_EQ(name->SetValue(done.Get()), E_FAIL);
  EXPECT_EQ(done->completed, std::vector<int>{1006});  // completion still arrives
  // Starts as "no error" so that the error below must have been written by the element.
  MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
  name->get_ElementState(&state);
  EXPECT_EQ(state, MVX_ELEMENT_OP_GEN_ERROR);

  // sysContact is writable: accepted, and the state is clear again.
  ComPtr<IMVX_SCALAR> contact = Element<IMVX_SCALAR>(1005, device.Get());
  Variant person("desk 12");
  ASSERT_EQ(contact->put_ElementValue(&person), S_OK);
  EXPECT_EQ(contact->SetValue(nullptr), S_OK) << agent.Log();
  // `state` still holds the error of the refused write, so a call that left it alone would fail
  // the check.
  contact->get_ElementState(&state);
  EXPECT_EQ(state, MVX_ELEMENT_NO_ERROR);
}

TEST_F(Provider, UnreachableDeviceLeavesTheValueEmpty) {
  Start();
  // The short timeout of 20 keeps the test quick, as each try has to run out before the element
  // gives up.
  ComPtr<DeviceComposite> device = MakeDevice("127.0.6.9", "x", "x", 20);
  mfd::test::SetSnmpAgentPort(mfd::test::FreeUdpPort());
  ComPtr<IMVX_SCALAR> name = Element<IMVX_SCALAR>(1006, device.Get());
  ComPtr<Recorder> done(new Recorder);
  // Silence from the device is no failure of the call: GetValue returns S_OK and completes as
  // usual. A caller learns of it from the empty value and the element's state, whereas a refused
  // write fails SetValue itself.
  ASSERT_EQ(name->GetValue(done.Get()), S_OK);
  EXPECT_EQ(done->completed, std::vector<int>{1006});
  Variant value;
  name->get_ElementValue(&value);
  EXPECT_EQ(value.vt, VT_EMPTY);
  MVX_ELEMENT_STATE state = MVX_ELEMENT_NO_ERROR;
  name->get_ElementState(&state);
  EXPECT_EQ(state, MVX_ELEMENT_OPTIMEOUT);
}

}  // namespace
