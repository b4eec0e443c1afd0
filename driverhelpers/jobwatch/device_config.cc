/*
 * Reads a device's configuration on a worker thread while the calling thread shows a modal
 * progress dialog. Both share one RetrievalJob on the caller's stack, so the worker is joined
 * before the function returns. The worker reads, records failure, waits for the ready event and
 * then sends the dialog IDOK or IDCANCEL. The cancel event carries a name made from the printer's,
 * and InitPrinter passes that name to the server.
 */
#include "driverhelpers/jobwatch/device_config.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "common/elements/mgmthost_idl.h"
#include "driverhelpers/jobwatch/config_reading.h"
#include "driverhelpers/jobwatch/registration.h"
#include "driverhelpers/jobwatch/retrieval_dialog.h"
#include "platform/com/scoped_init.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/win32/sync.h"
#include "platform/win32/trace.h"

namespace mfd::jobwatch {
namespace {

// One call's retrieval: what the worker and the dialog share.
struct RetrievalJob {
  DEVICECFGINFO* info;
  HANDLE printer;
  std::string event_name;
  mfd::win32::ScopedHandle ready;   // auto-reset, unnamed
  mfd::win32::ScopedHandle cancel;  // auto-reset, named after the printer
  std::atomic<HWND> dialog{nullptr};
  std::atomic<bool> failed{false};
};

bool ConnectAndRead(RetrievalJob& job) {
  // Declared before the driver and so destroyed after it: the interface pointer is released while
  // COM is still initialized on this thread.
  mfd::com::ScopedInit ole;
  PrinterConfigDriver config;
  try {
    if (!config.Bind(CLSID_MvxPrinterConfigZELMARCH)) {
      Trace("jobwatch: the printer configuration server cannot be bound");
      return false;
    }
    return ReadConfiguration(config, job.printer, job.event_name, job.info);
  } catch (const AutomationError& error) {
    Trace("jobwatch: configuration of %s not read: %s", job.event_name.c_str(), error.what());
    return false;
  }
}

void RetrieveConfiguration(RetrievalJob& job) {
  const bool read = ConnectAndRead(job);
  job.failed = !read;  // written before the dialog is told
  // A fast reading can finish before the dialog has a window, so the handle is loaded only after
  // this wait. The event stays signalled until waited for, so either side may come first.
  WaitForSingleObject(job.ready.get(), INFINITE);
  if (HWND dialog = job.dialog.load()) SendMessage(dialog, WM_COMMAND, read ? IDOK : IDCANCEL, 0);
}

}  // namespace

// "\\srv\fax" becomes "--srv-fax". Windows takes a backslash in an event name as a namespace
// separator, so CreateEvent would fail on the raw name.
std::string CancelEventName(const char* printer_name) {
  std::string name(printer_name, strnlen(printer_name, sizeof DEVICECFGINFO::szPrinterName));
  std::replace(name.begin(), name.end(), '\\', '-');
  return name;
}

int RetrieveDeviceConfig(DEVICECFGINFO* info, HANDLE printer) {
  if (info == nullptr) return kConfigNotRead;
  RegisterForPrinter(printer);
  const std::string event_name = CancelEventName(info->szPrinterName);
  RetrievalJob job{
      .info = info,
      .printer = printer,
      .event_name = event_name,
      .ready = mfd::win32::ScopedHandle(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      .cancel = mfd::win32::ScopedHandle(CreateEvent(nullptr, FALSE, FALSE, event_name.c_str())),
  };
  if (!job.ready || !job.cancel) return kConfigNotRead;
  std::thread worker([&job] { RetrieveConfiguration(job); });

  CMvxRetrievalDlg dialog(job.ready.get(), &job.dialog, CWnd::GetForegroundWindow());
  const INT_PTR shown = dialog.DoModal();
  int result = kConfigRead;
  if (shown == -1) {
    // The dialog never existed: release the worker and give up.
    Trace("jobwatch: progress dialog 8000 cannot be shown");
    // Without this the worker would wait for ever and the join below would hang.
    SetEvent(job.ready.get());
    SetEvent(job.cancel.get());
    result = kConfigNotRead;
  } else if (shown != 0) {
    // A nonzero dialog result means either a failed reading or a cancel by the user; the flag
    // tells them apart.
    if (job.failed) {
      result = kConfigNotRead;
    } else {
      SetEvent(job.cancel.get());
      result = kConfigCancelled;
    }
  }
  worker.join();
  return result;
}

}  // namespace mfd::jobwatch
