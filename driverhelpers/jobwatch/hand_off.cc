/*
 * Hands a fax job from its command line to the document monitor server. The line is split first,
 * so a malformed one starts neither COM nor the server.
 */
#include "driverhelpers/jobwatch/hand_off.h"

#include "common/elements/mgmthost_idl.h"
#include "driverhelpers/jobwatch/dispatch_driver.h"
#include "driverhelpers/jobwatch/job_command.h"
#include "platform/com/scoped_init.h"
#include "platform/win32/trace.h"

namespace mfd::jobwatch {

void HandOffJob(char* command_line) {
  const std::optional<JobCommand> job = SplitJobCommand(command_line);
  if (!job) return;
  // Outlives the driver below, whose pointer must be released before COM ends.
  mfd::com::ScopedInit com;
  DocMonDriver monitor;
  try {
    if (!monitor.Bind(CLSID_MvxDocMonJyr)) return;
    monitor.SubmitDocumentJyr(job->printer.c_str(), job->submission_id.c_str(), job->family);
  } catch (const AutomationError& error) {
    Trace("jobwatch: hand-off of %s not recorded: %s", job->submission_id.c_str(), error.what());
  }
}

}  // namespace mfd::jobwatch
