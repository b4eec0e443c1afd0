// The mgtctl module: its class, registration script and type library on
// the in-process server kit.

#include "common/elements/mgtctl_idl.h"
#include "managementinterface/control.h"
#include "managementinterface/target_elements.h"
#include "platform/com/server_module.h"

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

// Imgt is dual, so clients can call it through its vtable or IDispatch; _ImgtEvents is a pure
// dispinterface, which is why events go out through Invoke.
const mfd::com::TypeLibraryInfo kTypeLibrary{
    LIBID_MILib, 1, 0, 1033, "mi 1.0 Type Library",
    {{&IID_Imgt, "Imgt", mfd::com::TypeLibraryInfo::Kind::kDual},
     {&DIID__ImgtEvents, "_ImgtEvents", mfd::com::TypeLibraryInfo::Kind::kDispInterface}}};

// The ProgIDs, the class name and the apartment model repeat text in kRegistryScript; a change to
// one has to be made in both.
const mfd::com::ServerClass kClasses[] = {
    {&CLSID_mgt, "mgt Class", "mgtctl.ManagementInterface", "mgtctl.ManagementInterface.1",
     mfd::com::ThreadingModel::kApartment, &mfd::com::CreateOf<Cmgt>, kRegistryScript},
};

// Takes kTypeLibrary by address, so that table needs static lifetime. Being defined above in the
// same file, it is initialised before g_server and destroyed after it.
mfd::com::ServerModuleOwner g_server({.classes = kClasses, .type_library = &kTypeLibrary});

}  // namespace

// Elements and relays pass this module's address to their Object base. Static initialisers in
// other files must not call it, since the language does not fix their order against g_server.
mfd::com::ServerModule& MgtModule() { return g_server.get(); }

MFD_COM_INPROC_SERVER(MgtModule())
