// The members both servers' printer-configuration interfaces share, in slot
// order (DISPIDs 1 to 18); a server's table adds its own after them.
#pragma once

#include <vector>

#include "common/elements/mgmthost_idl.h"
#include "mgmtshared/servermodule/server_object.h"

namespace mfd::mgmt {

// Builds the member table through which a Config class offers its shared printer-configuration
// methods by name and DISPID. The method pointers are template arguments, so a Config lacking one
// of these members fails to compile once the template is instantiated. The vector is returned by
// value, which leaves each caller free to append to its own copy.
template <typename Config>
std::vector<com::DispatchMember> PrinterConfigMembers() {
  namespace id = mvx_config_dispid;
  // Row order becomes the order of the vector, so a row put in the middle shifts all those after
  // it. Only the two name getters go through WithResult(), and ExitPrinter alone uses com::Method
  // directly.
  return {HelpedMethod<&Config::InitPrinter>("InitPrinter", id::kInitPrinter),
          com::Method<&Config::ExitPrinter>("ExitPrinter", id::kExitPrinter),
          HelpedMethod<&Config::GetModel>("GetModel", id::kGetModel),
          HelpedMethod<&Config::GetModelS>("GetModelS", id::kGetModelS),
          HelpedMethod<&Config::GetPedestal>("GetPedestal", id::kGetPedestal),
          HelpedMethod<&Config::GetPedestalS>("GetPedestalS", id::kGetPedestalS),
          HelpedMethod<&Config::GetFinisherType>("GetFinisherType", id::kGetFinisherType),
          HelpedMethod<&Config::GetFinisherTypeS>("GetFinisherTypeS", id::kGetFinisherTypeS),
          HelpedMethod<&Config::GetPunchUnit>("GetPunchUnit", id::kGetPunchUnit),
          HelpedMethod<&Config::GetPunchUnitS>("GetPunchUnitS", id::kGetPunchUnitS),
          HelpedMethod<&Config::GetMediaType>("GetMediaType", id::kGetMediaType),
          HelpedMethod<&Config::GetMediaTypeS>("GetMediaTypeS", id::kGetMediaTypeS),
          HelpedMethod<&Config::GetPaperSize>("GetPaperSize", id::kGetPaperSize),
          HelpedMethod<&Config::GetPaperSizeS>("GetPaperSizeS", id::kGetPaperSizeS),
          HelpedMethod<&Config::GetUserNameS>("GetUserNameS", id::kGetUserNameS).WithResult(),
          HelpedMethod<&Config::GetComputerNameS>("GetComputerNameS", id::kGetComputerNameS)
              .WithResult(),
          HelpedMethod<&Config::IsExternalLCF>("IsExternalLCF", id::kIsExternalLCF),
          HelpedMethod<&Config::IsInserterPresent>("IsInserterPresent", id::kIsInserterPresent)};
}

}  // namespace mfd::mgmt
