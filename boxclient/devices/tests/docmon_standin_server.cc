// boxlib_docmon_standin: a local server that registers itself under the
// class of the management server's document monitor for the third family
// (MvxDocMonJyr), on the management servers' own module, and whose network
// discovery fails or does nothing, for the hand-off's failure rows.
// DoNetworkDiscoveryJyr records its caller code as the DWORD "Caller" of
// HKCU\Software\DocMonStandIn, then, when that key's text "Mode" is "fail",
// fails with E_FAIL, else returns S_OK having written nothing else (read at
// each call: one server process serves the test's calls one after another).

#include <string>
#include <string_view>

#include "common/elements/mgmthost_idl.h"
#include "mgmtshared/servermodule/exe_module.h"
#include "mgmtshared/servermodule/server_object.h"
#include "platform/com/activation.h"
#include "platform/registry/registry.h"

namespace docmon_standin {

using mfd::mgmt::CExeModule;
using mfd::mgmt::HelpedMethod;
namespace ids = mvx_docmon_dispid;

CExeModule& Module();

extern const mfd::com::DispatchTable kTable;

class StandInDocMon : public mfd::mgmt::ServerObject<StandInDocMon, IMvxDocMonJyr, kTable> {
 public:
  StandInDocMon() : Object(&Module()) {}
  HRESULT SubmitDocumentJyr(BSTR, BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT GetPrinterAddressJyr(BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscoveryJyr(INT caller) override {
    const mfd::registry::Key key =
        mfd::registry::Key::Create(HKEY_CURRENT_USER, "Software\\DocMonStandIn");
    key.SetDword("Caller", static_cast<DWORD>(caller));
    return key.GetString("Mode") == "fail" ? E_FAIL : S_OK;
  }
  HRESULT DoNetworkDiscoveryQlt(INT*) override { return E_NOTIMPL; }
};

const mfd::com::DispatchTable kTable(
    IID_IMvxDocMonJyr, "IMvxDocMonJyr",
    {HelpedMethod<&IMvxDocMonJyr::SubmitDocumentJyr>("SubmitDocumentJyr", ids::kSubmitDocument),
     HelpedMethod<&IMvxDocMonJyr::GetPrinterAddressJyr>("GetPrinterAddressJyr",
                                                        ids::kGetPrinterAddress),
     HelpedMethod<&IMvxDocMonJyr::DoNetworkDiscoveryJyr>("DoNetworkDiscoveryJyr",
                                                         ids::kDoNetworkDiscovery),
     HelpedMethod<&IMvxDocMonJyr::DoNetworkDiscoveryQlt>("DoNetworkDiscoveryQlt",
                                                         ids::kDoNetworkDiscoveryDialog)},
    "IMvxDocMonJyr Interface");

// Served by this program as a local server.
constexpr char kClassScript[] = R"(
HKCR
{
  NoRemove CLSID
  {
    ForceRemove {BD327126-4240-42A5-8092-1C1B3EF93AA8} = s 'MvxDocMonJyr Class'
    {
      LocalServer32 = s '%MODULE%'
    }
  }
}
)";

const mfd::com::ServerClass kClasses[] = {
    {&CLSID_MvxDocMonJyr, "MvxDocMonJyr Class", "mgmthost.MvxDocMonJyr",
     "mgmthost.MvxDocMonJyr.1", mfd::com::ThreadingModel::kNone,
     &mfd::com::CreateOf<StandInDocMon>, kClassScript, nullptr, true},
};

CExeModule& Module() {
  static CExeModule module({.server = {.classes = kClasses},
                            .switch_scripts = {},
                            .trace_name = "DocMonStandIn"});
  return module;
}

}  // namespace docmon_standin

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) command_line += std::string(i > 1 ? " " : "") + argv[i];
  if (FAILED(CoInitialize(nullptr))) return 1;
  mfd::mgmt::CExeModule& module = docmon_standin::Module();
  module.Init();
  module.RegisterServer();
  if (module.HandleCommandLine(command_line)) module.Run();
  CoUninitialize();
  return 0;
}
