#include "boxclient/devices/device_discovery.h"

#include <exception>
#include <string>

#include "boxclient/lang_text.h"
#include "common/elements/mgmthost_idl.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/ui/cross_process.h"
#include "platform/ui/message_box.h"
#include "platform/win32/trace.h"

namespace {

constexpr UINT kLocalDiscoveryTitle = 359;
constexpr UINT kNetworkDiscoveryTitle = 360;
constexpr UINT kDiscoveryOpenText = 361;
constexpr UINT kServerMissingText = 149;
constexpr UINT kDiscoveryCaptionText = 355;

// OleInitialize for the operation's duration, undone only when it succeeded.
class ScopedOle {
 public:
  ScopedOle() : result_(OleInitialize(nullptr)) {}
  ~ScopedOle() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  ScopedOle(const ScopedOle&) = delete;
  ScopedOle& operator=(const ScopedOle&) = delete;

 private:
  HRESULT result_;
};

bool DiscoveryDialogOpen(HMODULE language) {
  for (UINT title : {kLocalDiscoveryTitle, kNetworkDiscoveryTitle}) {
    const std::string text = LoadLangText(title, language);
    if (!text.empty() && FindWindow(nullptr, text.c_str()) != nullptr) return true;
  }
  return false;
}

void ShowError(HMODULE language, UINT text, UINT type) {
  const std::string caption = LoadLangText(kDiscoveryCaptionText, language);
  MessageBox(nullptr, LoadLangText(text, language), caption.c_str(), type | MB_ICONERROR);
}

// The running server's object, asked by the interface id as the server's
// clients always have. There is no running-object table here, so this
// never yields one and creation below reaches the server.
mfd::com::ComPtr<IDispatch> AttachActiveObject() {
  mfd::com::ComPtr<IDispatch> dispatch;
  IUnknown* active = nullptr;
  if (SUCCEEDED(GetActiveObject(IID_IMvxDocMonJyr, nullptr, &active)) && active != nullptr) {
    active->QueryInterface(IID_IDispatch, dispatch.PutVoid());
    active->Release();
  }
  return dispatch;
}

// DoNetworkDiscoveryJyr (DISPID 3) with one VT_I4; false with a trace when
// the call failed.
bool DoNetworkDiscoveryJyr(IDispatch* monitor, LONG caller) {
  EXCEPINFO excep{};
  HRESULT hr = mfd::com::InvokeHelper(monitor, mvx_docmon_dispid::kDoNetworkDiscovery,
                                      DISPATCH_METHOD, {mfd::com::Variant(caller)}, nullptr,
                                      &excep);
  if (hr == DISP_E_EXCEPTION && excep.scode != S_OK) hr = excep.scode;
  mfd::com::ClearExcepInfo(&excep);
  if (FAILED(hr)) {
    mfd::Trace("CSHLIBBackEndData::RunDeviceDiscovery: the call failed (0x%08X)",
               static_cast<unsigned>(hr));
  }
  return SUCCEEDED(hr);
}

}  // namespace

void RunDeviceDiscovery(HMODULE language) {
  if (language == nullptr) {
    ReportMissingLangLibrary();
    return;
  }
  if (DiscoveryDialogOpen(language)) {
    ShowError(language, kDiscoveryOpenText, MB_TASKMODAL);
    return;
  }
  ScopedOle ole;
  try {
    mfd::com::ComPtr<IDispatch> monitor = AttachActiveObject();
    if (!monitor &&
        FAILED(CoCreateInstance(CLSID_MvxDocMonJyr, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                monitor.PutVoid()))) {
      ShowError(language, kServerMissingText, 0);
      return;
    }
    DoNetworkDiscoveryJyr(monitor.Get(), kBoxClientDiscoveryCaller);
  } catch (const std::exception& error) {
    // Nothing is shown: the device list stays as it was.
    mfd::Trace("CSHLIBBackEndData::RunDeviceDiscovery: %s", error.what());
  }
}
