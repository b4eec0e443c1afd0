// discsvc.so: the discovery service's in-process server exports and the
// registration of its five element classes.

#include <string>

#include "common/elements/elements.h"
#include "discovery/elements.h"
#include "discovery/module.h"
#include "discovery/settings.h"
#include "platform/com/guid.h"
#include "platform/com/registrar.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"

namespace {

using mfd::com::ComPtr;
using mfd::discovery::DiscoveryModule;

struct ClassEntry {
  const CLSID* clsid;
  const char* name;  // MVX_Disc, ...
  ComPtr<IClassFactory> (*factory)(mfd::com::ModuleLock*);
};

const ClassEntry kClasses[] = {
    {&CLSID_MVX_Disc, "MVX_Disc", &mfd::com::ClassFactory<mfd::discovery::MVX_Disc>::Make},
    {&CLSID_MVX_DiscSc, "MVX_DiscSc", &mfd::com::ClassFactory<mfd::discovery::MVX_DiscSc>::Make},
    {&CLSID_MVX_DiscCm, "MVX_DiscCm", &mfd::com::ClassFactory<mfd::discovery::MVX_DiscCm>::Make},
    {&CLSID_MVX_DiscCl, "MVX_DiscCl", &mfd::com::ClassFactory<mfd::discovery::MVX_DiscCl>::Make},
    {&CLSID_MVX_DiscIt, "MVX_DiscIt", &mfd::com::ClassFactory<mfd::discovery::MVX_DiscIt>::Make},
};

// The registrar script of one class.
std::string ScriptOf(const ClassEntry& entry) {
  const std::string name = entry.name;
  const std::string clsid = mfd::com::GuidToString(*entry.clsid);
  const std::string description = name + " Class";
  const std::string progid = "discsvc." + name;
  return "HKCR\n{\n"
         "  " + progid + ".1 = s '" + description + "'\n  {\n    CLSID = s '" + clsid + "'\n  }\n"
         "  " + progid + " = s '" + description + "'\n  {\n    CLSID = s '" + clsid + "'\n"
         "    CurVer = s '" + progid + ".1'\n  }\n"
         "  NoRemove CLSID\n  {\n"
         "    ForceRemove " + clsid + " = s '" + description + "'\n    {\n"
         "      ProgID = s '" + progid + ".1'\n"
         "      VersionIndependentProgID = s '" + progid + "'\n"
         "      InprocServer32 = s '%MODULE%'\n      {\n"
         "        val ThreadingModel = s 'Apartment'\n      }\n"
         "      'TypeLib' = s '{1F07C276-DDD4-4801-B46C-A144502E130E}'\n"
         "    }\n  }\n}\n";
}

const mfd::com::TypeLibraryInfo& Library() {
  using Kind = mfd::com::TypeLibraryInfo::Kind;
  // The element interfaces are custom: they never cross processes.
  static const mfd::com::TypeLibraryInfo library{
      LIBID_discsvcLib, 1, 0, 0x409, "discsvc 1.0 Type Library",
      {{&IMVX_ELEMENT::kIid, "IMVX_ELEMENT", Kind::kCustom},
       {&IMVXCallback::kIid, "IMVXCallback", Kind::kCustom},
       {&IMVX_SCALAR::kIid, "IMVX_SCALAR", Kind::kCustom},
       {&IMVX_COMPOSITE::kIid, "IMVX_COMPOSITE", Kind::kCustom},
       {&IMVX_EP_ITERATOR::kIid, "IMVX_EP_ITERATOR", Kind::kCustom},
       {&IMVX_COLLECTION::kIid, "IMVX_COLLECTION", Kind::kCustom},
       {&IMVX_EPDISC_ITERATOR::kIid, "IMVX_EPDISC_ITERATOR", Kind::kCustom}}};
  return library;
}

std::string ModulePath() {
  return mfd::win32::ModulePathOf(reinterpret_cast<const void*>(&Library));
}

HRESULT RunScripts(bool do_register) {
  const mfd::com::Replacements replacements = {
      {"MODULE", mfd::com::EscapeScriptText(ModulePath())}};
  HRESULT first_failure = S_OK;
  for (const ClassEntry& entry : kClasses) {
    HRESULT hr = mfd::com::UpdateRegistryFromScript(ScriptOf(entry), do_register, replacements);
    if (FAILED(hr) && SUCCEEDED(first_failure)) first_failure = hr;
  }
  return first_failure;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,
                                                                            REFIID iid,
                                                                            void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  try {
    for (const ClassEntry& entry : kClasses) {
      if (clsid != *entry.clsid) continue;
      ComPtr<IClassFactory> factory = entry.factory(DiscoveryModule::Get().lock());
      return factory->QueryInterface(iid, object);
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  if (!DiscoveryModule::Made()) return S_OK;
  DiscoveryModule& module = DiscoveryModule::Get();
  return module.lock()->GetLockCount() == 0 && !module.busy() ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  try {
    HRESULT hr = RunScripts(true);
    if (FAILED(hr)) return hr;
    return mfd::com::RegisterTypeLibrary(Library(), ModulePath());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  try {
    if (mfd::discovery::DiscoveryKeyExists()) {
      RegDeleteTree(HKEY_CURRENT_USER, mfd::discovery::kDiscoveryKey);
    }
    HRESULT hr = RunScripts(false);
    HRESULT library = mfd::com::UnregisterTypeLibrary(Library());
    return FAILED(hr) ? hr : library;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
