// Waiting for a condition that another thread or process brings about.
#pragma once

#include <chrono>
#include <functional>

namespace mfd::test {

// Asks `done` every few milliseconds until it holds (true) or `limit` has
// passed (false, after one last look). Limits are generous: a loaded
// machine slows a test, it must not fail it.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace mfd::test
