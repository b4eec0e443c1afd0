// The four creatable classes of mgmthost: a document monitor per device
// family and the printer configuration. Each is dual (IDispatch from its
// table), answers ISupportErrorInfo for its own interface, may be
// aggregated, and locks the server module while it lives. Their methods
// answer E_NOTIMPL until the document-monitor and printer-configuration
// behaviour is built on them.
#pragma once

#include "common/elements/mgmthost_idl.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace mfd::mgmthost {

extern const mfd::com::DispatchTable kDocMonZelmarchTable;
extern const mfd::com::DispatchTable kDocMonQueltTable;
extern const mfd::com::DispatchTable kDocMonJyrTable;
extern const mfd::com::DispatchTable kPrinterConfigTable;

template <typename Derived, typename I, const mfd::com::DispatchTable& kTable>
using ServerObject = mfd::com::Object<Derived, mfd::com::DispatchImpl<I, kTable>,
                                      mfd::com::SupportErrorInfoImpl<I>>;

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

class CMvxPrinterConfigZELMARCH
    : public ServerObject<CMvxPrinterConfigZELMARCH, IMvxPrinterConfigZELMARCH,
                          kPrinterConfigTable> {
 public:
  CMvxPrinterConfigZELMARCH();
  HRESULT InitPrinter(BSTR, LONG, LONG, BSTR, BSTR, BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT ExitPrinter() override { return E_NOTIMPL; }
  HRESULT GetModel(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetModelS(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetPedestal(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetPedestalS(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetFinisherType(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetFinisherTypeS(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetPunchUnit(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetPunchUnitS(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetMediaType(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetMediaTypeS(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetPaperSize(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetPaperSizeS(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetUserNameS(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetComputerNameS(VARIANT*) override { return E_NOTIMPL; }
  HRESULT IsExternalLCF(VARIANT*) override { return E_NOTIMPL; }
  HRESULT IsInserterPresent(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetMemorySize(VARIANT*) override { return E_NOTIMPL; }
  HRESULT IsSNMPSuccess(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetADUState(VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetInputMediaKind(LONG, VARIANT*) override { return E_NOTIMPL; }
};

}  // namespace mfd::mgmthost
