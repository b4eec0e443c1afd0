// The four creatable classes of mgmthost: a document monitor per device
// family and the printer configuration. Each is dual (IDispatch from its
// table), answers ISupportErrorInfo for its own interface, may be
// aggregated, and locks the server module while it lives. The printer
// configuration lives in printer_config.h; the document monitors' methods
// answer E_NOTIMPL until their behaviour is built on them.
#pragma once

#include "mgmthost/printer_config.h"
#include "mgmthost/server_object.h"

namespace mfd::mgmthost {

class CMvxDocMonZELMARCH
    : public ServerObject<CMvxDocMonZELMARCH, IMvxDocMonZELMARCH, kDocMonZelmarchTable> {
 public:
  CMvxDocMonZELMARCH();
  HRESULT SubmitDocument(BSTR, BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT GetPrinterAddress(BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscovery(INT) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscoveryZELMARCH(INT*) override { return E_NOTIMPL; }
};

class CMvxDocMonQuelt : public ServerObject<CMvxDocMonQuelt, IMvxDocMonQuelt, kDocMonQueltTable> {
 public:
  CMvxDocMonQuelt();
  HRESULT SubmitDocumentQuelt(BSTR, BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT GetPrinterAddressQuelt(BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscoveryQuelt(INT) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscoveryQlt(INT*) override { return E_NOTIMPL; }
};

class CMvxDocMonJyr : public ServerObject<CMvxDocMonJyr, IMvxDocMonJyr, kDocMonJyrTable> {
 public:
  CMvxDocMonJyr();
  HRESULT SubmitDocumentJyr(BSTR, BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT GetPrinterAddressJyr(BSTR, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscoveryJyr(INT) override { return E_NOTIMPL; }
  HRESULT DoNetworkDiscoveryQlt(INT*) override { return E_NOTIMPL; }
};

}  // namespace mfd::mgmthost
