// The classes' dispatch tables (their type information: names, DISPIDs in
// slot order, the type library's help strings).

#include "mgmthost3/classes.h"

#include "mgmtshared/printerconfig/config_dispatch.h"

namespace mfd::mgmthost3 {
namespace {

using mfd::mgmt::HelpedMethod;
namespace docmon = mvx_docmon3_dispid;

}  // namespace

const mfd::com::DispatchTable kPrinterConfigTable(
    IID_IMvxPrinterConfig, "IMvxPrinterConfig",
    mfd::mgmt::PrinterConfigMembers<IMvxPrinterConfig>(), "IMvxPrinterConfig Interface");

const mfd::com::DispatchTable kDocMonTable(
    IID_IMvxDocMon, "IMvxDocMon",
    {HelpedMethod<&IMvxDocMon::SubmitDocument>("SubmitDocument", docmon::kSubmitDocument),
     HelpedMethod<&IMvxDocMon::GetPrinterAddress>("GetPrinterAddress", docmon::kGetPrinterAddress),
     mfd::com::Method<&IMvxDocMon::DoNetworkDiscovery>("DoNetworkDiscovery",
                                                       docmon::kDoNetworkDiscovery)},
    "IMvxDocMon Interface");

}  // namespace mfd::mgmthost3
