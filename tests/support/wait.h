// Waiting for a condition that another thread or process brings about.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

namespace mfd::test {

// Asks `done` every few milliseconds (`every`: a costly question is asked
// less often) until it holds (true) or `limit` has passed (false, after one
// last look). Limits are generous: a loaded machine slows a test, it must
// not fail it.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds every = std::chrono::milliseconds(5));

// Waits for forked child `child` to end: its wait status, or nullopt when
// it still ran after `limit` (it is then killed and reaped).
std::optional<int> WaitForChildExit(pid_t child, std::chrono::milliseconds limit);

// How long an on-screen test waits for a window, dialog or widget state that
// will come: a loaded machine running sanitizer builds side by side takes
// well over five seconds to show a dialog of thousands of rows.
inline constexpr std::chrono::seconds kOnScreenWait{30};

}  // namespace mfd::test
