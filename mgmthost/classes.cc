// The classes' dispatch tables (their type information: names, DISPIDs in
// slot order, the type library's help strings).

#include "mgmthost/classes.h"

#include "mgmthost/server.h"

namespace mfd::mgmthost {
namespace {

using mfd::com::DispatchMember;
using mfd::com::Method;
namespace docmon = mvx_docmon_dispid;
namespace config = mvx_config_dispid;

template <auto Fn>
DispatchMember Helped(const char* name, DISPID id) {
  return Method<Fn>(name, id).Help((std::string("method ") + name).c_str());
}

}  // namespace

const mfd::com::DispatchTable kDocMonZelmarchTable(
    IID_IMvxDocMonZELMARCH, "IMvxDocMonZELMARCH",
    {Helped<&IMvxDocMonZELMARCH::SubmitDocument>("SubmitDocument", docmon::kSubmitDocument),
     Helped<&IMvxDocMonZELMARCH::GetPrinterAddress>("GetPrinterAddress",
                                                    docmon::kGetPrinterAddress),
     Helped<&IMvxDocMonZELMARCH::DoNetworkDiscovery>("DoNetworkDiscovery",
                                                     docmon::kDoNetworkDiscovery),
     Helped<&IMvxDocMonZELMARCH::DoNetworkDiscoveryZELMARCH>("DoNetworkDiscoveryZELMARCH",
                                                             docmon::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonZELMARCH Interface");

const mfd::com::DispatchTable kDocMonQueltTable(
    IID_IMvxDocMonQuelt, "IMvxDocMonQuelt",
    {Helped<&IMvxDocMonQuelt::SubmitDocumentQuelt>("SubmitDocumentQuelt",
                                                   docmon::kSubmitDocument),
     Helped<&IMvxDocMonQuelt::GetPrinterAddressQuelt>("GetPrinterAddressQuelt",
                                                      docmon::kGetPrinterAddress),
     Helped<&IMvxDocMonQuelt::DoNetworkDiscoveryQuelt>("DoNetworkDiscoveryQuelt",
                                                       docmon::kDoNetworkDiscovery),
     Helped<&IMvxDocMonQuelt::DoNetworkDiscoveryQlt>("DoNetworkDiscoveryQlt",
                                                     docmon::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonQuelt Interface");

const mfd::com::DispatchTable kDocMonJyrTable(
    IID_IMvxDocMonJyr, "IMvxDocMonJyr",
    {Helped<&IMvxDocMonJyr::SubmitDocumentJyr>("SubmitDocumentJyr", docmon::kSubmitDocument),
     Helped<&IMvxDocMonJyr::GetPrinterAddressJyr>("GetPrinterAddressJyr",
                                                  docmon::kGetPrinterAddress),
     Helped<&IMvxDocMonJyr::DoNetworkDiscoveryJyr>("DoNetworkDiscoveryJyr",
                                                   docmon::kDoNetworkDiscovery),
     Helped<&IMvxDocMonJyr::DoNetworkDiscoveryQlt>("DoNetworkDiscoveryQlt",
                                                   docmon::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonJyr Interface");

using Config = IMvxPrinterConfigZELMARCH;
const mfd::com::DispatchTable kPrinterConfigTable(
    IID_IMvxPrinterConfigZELMARCH, "IMvxPrinterConfigZELMARCH",
    {Helped<&Config::InitPrinter>("InitPrinter", config::kInitPrinter),
     Method<&Config::ExitPrinter>("ExitPrinter", config::kExitPrinter),
     Helped<&Config::GetModel>("GetModel", config::kGetModel),
     Helped<&Config::GetModelS>("GetModelS", config::kGetModelS),
     Helped<&Config::GetPedestal>("GetPedestal", config::kGetPedestal),
     Helped<&Config::GetPedestalS>("GetPedestalS", config::kGetPedestalS),
     Helped<&Config::GetFinisherType>("GetFinisherType", config::kGetFinisherType),
     Helped<&Config::GetFinisherTypeS>("GetFinisherTypeS", config::kGetFinisherTypeS),
     Helped<&Config::GetPunchUnit>("GetPunchUnit", config::kGetPunchUnit),
     Helped<&Config::GetPunchUnitS>("GetPunchUnitS", config::kGetPunchUnitS),
     Helped<&Config::GetMediaType>("GetMediaType", config::kGetMediaType),
     Helped<&Config::GetMediaTypeS>("GetMediaTypeS", config::kGetMediaTypeS),
     Helped<&Config::GetPaperSize>("GetPaperSize", config::kGetPaperSize),
     Helped<&Config::GetPaperSizeS>("GetPaperSizeS", config::kGetPaperSizeS),
     Helped<&Config::GetUserNameS>("GetUserNameS", config::kGetUserNameS).WithResult(),
     Helped<&Config::GetComputerNameS>("GetComputerNameS", config::kGetComputerNameS)
         .WithResult(),
     Helped<&Config::IsExternalLCF>("IsExternalLCF", config::kIsExternalLCF),
     Helped<&Config::IsInserterPresent>("IsInserterPresent", config::kIsInserterPresent),
     Helped<&Config::GetMemorySize>("GetMemorySize", config::kGetMemorySize),
     Helped<&Config::IsSNMPSuccess>("IsSNMPSuccess", config::kIsSNMPSuccess),
     Helped<&Config::GetADUState>("GetADUState", config::kGetADUState),
     Helped<&Config::GetInputMediaKind>("GetInputMediaKind", config::kGetInputMediaKind)},
    "IMvxPrinterConfigZELMARCH Interface");

CMvxDocMonZELMARCH::CMvxDocMonZELMARCH() : Object(&MgmthostModule()) {}
CMvxDocMonQuelt::CMvxDocMonQuelt() : Object(&MgmthostModule()) {}
CMvxDocMonJyr::CMvxDocMonJyr() : Object(&MgmthostModule()) {}

}  // namespace mfd::mgmthost
