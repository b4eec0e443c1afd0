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

#include <string>

#include "mgmthost3/server_object.h"
#include "mgmtshared/printerconfig/printer_config_object.h"

namespace mfd::mgmthost3 {

class CMvxPrinterConfig
    : public mfd::mgmt::PrinterConfigObject<
          CMvxPrinterConfig, ServerObject<CMvxPrinterConfig, IMvxPrinterConfig, kPrinterConfigTable>> {
 public:
  CMvxPrinterConfig();

  HRESULT InitPrinter(BSTR bstrPrinterName, LONG instance, LONG PrinterFamily) override;

 private:
  friend PrinterConfigObject;
  // The object's management-interface object, made anew (the earlier one
  // and its COM use released) when COM can be initialised.
  HRESULT MakeManagementInterface();
  // The text of a stored index; "" without the language library.
  std::string ConvertedText(mfd::mgmt::IndexText text_of, std::int32_t index);
};

}  // namespace mfd::mgmthost3
