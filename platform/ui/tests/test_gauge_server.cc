// In-process server of the test gauge: a dual control that raises its event
// on the caller's thread or on a thread of its own, with or without naming
// its default event interface.

#include <atomic>
#include <thread>

#include "platform/base/export.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/registrar.h"
#include "platform/ui/control_host.h"
#include "platform/ui/tests/test_gauge.h"
#include "platform/win32/module.h"

namespace {

struct ITestGauge : IDispatch {
  static constexpr IID kIid = {0x3C1F7A24, 0x5D0B, 0x4E62,
                               {0x8F, 0x14, 0x6A, 0x2B, 0x90, 0xD3, 0x41, 0x04}};
  using Base = IDispatch;
  virtual HRESULT Raise(INT code, BSTR text) = 0;
  virtual HRESULT RaiseLater(INT code) = 0;
  virtual HRESULT Fill(VARIANT* value) = 0;
};

// Ties the DISPIDs shared with the tests to the virtual methods, so that a call by number through
// IDispatch ends in the same function as a direct call through the interface.
const mfd::com::DispatchTable kGaugeTable(
    ITestGauge::kIid, "ITestGauge",
    {
        mfd::com::Method<&ITestGauge::Raise>("Raise", kGaugeRaise),
        mfd::com::Method<&ITestGauge::RaiseLater>("RaiseLater", kGaugeRaiseLater),
        mfd::com::Method<&ITestGauge::Fill>("Fill", kGaugeFill),
    });

// Handed to every gauge and class factory made here; its lock count decides the answer of
// DllCanUnloadNow.
mfd::com::ModuleLock g_module;
std::atomic<int> g_alive{0};
// Stays -1 until a first gauge is destroyed, which keeps "none destroyed yet" apart from "no sinks
// left". Later destructions overwrite it.
std::atomic<int> g_sinks_left{-1};

// The methods of both kinds.
template <class Self, class... Extra>
class GaugeImpl
    : public mfd::com::Object<Self, mfd::com::DispatchImpl<ITestGauge, kGaugeTable>,
                              mfd::com::ConnectionPointContainerImpl, Extra...> {
 public:
  GaugeImpl() : mfd::com::Object<Self, mfd::com::DispatchImpl<ITestGauge, kGaugeTable>,
                                 mfd::com::ConnectionPointContainerImpl, Extra...>(&g_module) {
    this->AddConnectionPoint(&events_);
    ++g_alive;
  }
  ~GaugeImpl() override {
    // The worker uses this and events_, so it has to finish before either goes away. The sink
    // count is stored before g_alive drops, so a reader that sees no gauge alive also finds the
    // count of the last one.
    if (worker_.joinable()) worker_.join();
    g_sinks_left = static_cast<int>(events_.Sinks().size());
    --g_alive;
  }

  HRESULT Raise(INT code, BSTR text) override {
    // data borrows the caller's string: a plain VARIANT frees nothing, so text stays the caller's.
    // The event is raised before Raise returns.
    VARIANT data{};
    data.vt = VT_BSTR;
    data.bstrVal = text;
    Fire(code, data);
    return S_OK;
  }
  HRESULT RaiseLater(INT code) override {
    // Assigning to a std::thread that is still joinable ends the process, so a second call first
    // waits for the earlier event. The raw this in the lambda stays valid because the destructor
    // joins too.
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, code] {
      mfd::com::Variant data("worker");
      Fire(code, data);
    });
    return S_OK;
  }
  HRESULT Fill(VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    // Releases what the caller's variant held, which must therefore be initialised. The new string
    // then belongs to the caller.
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = mfd::com::AllocBstr("filled");
    return S_OK;
  }

 private:
  // Packs the arguments in the event's declared order: Raise(7, "x") gives a VT_I4 of 7, then a
  // VT_BSTR of "x". The copy of data is shallow, so its string must live until Fire returns.
  void Fire(INT code, const VARIANT& data) {
    VARIANT args[2] = {};
    args[0].vt = VT_I4;
    args[0].lVal = code;
    args[1] = data;
    events_.Fire(kGaugeChanged, {args[0], args[1]});
  }

  mfd::com::ConnectionPoint events_{this, DIID_TestGaugeEvents};
  std::thread worker_;
};

class PlainGauge final : public GaugeImpl<PlainGauge> {};

class TestGauge final : public GaugeImpl<TestGauge, IProvideClassInfo2> {
 public:
  HRESULT GetClassInfo(ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  // Answers for the default source interface alone; a host learns from it which event interface to
  // connect to. PlainGauge lacks this interface.
  HRESULT GetGUID(DWORD kind, GUID* guid) override {
    if (guid == nullptr) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *guid = DIID_TestGaugeEvents;
    return S_OK;
  }
};

// The CLSIDs are spelled out as text and must agree with the constants in test_gauge.h. NoRemove
// keeps the shared CLSID key when the library unregisters, while the ForceRemove keys go with
// their contents.
constexpr char kScript[] = R"(
HKCR
{
  NoRemove CLSID
  {
    ForceRemove {3C1F7A22-5D0B-4E62-8F14-6A2B90D34102} = s 'Test Gauge'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
    }
    ForceRemove {3C1F7A23-5D0B-4E62-8F14-6A2B90D34103} = s 'Plain Test Gauge'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
    }
  }
}
)";

std::string ModulePath() {
  // The address of a static inside this library identifies the module, so the path found is the
  // library's and not that of the program that loaded it.
  static const int anchor = 0;
  return mfd::win32::ModulePathOf(&anchor);
}

}  // namespace

extern "C" MFD_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  mfd::com::ComPtr<IClassFactory> factory;
  if (clsid == CLSID_TestGauge) {
    factory = mfd::com::ClassFactory<TestGauge>::Make(&g_module);
  } else if (clsid == CLSID_PlainGauge) {
    factory = mfd::com::ClassFactory<PlainGauge>::Make(&g_module);
  } else {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  // The caller gets a reference of its own through QueryInterface; the local one is released on
  // return. An interface the factory lacks comes back as that call's error.
  return factory->QueryInterface(iid, object);
}

extern "C" MFD_EXPORT HRESULT DllCanUnloadNow() { return g_module.GetLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" MFD_EXPORT HRESULT DllRegisterServer() {
  // The same script serves both directions, true to register and false to remove. The path is
  // escaped so that a character with meaning to the script cannot end the quoted value early.
  return mfd::com::UpdateRegistryFromScript(
      kScript, true, {{"MODULE", mfd::com::EscapeScriptText(ModulePath())}});
}

extern "C" MFD_EXPORT HRESULT DllUnregisterServer() {
  return mfd::com::UpdateRegistryFromScript(
      kScript, false, {{"MODULE", mfd::com::EscapeScriptText(ModulePath())}});
}

extern "C" MFD_EXPORT void TestGaugeStats(int* alive, int* sinks_left_at_last_release) {
  *alive = g_alive.load();
  *sinks_left_at_last_release = g_sinks_left.load();
}
