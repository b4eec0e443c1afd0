// The classes' dispatch tables (their type information: names, DISPIDs in
// slot order, the type library's help strings).

#include "mgmthost/classes.h"

#include "mgmthost/server.h"
#include "mgmtshared/printerconfig/config_dispatch.h"

namespace mfd::mgmthost {
namespace {

using mfd::mgmt::HelpedMethod;
namespace docmon_ids = mvx_docmon_dispid;
namespace config = mvx_config_dispid;
using Config = IMvxPrinterConfigZELMARCH;

// The shared members, then this server's own.
std::vector<mfd::com::DispatchMember> PrinterConfigMembers() {
  // The shared list is built for this server's own interface type, so the member pointers in it
  // belong to IMvxPrinterConfigZELMARCH.
  std::vector<mfd::com::DispatchMember> members = mfd::mgmt::PrinterConfigMembers<Config>();
  // Appended at the end, never in between: the table lists its members in slot order, and the
  // shared members come first. A member added to the interface needs its row at the matching place
  // here.
  members.insert(
      members.end(),
      {HelpedMethod<&Config::GetMemorySize>("GetMemorySize", config::kGetMemorySize),
       HelpedMethod<&Config::IsSNMPSuccess>("IsSNMPSuccess", config::kIsSNMPSuccess),
       HelpedMethod<&Config::GetADUState>("GetADUState", config::kGetADUState),
       HelpedMethod<&Config::GetInputMediaKind>("GetInputMediaKind", config::kGetInputMediaKind)});
  return members;
}

}  // namespace

// The three document monitor tables use the same four DISPID constants in the same order; just the
// interface and the member names differ. A late-bound caller finds a member by its name string and
// then calls by DISPID, so both are part of the contract with existing scripts and must stay as
// they are.
const mfd::com::DispatchTable kDocMonZelmarchTable(
    IID_IMvxDocMonZELMARCH, "IMvxDocMonZELMARCH",
    {HelpedMethod<&IMvxDocMonZELMARCH::SubmitDocument>("SubmitDocument", docmon_ids::kSubmitDocument),
     HelpedMethod<&IMvxDocMonZELMARCH::GetPrinterAddress>("GetPrinterAddress",
                                                          docmon_ids::kGetPrinterAddress),
     HelpedMethod<&IMvxDocMonZELMARCH::DoNetworkDiscovery>("DoNetworkDiscovery",
                                                           docmon_ids::kDoNetworkDiscovery),
     HelpedMethod<&IMvxDocMonZELMARCH::DoNetworkDiscoveryZELMARCH>(
         "DoNetworkDiscoveryZELMARCH", docmon_ids::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonZELMARCH Interface");

// Each row pairs a member pointer with a name typed by hand, and the compiler does not compare the
// two. When a method is renamed, change the string with it only if callers by name are meant to
// change too.
const mfd::com::DispatchTable kDocMonQueltTable(
    IID_IMvxDocMonQuelt, "IMvxDocMonQuelt",
    {HelpedMethod<&IMvxDocMonQuelt::SubmitDocumentQuelt>("SubmitDocumentQuelt",
                                                         docmon_ids::kSubmitDocument),
     HelpedMethod<&IMvxDocMonQuelt::GetPrinterAddressQuelt>("GetPrinterAddressQuelt",
                                                            docmon_ids::kGetPrinterAddress),
     HelpedMethod<&IMvxDocMonQuelt::DoNetworkDiscoveryQuelt>("DoNetworkDiscoveryQuelt",
                                                             docmon_ids::kDoNetworkDiscovery),
     HelpedMethod<&IMvxDocMonQuelt::DoNetworkDiscoveryQlt>("DoNetworkDiscoveryQlt",
                                                           docmon_ids::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonQuelt Interface");

// The fourth member ends in Qlt here as in the Quelt table, because IMvxDocMonJyr declares it
// under that name. The two are still separate methods: each class forwards to its own DocMonitor,
// number 3 here and number 2 there.
const mfd::com::DispatchTable kDocMonJyrTable(
    IID_IMvxDocMonJyr, "IMvxDocMonJyr",
    {HelpedMethod<&IMvxDocMonJyr::SubmitDocumentJyr>("SubmitDocumentJyr", docmon_ids::kSubmitDocument),
     HelpedMethod<&IMvxDocMonJyr::GetPrinterAddressJyr>("GetPrinterAddressJyr",
                                                        docmon_ids::kGetPrinterAddress),
     HelpedMethod<&IMvxDocMonJyr::DoNetworkDiscoveryJyr>("DoNetworkDiscoveryJyr",
                                                         docmon_ids::kDoNetworkDiscovery),
     HelpedMethod<&IMvxDocMonJyr::DoNetworkDiscoveryQlt>("DoNetworkDiscoveryQlt",
                                                         docmon_ids::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonJyr Interface");

// The member list comes from a function call, so it is put together while the program's static
// objects are initialized. PrinterConfigMembers must therefore not rely on namespace-scope objects
// of other source files that need run-time initialization, as their order is not fixed.
const mfd::com::DispatchTable kPrinterConfigTable(IID_IMvxPrinterConfigZELMARCH,
                                                  "IMvxPrinterConfigZELMARCH",
                                                  PrinterConfigMembers(),
                                                  "IMvxPrinterConfigZELMARCH Interface");

// Each constructor passes the module to the base class, which is initialized before monitor_. The
// monitor's family number comes from the member initializer in the class, so a new constructor
// would get it as well.
CMvxDocMonZELMARCH::CMvxDocMonZELMARCH() : Object(&MgmthostModule()) {}
CMvxDocMonQuelt::CMvxDocMonQuelt() : Object(&MgmthostModule()) {}
CMvxDocMonJyr::CMvxDocMonJyr() : Object(&MgmthostModule()) {}

}  // namespace mfd::mgmthost
