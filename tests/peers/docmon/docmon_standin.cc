// docmon_standin: a stand-in of ours for the outside document monitor, so
// that tests can see the management servers' submissions arrive. The real
// monitor lies outside the system; this one does only what the tests need:
//
//   docmon_standin OUTPUT
//
// creates the event "KVDOCMON_MONITOR_DOCUMENT" and waits on it; each time
// it is set, reads every record under "Submissions" of both submission roots
// (family 1's settings key and "Software\Corvantis Vesk"), appends one line
// "identifier, Address, Printer" per record to OUTPUT and deletes the record.
// Setting the event "docmon_standin_exit" asks it to broadcast the
// registered message "CORVANTIS_DocMon_Exit" and end (exit code 0).

#include <cstdio>
#include <fstream>
#include <string>

#include "mgmtshared/docmon/submission.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/sync.h"

namespace {

constexpr char kExitEventName[] = "docmon_standin_exit";

// Reports and deletes the records below one submission root.
void Collect(const std::string& root, std::ofstream& out) {
  const std::string path = root + "\\" + mfd::docmon::kSubmissionsKey;
  mfd::registry::Key submissions =
      mfd::registry::Key::Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
  if (!submissions) return;
  for (const std::string& id : submissions.SubKeyNames()) {
    const mfd::registry::Key record = mfd::registry::Key::Open(submissions.get(), id);
    out << id << ", " << record.GetString("Address").value_or("") << ", "
        << record.GetString("Printer").value_or("") << "\n";
    out.flush();
    submissions.DeleteTree(id);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: docmon_standin OUTPUT\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::app);
  mfd::win32::ScopedHandle monitor(
      CreateEvent(nullptr, FALSE, FALSE, mfd::docmon::kMonitorEventName));
  mfd::win32::ScopedHandle stop(CreateEvent(nullptr, TRUE, FALSE, kExitEventName));
  if (!out || !monitor || !stop) {
    std::fprintf(stderr, "docmon_standin: cannot open %s or create its events\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const HANDLE waits[] = {monitor.get(), stop.get()};
  for (;;) {
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) {
      Collect(mfd::docmon::SubmissionRoot(1), out);
      Collect(mfd::docmon::SubmissionRoot(2), out);
    } else {
      PostMessage(HWND_BROADCAST, RegisterWindowMessage(mfd::docmon::kDocMonExitMessage), 0, 0);
      return woken == WAIT_OBJECT_0 + 1 ? 0 : 1;
    }
  }
}
