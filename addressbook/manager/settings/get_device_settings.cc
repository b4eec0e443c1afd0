// GetDeviceSettings: the management server's local discovery dialog edits
// the viewer's device list (caller code 17).

#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "common/elements/elements.h"
#include "common/elements/mgmthost_idl.h"
#include "common/elements/mgtctl_idl.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/win32/trace.h"

namespace mfd::bookmgr {
namespace {

constexpr int kViewerCallerCode = 17;

// True when the server's discovery dialog is open in any of the user's
// processes.
bool DiscoveryDialogOpen(const Language& language) {
  for (UINT title : {kTitleNetworkDiscovery, kTitleLocalDiscovery}) {
    const std::string text = language.Text(title);
    if (!text.empty() && FindWindow(nullptr, text.c_str()) != nullptr) return true;
  }
  return false;
}

// The servers the management server's discovery dialog loads into its
// process, each named by its library and one class it registers.
struct HostedServer {
  const char* library;
  const CLSID* clsid;
};
constexpr HostedServer kHostedServers[] = {
    {"mgtctl", &CLSID_mgt}, {"discsvc", &CLSID_MVX_Disc}, {"snmpelem", &CLSID_MVX_Provider}};

// The first hosted server without its registration: the dialog would fail
// to start in the other process, where nobody sees why.
const HostedServer* UnregisteredServer() {
  for (const HostedServer& server : kHostedServers) {
    const std::string key = "CLSID\\" + mfd::com::GuidToString(*server.clsid) + "\\InprocServer32";
    if (!mfd::registry::Key::Open(HKEY_CLASSES_ROOT, key)) {
      mfd::Trace("GetDeviceSettings: %s (class %s) is not registered", server.library,
                 mfd::com::GuidToString(*server.clsid).c_str());
      return &server;
    }
  }
  return nullptr;
}

void ShowUnregistered(const Language& language, const HostedServer& server) {
  std::string text = language.Text(kMsgServerNotRegistered);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, server.library);
  MessageBox(nullptr, text, language.caption().c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// OLE for the calling thread, undone when this ends.
class OleScope {
 public:
  OleScope() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleScope() {
    if (initialised_) OleUninitialize();
  }
  OleScope(const OleScope&) = delete;
  OleScope& operator=(const OleScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace

void GetDeviceSettings() {
  const Language language;
  if (!language) return;
  if (DiscoveryDialogOpen(language)) {
    language.ShowWarning(kMsgDiscoveryOpen);
    return;
  }
  const OleScope ole;
  // No running-object table exists here, so the server's class is created
  // directly.
  mfd::com::ComPtr<IDispatch> monitor;
  if (FAILED(CoCreateInstance(CLSID_MvxDocMonJyr, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              monitor.PutVoid())) ||
      !monitor) {
    language.ShowError(kMsgServerUnavailable);
    return;
  }
  if (const HostedServer* missing = UnregisteredServer()) {
    ShowUnregistered(language, *missing);
    return;
  }
  VARIANT code;
  VariantInit(&code);
  code.vt = VT_I4;
  code.lVal = kViewerCallerCode;
  EXCEPINFO excep{};
  const HRESULT hr = mfd::com::InvokeHelper(monitor.Get(), mvx_docmon_dispid::kDoNetworkDiscovery,
                                            DISPATCH_METHOD, {code}, nullptr, &excep);
  if (FAILED(hr)) {
    mfd::Trace("GetDeviceSettings: DoNetworkDiscoveryJyr failed (0x%08X)",
                      static_cast<unsigned>(hr));
  }
  mfd::com::ClearExcepInfo(&excep);
}

}  // namespace mfd::bookmgr
