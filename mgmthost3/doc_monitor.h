// MvxDocMon: mgmthost3's document monitor. It hands a print submission to
// the outside document monitor (always under "Software\Corvantis Vesk"),
// finds the device address of a Windows printer (address_resolution.h),
// and runs the network discovery dialog for its callers.
//
// Differences from the server it replaces, mending its faults:
// - SubmitDocument answers S_FALSE when it recorded nothing (COM could not
//   be initialised, no address was found or the user declined), and E_FAIL,
//   without setting the event, when the record could not be written; an
//   identifier the record cannot be named by ("\" in it, or nothing left
//   in the OEM code page) is refused with E_INVALIDARG before the user is
//   asked anything.
#pragma once

#include <string>

#include "mgmthost3/server_object.h"

namespace mfd::mgmthost3 {

class CMvxDocMon : public ServerObject<CMvxDocMon, IMvxDocMon, kDocMonTable> {
 public:
  CMvxDocMon();

  HRESULT SubmitDocument(BSTR bstrPrinterName, BSTR bstrSubmissionID,
                         LONG PrinterFamily) override;
  // PrinterFamily is accepted and not used: the family test decides.
  HRESULT GetPrinterAddress(BSTR bstrPrinterName, LONG PrinterFamily,
                            VARIANT* address) override;
  HRESULT DoNetworkDiscovery() override;

 private:
  std::string AddressOf(const std::string& printer, LONG family);
};

}  // namespace mfd::mgmthost3
