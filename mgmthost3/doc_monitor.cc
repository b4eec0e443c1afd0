#include "mgmthost3/doc_monitor.h"

#include <string>

#include "common/elements/mgtctl_idl.h"
#include "mgmthost3/address_resolution.h"
#include "mgmthost3/language.h"
#include "mgmthost3/server.h"
#include "mgmtshared/docmon/submission.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/win32/sync.h"

namespace mfd::mgmthost3 {

CMvxDocMon::CMvxDocMon() : Object(&Mgmthost3Module()) {}

HRESULT CMvxDocMon::SubmitDocument(BSTR bstrPrinterName, BSTR bstrSubmissionID,
                                   LONG PrinterFamily) {
  const std::string printer = mfd::com::BstrToUtf8(bstrPrinterName);
  const std::string identifier = mfd::com::BstrToUtf8(bstrSubmissionID);
  if (printer.empty() || identifier.empty()) return E_INVALIDARG;
  if (!mfd::docmon::SubmissionKeyName(identifier)) return E_INVALIDARG;
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, TRUE, mfd::docmon::kMonitorEventName));
  if (!event) return E_FAIL;  // the document monitor is not running

  if (FAILED(CoInitialize(nullptr))) return S_FALSE;
  HRESULT hr = S_OK;
  {
    // Made as the monitor's partners expect, though nothing here uses it.
    mfd::com::ComPtr<Imgt> mgt;
    hr = CoCreateInstance(CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                          IID_Imgt, mgt.PutVoid());
    if (SUCCEEDED(hr)) hr = Submit(printer, identifier, PrinterFamily);
  }
  CoUninitialize();
  if (hr == S_OK) SetEvent(event.get());
  return hr;
}

// S_OK once the record is written; S_FALSE when there is no address.
HRESULT CMvxDocMon::Submit(const std::string& printer, const std::string& identifier,
                           LONG family) {
  mfd::com::Variant address;
  mfd::com::Bstr name(printer);
  if (FAILED(GetPrinterAddress(name.Get(), family, &address)) || address.vt != VT_BSTR) {
    return S_FALSE;
  }
  const std::string text = mfd::com::BstrToUtf8(address.bstrVal);
  if (text.empty()) return S_FALSE;
  const HRESULT written = mfd::docmon::WriteSubmission(printer, identifier, text, TestedFamily());
  return FAILED(written) ? E_FAIL : S_OK;
}

HRESULT CMvxDocMon::GetPrinterAddress(BSTR bstrPrinterName, LONG PrinterFamily,
                                      VARIANT* address) {
  (void)PrinterFamily;
  if (address == nullptr) return E_POINTER;
  std::string found;
  const HRESULT hr = ResolveAddress(mfd::com::BstrToUtf8(bstrPrinterName),
                                    CachedPortName::kPrintable, &found);
  if (FAILED(hr)) return hr;
  VariantClear(address);
  address->vt = VT_BSTR;
  address->bstrVal = mfd::com::AllocBstr(found);
  return S_OK;
}

HRESULT CMvxDocMon::DoNetworkDiscovery() {
  RunDocMonDiscovery();
  return S_OK;
}

}  // namespace mfd::mgmthost3
