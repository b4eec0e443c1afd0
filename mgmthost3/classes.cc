// The classes' dispatch tables (their type information: names, DISPIDs in
// slot order, the type library's help strings).

#include "mgmthost3/classes.h"

#include <string>

#include "common/elements/mgmthost_idl.h"

namespace mfd::mgmthost3 {
namespace {

using mfd::com::DispatchMember;
using mfd::com::Method;
namespace config = mvx_config_dispid;
namespace docmon = mvx_docmon3_dispid;

template <auto Fn>
DispatchMember Helped(const char* name, DISPID id) {
  return Method<Fn>(name, id).Help((std::string("method ") + name).c_str());
}

using Config = IMvxPrinterConfig;

}  // namespace

const mfd::com::DispatchTable kPrinterConfigTable(
    IID_IMvxPrinterConfig, "IMvxPrinterConfig",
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
     Helped<&Config::IsInserterPresent>("IsInserterPresent", config::kIsInserterPresent)},
    "IMvxPrinterConfig Interface");

const mfd::com::DispatchTable kDocMonTable(
    IID_IMvxDocMon, "IMvxDocMon",
    {Helped<&IMvxDocMon::SubmitDocument>("SubmitDocument", docmon::kSubmitDocument),
     Helped<&IMvxDocMon::GetPrinterAddress>("GetPrinterAddress", docmon::kGetPrinterAddress),
     Method<&IMvxDocMon::DoNetworkDiscovery>("DoNetworkDiscovery",
                                             docmon::kDoNetworkDiscovery)},
    "IMvxDocMon Interface");

}  // namespace mfd::mgmthost3
