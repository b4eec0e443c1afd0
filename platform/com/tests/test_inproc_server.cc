// In-process test server: the four standard exports over Widget.

#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/com/registrar.h"
#include "platform/com/tests/test_widget.h"
#include "platform/win32/module.h"

namespace {

mfd::com::ModuleLock g_module;

constexpr char kScript[] = R"(
HKCR
{
  ComTest.InprocWidget.1 = s 'Inproc Widget'
  {
    CLSID = s '{7A0E5D13-2C4B-4F8E-9A51-306B1D44C203}'
  }
  ComTest.InprocWidget = s 'Inproc Widget'
  {
    CLSID = s '{7a0e5d13-2c4b-4f8e-9a51-306b1d44c203}'
    CurVer = s 'ComTest.InprocWidget.1'
  }
  NoRemove CLSID
  {
    ForceRemove {7A0E5D13-2C4B-4F8E-9A51-306B1D44C203} = s 'Inproc Widget'
    {
      ProgID = s 'ComTest.InprocWidget.1'
      VersionIndependentProgID = s 'ComTest.InprocWidget'
      ForceRemove 'Programmable'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'TypeLib' = s '{7A0E5D15-2C4B-4F8E-9A51-306B1D44C205}'
    }
  }
}
)";

const mfd::com::TypeLibraryInfo& Library() {
  static const mfd::com::TypeLibraryInfo library{
      LIBID_TestWidget, 1, 0, 0x409, "ComTest 1.0 Type Library",
      {{&ITestWidget::kIid, "ITestWidget", mfd::com::TypeLibraryInfo::Kind::kDual},
       {&DIID_TestWidgetEvents, "_TestWidgetEvents",
        mfd::com::TypeLibraryInfo::Kind::kDispInterface}}};
  return library;
}

std::string ModulePath() { return mfd::win32::ModulePathOf(reinterpret_cast<void*>(&Library)); }

}  // namespace

mfd::com::ModuleLock& WidgetModule() { return g_module; }

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_InprocWidget) return CLASS_E_CLASSNOTAVAILABLE;
  mfd::com::ComPtr<IClassFactory> factory = mfd::com::ClassFactory<Widget>::Make(&g_module);
  return factory->QueryInterface(iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return g_module.GetLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT DllRegisterServer() {
  const std::string path = ModulePath();
  HRESULT hr = mfd::com::UpdateRegistryFromScript(
      kScript, true, {{"MODULE", mfd::com::EscapeScriptText(path)}});
  if (FAILED(hr)) return hr;
  return mfd::com::RegisterTypeLibrary(Library(), path);
}

extern "C" HRESULT DllUnregisterServer() {
  HRESULT hr = mfd::com::UpdateRegistryFromScript(
      kScript, false, {{"MODULE", mfd::com::EscapeScriptText(ModulePath())}});
  mfd::com::UnregisterTypeLibrary(Library());
  return hr;
}
