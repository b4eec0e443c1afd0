// What the three document-monitor classes of mgmthost do, for the family
// each serves (1, 2 or 3): hand a print submission to the outside document
// monitor, find the device address of a Windows printer (asking the user
// and running the local discovery dialog when none is known), and run the
// discovery dialogs on a client's behalf. The classes differ only in their
// family; the PrinterFamily arguments of their methods are not used.
//
// Calls arrive on the server's main thread; a method that shows a box or a
// dialog lets further calls in while it waits.
//
// Differences from the server it replaces, mending its faults:
// - SubmitDocument answers S_FALSE whenever it recorded nothing (no address
//   found, COM could not be initialised), not only for an uncached share.
// - A submission record that cannot be written sets no event: E_FAIL.
// - An identifier holding "\" or empty in the OEM code page is refused with
//   E_INVALIDARG before anything is looked at.
// - The management-interface object SubmitDocument creates is released at
//   the end of the call.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/elements/mgtctl_idl.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace mfd::mgmthost {

// The discovery dialogs a DocMonitor runs (discovery_runs.h unless a test
// watches the calls).
struct DiscoveryRunners {
  std::function<std::optional<std::string>(int caller_code, int device_kind)> local;
  std::function<int(int family, int search_mode)> network;
  static DiscoveryRunners Dialogs();
};

class DocMonitor {
 public:
  explicit DocMonitor(int family, DiscoveryRunners runners = DiscoveryRunners::Dialogs())
      : family_(family), runners_(std::move(runners)) {}
  DocMonitor(const DocMonitor&) = delete;
  DocMonitor& operator=(const DocMonitor&) = delete;

  // Writes the submission record (Address, Printer) and sets the monitor's
  // event: S_OK. E_INVALIDARG for an empty text or a refused identifier;
  // E_FAIL when the monitor does not run, a plain printer's address cannot
  // be had or the record cannot be written; the creation failure of the
  // management-interface object; S_FALSE when nothing was recorded.
  HRESULT SubmitDocument(BSTR printer, BSTR submission_id);
  // S_OK with `*address` a VT_BSTR; S_FALSE without the language library or
  // the wait window; E_FAIL otherwise. `*address` is untouched on failure.
  HRESULT GetPrinterAddress(BSTR printer, VARIANT* address);
  // The local discovery dialog for the caller code (families 2 and 3 ask
  // for 9 in place of 1 and 10 in place of 2), with Discovery\LocalDiscovery
  // 1 while it is open (under an existing key; not for caller 3): S_OK.
  HRESULT DoNetworkDiscovery(INT caller);
  // The network discovery dialog of the family: S_OK; `*cancel` = 1 when
  // it was cancelled, untouched otherwise.
  HRESULT DoNetworkDiscoveryDialog(INT* cancel);

 private:
  // The address of a "\\server\share" name: from the server's name, the
  // server text itself (an IPX address, families 2 and 3), or the address
  // cache. S_FALSE when the cache has nothing for the name; `*address` is
  // left empty for a cached dotted address, which does not count.
  HRESULT ShareAddress(const std::string& name, std::string* address) const;
  HRESULT LastLookUpAddress(VARIANT* address) const;
  void MarkLocalDiscovery(DWORD open) const;

  const int family_;
  const DiscoveryRunners runners_;
  mfd::com::ComPtr<Imgt> mgt_;  // filled and emptied within SubmitDocument
};

}  // namespace mfd::mgmthost
