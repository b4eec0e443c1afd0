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

#include <cstdint>
#include <string>

#include "common/elements/mgtctl_idl.h"
#include "mgmthost/server_object.h"
#include "mgmtshared/printerconfig/printer_config_object.h"

namespace mfd::mgmthost {

class CMvxPrinterConfigZELMARCH
    : public mgmt::PrinterConfigObject<
          CMvxPrinterConfigZELMARCH,
          ServerObject<CMvxPrinterConfigZELMARCH, IMvxPrinterConfigZELMARCH, kPrinterConfigTable>> {
 public:
  CMvxPrinterConfigZELMARCH();

  HRESULT InitPrinter(BSTR bstrPrinterName, LONG instance, LONG PrinterFamily,
                      BSTR bstrEventName, BSTR bstrPortName, BSTR bstrServerName,
                      LONG dwAttribute) override;
  HRESULT GetMemorySize(VARIANT* memSize) override;
  HRESULT IsSNMPSuccess(VARIANT* bSNMP) override;
  HRESULT GetADUState(VARIANT* aduState) override;
  HRESULT GetInputMediaKind(LONG location, VARIANT* kind) override;

 private:
  friend PrinterConfigObject;
  // InitPrinter once the caller's event is open.
  HRESULT ReadConfiguration(LONG instance, LONG family, HANDLE event, BSTR port, BSTR server,
                            LONG attributes);
  // The text of a stored index; the missing-library box when the library
  // is gone.
  std::string ConvertedText(mgmt::IndexText text_of, std::int32_t index);
};

}  // namespace mfd::mgmthost
