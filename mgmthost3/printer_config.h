// MvxPrinterConfig: how the device behind a Windows printer of the QV-3
// family is equipped, for a printer driver's set-up code. InitPrinter finds
// the device's address (address_resolution.h), reads it through the printer
// summary table and keeps the converted values; the getters hand them back.
//
// Differences from the server it replaces, mending its faults:
// - The values are the object's own, so one client's InitPrinter never
//   changes what another reads.
// - A device that does not answer leaves the values unchanged and answers
//   S_FALSE (this interface cannot report a failed read otherwise).
// - Each object holds at most one management-interface object, released by
//   its next InitPrinter, by ExitPrinter or when the object goes; COM is
//   uninitialised as often as InitPrinter initialised it, never more.
// - An instance other than 0 or 1 is refused with E_INVALIDARG once the
//   device has been read (the table holds two devices).
#pragma once

#include <cstdint>

#include "common/elements/mgtctl_idl.h"
#include "mgmthost3/server_object.h"
#include "mgmtshared/printerconfig/config_values.h"
#include "platform/com/unknown.h"

namespace mfd::mgmthost3 {

class CMvxPrinterConfig
    : public ServerObject<CMvxPrinterConfig, IMvxPrinterConfig, kPrinterConfigTable> {
 public:
  CMvxPrinterConfig();
  ~CMvxPrinterConfig();

  HRESULT InitPrinter(BSTR bstrPrinterName, LONG instance, LONG PrinterFamily) override;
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

 private:
  // The object's management-interface object, made anew when COM can be
  // initialised; false when there is none to use.
  HRESULT MakeManagementInterface();
  void ReleaseManagementInterface();
  // An input's integer or its language text.
  HRESULT InputValue(LONG location, VARIANT* out, std::int32_t mfd::mgmt::InputConfig::*field);
  HRESULT InputText(LONG location, VARIANT* out, bool paper);

  mfd::mgmt::PrinterConfigValues values_;
  LONG family_ = 0;
  mfd::com::ComPtr<Imgt> mgt_;
  int com_inits_ = 0;  // successful CoInitialize calls not yet undone
};

}  // namespace mfd::mgmthost3
