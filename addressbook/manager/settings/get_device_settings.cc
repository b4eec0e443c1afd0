// GetDeviceSettings: the management server's local discovery dialog edits
// the viewer's device list (caller code 17).

#include <vector>

#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "common/elements/mgmthost_idl.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/ui/cross_process.h"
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
