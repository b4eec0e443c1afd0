// The four classes in process: their DISPIDs, ISupportErrorInfo,
// aggregation, and the module lock that drives the server's idle shutdown.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/elements/mgmthost_idl.h"
#include "mgmthost/server.h"
#include "platform/com/activation.h"
#include "tests/support/dispatch_names.h"

namespace mfd::mgmthost {
namespace {

using mfd::com::ComPtr;
using ClassRow = mfd::test::DualClassRow;

// The names stand in the order of the interface's slots, and that order is what the DISPID test
// checks. A method added to an interface goes at the same position here. The first name also
// labels a failure's trace.
const ClassRow kClassRows[] = {
    {&CLSID_MvxDocMonZELMARCH, &IID_IMvxDocMonZELMARCH,
     {"SubmitDocument", "GetPrinterAddress", "DoNetworkDiscovery",
      "DoNetworkDiscoveryZELMARCH"}},
    {&CLSID_MvxPrinterConfigZELMARCH, &IID_IMvxPrinterConfigZELMARCH,
     {"InitPrinter", "ExitPrinter", "GetModel", "GetModelS", "GetPedestal", "GetPedestalS",
      "GetFinisherType", "GetFinisherTypeS", "GetPunchUnit", "GetPunchUnitS", "GetMediaType",
      "GetMediaTypeS", "GetPaperSize", "GetPaperSizeS", "GetUserNameS", "GetComputerNameS",
      "IsExternalLCF", "IsInserterPresent", "GetMemorySize", "IsSNMPSuccess", "GetADUState",
      "GetInputMediaKind"}},
    {&CLSID_MvxDocMonQuelt, &IID_IMvxDocMonQuelt,
     {"SubmitDocumentQuelt", "GetPrinterAddressQuelt", "DoNetworkDiscoveryQuelt",
      "DoNetworkDiscoveryQlt"}},
    {&CLSID_MvxDocMonJyr, &IID_IMvxDocMonJyr,
     {"SubmitDocumentJyr", "GetPrinterAddressJyr", "DoNetworkDiscoveryJyr",
      "DoNetworkDiscoveryQlt"}},
};

// Asks the module directly for the class object, so the tests need neither a registration nor a
// running server.
ComPtr<IClassFactory> Factory(const CLSID& clsid) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(MgmthostModule().GetLocalClassObject(clsid, IID_IClassFactory, factory.PutVoid()),
            S_OK);
  return factory;
}

TEST(MgmthostClasses, DualInterfacesAnswerTheirDispidsInSlotOrder) {
  for (const ClassRow& row : kClassRows) {
    SCOPED_TRACE(row.names.front());
    ComPtr<IDispatch> object;
    // Created through IDispatch and then asked for its own interface, which shows that one object
    // answers both.
    ASSERT_EQ(Factory(*row.clsid)->CreateInstance(nullptr, IID_IDispatch, object.PutVoid()),
              S_OK);
    ComPtr<IUnknown> own;
    EXPECT_EQ(object->QueryInterface(*row.iid, own.PutVoid()), S_OK) << "dual";
    EXPECT_TRUE(mfd::test::NamesHaveDispidsInSlotOrder(object.Get(), row.names));
  }
}

TEST(MgmthostClasses, ErrorInfoIsSupportedForTheClassesOwnInterfaceOnly) {
  for (const ClassRow& row : kClassRows) {
    SCOPED_TRACE(row.names.front());
    ComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(Factory(*row.clsid)->CreateInstance(nullptr, IID_ISupportErrorInfo,
                                                  info.PutVoid()),
              S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(*row.iid), S_OK);
    // The object does implement IDispatch, yet it must not claim error info for it.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    for (const ClassRow& other : kClassRows) {
      // Rows are told apart by address, so with four classes each one is asked about the three
      // foreign interfaces.
      if (&other != &row) {
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(*other.iid), S_FALSE);
      }
    }
  }
}

// An outer object that counts the references its inner object forwards.
class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = this;
      AddRef();
      return S_OK;
    }
    // Every interface but IUnknown comes from the inner object. `inner_` has to be the inner
    // object's own, non-forwarding IUnknown; a forwarding one would send the query back here
    // without end.
    return inner_ != nullptr ? inner_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  // Nothing is deleted at zero because the test keeps this object on its stack. The count starts
  // at 1 for the test itself.
  ULONG Release() override { return --refs_; }

  IUnknown* inner_ = nullptr;
  std::atomic<ULONG> refs_{1};
};

TEST(MgmthostClasses, EveryClassCanBeAggregated) {
  for (const ClassRow& row : kClassRows) {
    SCOPED_TRACE(row.names.front());
    Outer outer;
    ComPtr<IClassFactory> factory = Factory(*row.clsid);
    // A non-null start value, so that the check below proves the refused call cleared the pointer.
    IUnknown* refused = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, reinterpret_cast<void**>(&refused)),
              E_INVALIDARG)
        << "an aggregated object hands out its own IUnknown only";
    EXPECT_EQ(refused, nullptr);

    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown,
                                      reinterpret_cast<void**>(&outer.inner_)),
              S_OK);
    IDispatch* dispatch = nullptr;
    // The count goes from 1 to 2 here and to 3 with the identity query; the two releases below
    // bring it back to 1.
    ASSERT_EQ(outer.QueryInterface(*row.iid, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(outer.refs_, 2u) << "the inner object's interface counts on the outer";
    IUnknown* identity = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, &outer) << "identity is the outer object's";
    identity->Release();
    dispatch->Release();
    EXPECT_EQ(outer.refs_, 1u);
    // Just the aggregated object counts: the factory still held adds no lock, and the refused
    // creation left none behind.
    EXPECT_EQ(MgmthostModule().GetLockCount(), 1);
    // Gives up the one reference CreateInstance returned, which destroys the inner object. The
    // next row expects a count of 1 again, so nothing may stay locked.
    outer.inner_->Release();
    EXPECT_EQ(MgmthostModule().GetLockCount(), 0);
  }
}

// Follows the lock count through 0, 2 for two objects, 3 with LockServer, and back to 0 once the
// lock and both objects are gone.
TEST(MgmthostClasses, ObjectsLockTheModuleAndRegisteredClassObjectsDoNot) {
  ComPtr<IClassFactory> factory = Factory(CLSID_MvxDocMonJyr);
  EXPECT_EQ(MgmthostModule().GetLockCount(), 0) << "a held class object must not keep the server";
  ComPtr<IDispatch> first, second;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, first.PutVoid()), S_OK);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, second.PutVoid()), S_OK);
  EXPECT_NE(first.Get(), second.Get()) << "every creation makes a new object";
  EXPECT_EQ(MgmthostModule().GetLockCount(), 2);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(MgmthostModule().GetLockCount(), 3);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  first.Reset();
  second.Reset();
  EXPECT_EQ(MgmthostModule().GetLockCount(), 0);
}

// Detects an unmatched CoUninitialize through the result of CoInitialize, which is S_FALSE only
// while the thread is already initialised. The first S_OK therefore needs a thread on which COM is
// not yet initialised.
TEST(MgmthostClasses, ExitPrinterWithoutInitPrinterLeavesTheThreadsComAlone) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    // The inner scope destroys the object before the check, so its destructor is tested for
    // balance as well as the two ExitPrinter calls.
    ComPtr<IMvxPrinterConfigZELMARCH> config;
    ASSERT_EQ(Factory(CLSID_MvxPrinterConfigZELMARCH)
                  ->CreateInstance(nullptr, IID_IMvxPrinterConfigZELMARCH, config.PutVoid()),
              S_OK);
    EXPECT_EQ(config->ExitPrinter(), S_OK);
    EXPECT_EQ(config->ExitPrinter(), S_OK);
  }
  // The caller's own initialisation still stands: a further one is nested.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // One call for each of the two successful initialisations, S_FALSE included, leaving the thread
  // as the test found it.
  CoUninitialize();
  CoUninitialize();
}

}  // namespace
}  // namespace mfd::mgmthost
