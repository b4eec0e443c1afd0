/*
 * Hands print submissions to the running document monitor and tells callers a printer's address.
 * SubmitDocument checks its input and the monitor's event first, then reaches GetPrinterAddress
 * through AddressOf, so both use the same address search. DoNetworkDiscovery runs the discovery
 * dialog by itself and passes nothing of its outcome on.
 */
#include "mgmthost3/doc_monitor.h"

#include <string>

#include "common/elements/mgtctl_idl.h"
#include "mgmthost3/address_resolution.h"
#include "mgmthost3/language.h"
#include "mgmthost3/server.h"
#include "mgmtshared/docmon/submission.h"
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/scoped_init.h"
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
  // Opened before the address search, which may ask the user something, so a call with no monitor
  // running ends without a question.
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, TRUE, mfd::docmon::kMonitorEventName));
  if (!event) return E_FAIL;  // the document monitor is not running

  // Declared ahead of mgt and so destroyed after it: the interface pointer must be released before
  // COM is uninitialised.
  const mfd::com::ScopedInit com;
  if (FAILED(com.result())) return S_FALSE;
  // Made as the monitor's partners expect, though nothing here uses it.
  mfd::com::ComPtr<Imgt> mgt;
  const HRESULT created = CoCreateInstance(
      CLSID_mgt, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_Imgt, mgt.PutVoid());
  if (FAILED(created)) return created;
  return mfd::docmon::HandOffSubmission(event.get(), printer, identifier, AddressOf(printer, PrinterFamily), TestedFamily());
}

// The printer's address as GetPrinterAddress finds it; empty when none.
std::string CMvxDocMon::AddressOf(const std::string& printer, LONG family) {
  mfd::com::Variant address;
  mfd::com::Bstr name(printer);
  // Every failure becomes an empty string, which SubmitDocument passes on to the hand-off as it
  // is.
  if (FAILED(GetPrinterAddress(name.Get(), family, &address)) || address.vt != VT_BSTR) return {};
  return mfd::com::BstrToUtf8(address.bstrVal);
}

HRESULT CMvxDocMon::GetPrinterAddress(BSTR bstrPrinterName, LONG PrinterFamily,
                                      VARIANT* address) {
  (void)PrinterFamily;
  if (address == nullptr) return E_POINTER;
  std::string found;
  const HRESULT hr = ResolveAddress(mfd::com::BstrToUtf8(bstrPrinterName),
                                    CachedPortName::kPrintable, &found);
  if (FAILED(hr)) return hr;
  // The caller's VARIANT must be initialised, since its old content is freed here; a failed search
  // leaves it untouched. The new BSTR is the caller's to free.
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
