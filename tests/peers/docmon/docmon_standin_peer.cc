/*
 * Drives the docmon_standin program from a test. Start launches it with an output file in the
 * sandbox and waits for its named event; from then on the two sides meet only through named events
 * and that file, which Lines reads afresh on each call.
 */
#include "tests/peers/docmon/docmon_standin_peer.h"

#include <fstream>
#include <thread>

#include "platform/win32/sync.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::test {
namespace {

constexpr char kMonitorEvent[] = "KVDOCMON_MONITOR_DOCUMENT";
constexpr char kExitEvent[] = "docmon_standin_exit";

// Opens and never creates the event, so that probing cannot make it exist; the handle is closed on
// return.
bool EventExists(const char* name) {
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, FALSE, name));
  return static_cast<bool>(event);
}

}  // namespace

testing::AssertionResult DocMonStandIn::Start() {
  const std::filesystem::path folder = SandboxDir() / "docmon_standin";
  std::filesystem::create_directories(folder);
  output_ = folder / "submissions.txt";
  // docmon_standin appends to its output, so lines from an earlier run would otherwise be counted.
  std::filesystem::remove(output_);
  if (!process_.Start({(ProgramDir() / "docmon_standin").string(), output_.string()},
                      folder / "log.txt")) {
    return testing::AssertionFailure() << "cannot start docmon_standin";
  }
  if (!process_.WaitUntilReady([] {
        if (EventExists(kMonitorEvent)) return true;
        // Spaces the probes 20 ms apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
      })) {
    return testing::AssertionFailure() << "docmon_standin made no event";
  }
  return testing::AssertionSuccess();
}

void DocMonStandIn::Stop() { process_.Stop(); }

bool DocMonStandIn::RequestExit(std::chrono::milliseconds limit) {
  mfd::win32::ScopedHandle event(OpenEvent(EVENT_ALL_ACCESS, FALSE, kExitEvent));
  // Without the event there is nobody to ask, so this returns false without waiting.
  if (!event || !SetEvent(event.get())) return false;
  return WaitUntil([this] { return !process_.Running(); }, limit, std::chrono::milliseconds(20));
}

std::vector<std::string> DocMonStandIn::Lines() const {
  std::vector<std::string> lines;
  std::ifstream in(output_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool DocMonStandIn::WaitForLines(std::size_t count, std::chrono::milliseconds limit) const {
  return WaitUntil([&] { return Lines().size() >= count; }, limit, std::chrono::milliseconds(20));
}

}  // namespace mfd::test
