// The four creatable classes of mgmthost: a document monitor per device
// family and the printer configuration. Each is dual (IDispatch from its
// table), answers ISupportErrorInfo for its own interface, may be
// aggregated, and locks the server module while it lives. The printer
// configuration lives in printer_config.h; the document monitors hand their
// methods to a DocMonitor of their family (doc_monitor.h).
#pragma once

#include "mgmthost/doc_monitor.h"
#include "mgmthost/printer_config.h"
#include "mgmthost/server_object.h"

namespace mfd::mgmthost {

class CMvxDocMonZELMARCH
    : public ServerObject<CMvxDocMonZELMARCH, IMvxDocMonZELMARCH, kDocMonZelmarchTable> {
 public:
  CMvxDocMonZELMARCH();
  HRESULT SubmitDocument(BSTR printer, BSTR submission_id, LONG) override {
    return monitor_.SubmitDocument(printer, submission_id);
  }
  HRESULT GetPrinterAddress(BSTR printer, LONG, VARIANT* address) override {
    return monitor_.GetPrinterAddress(printer, address);
  }
  HRESULT DoNetworkDiscovery(INT nCaller) override { return monitor_.DoNetworkDiscovery(nCaller); }
  HRESULT DoNetworkDiscoveryZELMARCH(INT* nCancel) override {
    return monitor_.DoNetworkDiscoveryDialog(nCancel);
  }

 private:
  DocMonitor monitor_{1};
};

class CMvxDocMonQuelt : public ServerObject<CMvxDocMonQuelt, IMvxDocMonQuelt, kDocMonQueltTable> {
 public:
  CMvxDocMonQuelt();
  HRESULT SubmitDocumentQuelt(BSTR printer, BSTR submission_id, LONG) override {
    return monitor_.SubmitDocument(printer, submission_id);
  }
  HRESULT GetPrinterAddressQuelt(BSTR printer, LONG, VARIANT* address) override {
    return monitor_.GetPrinterAddress(printer, address);
  }
  HRESULT DoNetworkDiscoveryQuelt(INT nCaller) override {
    return monitor_.DoNetworkDiscovery(nCaller);
  }
  HRESULT DoNetworkDiscoveryQlt(INT* nCancel) override {
    return monitor_.DoNetworkDiscoveryDialog(nCancel);
  }

 private:
  DocMonitor monitor_{2};
};

class CMvxDocMonJyr : public ServerObject<CMvxDocMonJyr, IMvxDocMonJyr, kDocMonJyrTable> {
 public:
  CMvxDocMonJyr();
  HRESULT SubmitDocumentJyr(BSTR printer, BSTR submission_id, LONG) override {
    return monitor_.SubmitDocument(printer, submission_id);
  }
  HRESULT GetPrinterAddressJyr(BSTR printer, LONG, VARIANT* address) override {
    return monitor_.GetPrinterAddress(printer, address);
  }
  HRESULT DoNetworkDiscoveryJyr(INT nCaller) override {
    return monitor_.DoNetworkDiscovery(nCaller);
  }
  HRESULT DoNetworkDiscoveryQlt(INT* nCancel) override {
    return monitor_.DoNetworkDiscoveryDialog(nCancel);
  }

 private:
  DocMonitor monitor_{3};
};

}  // namespace mfd::mgmthost
