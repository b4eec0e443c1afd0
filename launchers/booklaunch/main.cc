// booklaunch: the address-book viewer on its own (booklaunch_main.h). The
// command line is read only for --help.

#include "launchers/booklaunch/booklaunch_main.h"
#include "launchers/start/window_program_start.h"

int main(int argc, char** argv) {
  if (const auto early_exit = mfd::launchers::StartWindowProgram(
          argc, argv, "booklaunch",
          "booklaunch\n  Opens the address-book viewer without a printer; needs a display.")) {
    return *early_exit;
  }
  return mfd::booklaunch::RunBookLaunch();
}
