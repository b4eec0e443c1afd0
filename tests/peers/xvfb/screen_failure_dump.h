// What the screen held when an on-screen test failed: on a test's first
// failed assertion (a wait for a window or widget state that ran out, most
// often), prints the toolkit's windows of this process with their widgets
// and the named windows of the X server, so the log tells why without a
// rerun. XvfbDisplay::Start installs it once per process.
#pragma once

namespace mfd::test {

void InstallScreenFailureDump();

}  // namespace mfd::test
