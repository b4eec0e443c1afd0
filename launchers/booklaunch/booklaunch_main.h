// What booklaunch does: opens the address-book viewer of bookview.dll with
// no printer, no destination limit and no result file, and waits until the
// user closes it. Each failure (no language library, no viewer library, a
// missing text or export) shows one message box and nothing else happens.
#pragma once

namespace mfd::booklaunch {

// The program's whole run; always 0, whatever happened.
int RunBookLaunch();

}  // namespace mfd::booklaunch
