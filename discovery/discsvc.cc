// discsvc.so: the discovery service's class table, type library and
// exports (the in-process server kit).

#include "common/elements/elements.h"
#include "discovery/elements.h"
#include "discovery/module.h"
#include "discovery/settings.h"
#include "platform/com/server_module.h"
#include "platform/registry/registry.h"

namespace mfd::discovery {
namespace {

using mfd::com::CreateOf;
using mfd::com::ThreadingModel;

// A class object request sets the service up (settings, SNMP), as before
// any of its objects exists.
HRESULT ModuleReady() {
  DiscoveryModule::Get();
  return S_OK;
}

const mfd::com::ServerClass kClasses[] = {
    {&CLSID_MVX_Disc, "MVX_Disc Class", "discsvc.MVX_Disc", "discsvc.MVX_Disc.1",
     ThreadingModel::kApartment, &CreateOf<MVX_Disc>, nullptr, &ModuleReady},
    {&CLSID_MVX_DiscSc, "MVX_DiscSc Class", "discsvc.MVX_DiscSc", "discsvc.MVX_DiscSc.1",
     ThreadingModel::kApartment, &CreateOf<MVX_DiscSc>, nullptr, &ModuleReady},
    {&CLSID_MVX_DiscCm, "MVX_DiscCm Class", "discsvc.MVX_DiscCm", "discsvc.MVX_DiscCm.1",
     ThreadingModel::kApartment, &CreateOf<MVX_DiscCm>, nullptr, &ModuleReady},
    {&CLSID_MVX_DiscCl, "MVX_DiscCl Class", "discsvc.MVX_DiscCl", "discsvc.MVX_DiscCl.1",
     ThreadingModel::kApartment, &CreateOf<MVX_DiscCl>, nullptr, &ModuleReady},
    {&CLSID_MVX_DiscIt, "MVX_DiscIt Class", "discsvc.MVX_DiscIt", "discsvc.MVX_DiscIt.1",
     ThreadingModel::kApartment, &CreateOf<MVX_DiscIt>, nullptr, &ModuleReady},
};

using Kind = mfd::com::TypeLibraryInfo::Kind;
// The element interfaces are custom: they never cross processes.
const mfd::com::TypeLibraryInfo kLibrary{
    LIBID_discsvcLib, 1, 0, 0x409, "discsvc 1.0 Type Library",
    {{&IMVX_ELEMENT::kIid, "IMVX_ELEMENT", Kind::kCustom},
     {&IMVXCallback::kIid, "IMVXCallback", Kind::kCustom},
     {&IMVX_SCALAR::kIid, "IMVX_SCALAR", Kind::kCustom},
     {&IMVX_COMPOSITE::kIid, "IMVX_COMPOSITE", Kind::kCustom},
     {&IMVX_EP_ITERATOR::kIid, "IMVX_EP_ITERATOR", Kind::kCustom},
     {&IMVX_COLLECTION::kIid, "IMVX_COLLECTION", Kind::kCustom},
     {&IMVX_EPDISC_ITERATOR::kIid, "IMVX_EPDISC_ITERATOR", Kind::kCustom}}};

// Unregistering the service forgets its settings too.
void ForgetSettings() {
  if (DiscoveryKeyExists()) RegDeleteTree(HKEY_CURRENT_USER, kDiscoveryKey);
}

mfd::com::ServerModuleOwner g_server({.classes = kClasses,
                                      .type_library = &kLibrary,
                                      .on_unregister = &ForgetSettings});

}  // namespace

mfd::com::ServerModule& DiscsvcServer() { return g_server.get(); }

}  // namespace mfd::discovery

MFD_COM_INPROC_SERVER(mfd::discovery::DiscsvcServer())
