// The mgtctl module: its four exports and its registration.

#include <string>

#include "managementinterface/control.h"
#include "common/elements/mgtctl_idl.h"
#include "managementinterface/target_elements.h"
#include "platform/com/activation.h"
#include "platform/com/registrar.h"
#include "platform/win32/module.h"

namespace {

// Registration of the class (HKEY_CLASSES_ROOT). The version-independent
// ProgID and CurVer name the ProgID keys this script creates.
constexpr char kRegistryScript[] = R"(
HKCR
{
  mgtctl.ManagementInterface.1 = s 'ManagementInterface Class'
  {
    CLSID = s '{08495DB3-2375-436b-9800-D25B7D046587}'
  }
  mgtctl.ManagementInterface = s 'ManagementInterface Class'
  {
    CLSID = s '{08495DB3-2375-436b-9800-D25B7D046587}'
    CurVer = s 'mgtctl.ManagementInterface.1'
  }
  NoRemove CLSID
  {
    ForceRemove {08495DB3-2375-436b-9800-D25B7D046587} = s 'mgt Class'
    {
      ProgID = s 'mgtctl.ManagementInterface.1'
      VersionIndependentProgID = s 'mgtctl.ManagementInterface'
      ForceRemove 'Programmable'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      ForceRemove 'Control'
      ForceRemove 'Insertable'
      ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 101'
      'MiscStatus' = s '0'
      {
        '1' = s '132497'
      }
      'TypeLib' = s '{36290734-FA5D-4c73-9DB0-3FD8DADEC06F}'
      'Version' = s '1.0'
    }
  }
}
)";

const mfd::com::TypeLibraryInfo& TypeLibrary() {
  static const mfd::com::TypeLibraryInfo library{
      LIBID_MILib, 1, 0, 1033, "mi 1.0 Type Library",
      {{&IID_Imgt, "Imgt", mfd::com::TypeLibraryInfo::Kind::kDual},
       {&DIID__ImgtEvents, "_ImgtEvents", mfd::com::TypeLibraryInfo::Kind::kDispInterface}}};
  return library;
}

std::string ModulePath() {
  return mfd::win32::ModulePathOf(reinterpret_cast<void*>(&TypeLibrary));
}

mfd::com::Replacements ScriptReplacements() {
  return {{"MODULE", mfd::com::EscapeScriptText(ModulePath())}};
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_mgt) return CLASS_E_CLASSNOTAVAILABLE;
  try {
    mfd::com::ComPtr<IClassFactory> factory = mfd::com::ClassFactory<Cmgt>::Make(&MgtModule());
    return factory->QueryInterface(iid, object);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

extern "C" HRESULT DllCanUnloadNow() {
  return MgtModule().GetLockCount() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT DllRegisterServer() {
  try {
    const HRESULT hr = mfd::com::UpdateRegistryFromScript(kRegistryScript, true,
                                                          ScriptReplacements());
    if (FAILED(hr)) return hr;
    return mfd::com::RegisterTypeLibrary(TypeLibrary(), ModulePath());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

extern "C" HRESULT DllUnregisterServer() {
  try {
    const HRESULT hr = mfd::com::UpdateRegistryFromScript(kRegistryScript, false,
                                                          ScriptReplacements());
    mfd::com::UnregisterTypeLibrary(TypeLibrary());
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
