// MvxPrinterConfigZELMARCH: how a printer's device is equipped, for a
// driver's companion program. InitPrinter finds the device's address (asking
// the user and running the local discovery dialog when none is known),
// reads it through the printer summary table and keeps the converted values
// in the object; the getters hand them back; ExitPrinter ends the use.
//
// Differences from the server it replaces, mending its faults:
// - The values are the object's own, so one client's InitPrinter never
//   changes what another reads; a new object reports zeros, empty texts and
//   IsSNMPSuccess 1.
// - COM is uninitialised as often as InitPrinter initialised it (by
//   ExitPrinter, or when the object goes), never more.
// - An instance other than 0 or 1 is refused with E_INVALIDARG once the
//   device has been read (the table holds two devices).
#pragma once

#include "common/elements/mgtctl_idl.h"
#include "mgmthost/server_object.h"
#include "mgmtshared/printerconfig/config_values.h"
#include "platform/com/unknown.h"

namespace mfd::mgmthost {

class CMvxPrinterConfigZELMARCH
    : public ServerObject<CMvxPrinterConfigZELMARCH, IMvxPrinterConfigZELMARCH,
                          kPrinterConfigTable> {
 public:
  CMvxPrinterConfigZELMARCH();
  ~CMvxPrinterConfigZELMARCH();

  HRESULT InitPrinter(BSTR bstrPrinterName, LONG instance, LONG PrinterFamily,
                      BSTR bstrEventName, BSTR bstrPortName, BSTR bstrServerName,
                      LONG dwAttribute) override;
  HRESULT ExitPrinter() override;
  HRESULT GetModel(VARIANT* model) override;
  HRESULT GetModelS(VARIANT* model) override;
  HRESULT GetPedestal(VARIANT* pedestal) override;
  HRESULT GetPedestalS(VARIANT* pedestal) override;
  HRESULT GetFinisherType(VARIANT* finisher) override;
  HRESULT GetFinisherTypeS(VARIANT* finisher) override;
  HRESULT GetPunchUnit(VARIANT* punch_unit) override;
  HRESULT GetPunchUnitS(VARIANT* punch_unit) override;
  HRESULT GetMediaType(LONG location, VARIANT* media) override;
  HRESULT GetMediaTypeS(LONG location, VARIANT* media) override;
  HRESULT GetPaperSize(LONG location, VARIANT* size) override;
  HRESULT GetPaperSizeS(LONG location, VARIANT* size) override;
  HRESULT GetUserNameS(VARIANT* name) override;
  HRESULT GetComputerNameS(VARIANT* name) override;
  HRESULT IsExternalLCF(VARIANT* bIsExtLCFPresent) override;
  HRESULT IsInserterPresent(VARIANT* iInserterPresent) override;
  HRESULT GetMemorySize(VARIANT* memSize) override;
  HRESULT IsSNMPSuccess(VARIANT* bSNMP) override;
  HRESULT GetADUState(VARIANT* aduState) override;
  HRESULT GetInputMediaKind(LONG location, VARIANT* kind) override;

 private:
  // InitPrinter once the caller's event is open.
  HRESULT ReadConfiguration(LONG instance, LONG family, HANDLE event, BSTR port, BSTR server,
                            LONG attributes);
  // An input's value at a served location (VT_I4).
  HRESULT InputValue(LONG location, VARIANT* out, std::int32_t mgmt::InputConfig::*field);
  // Language text of an input's index, through `text_of` (media or paper).
  template <typename TextOf>
  HRESULT InputText(LONG location, VARIANT* out, std::int32_t mgmt::InputConfig::*field,
                    TextOf text_of);
  void UninitializeCom();

  mgmt::PrinterConfigValues values_;
  LONG family_ = 0;
  mfd::com::ComPtr<Imgt> mgt_;
  int com_inits_ = 0;  // successful CoInitialize calls of InitPrinter not yet undone
};

}  // namespace mfd::mgmthost
