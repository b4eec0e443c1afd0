// boxlaunch: the document-box browser on its own (boxlaunch_app.h).

#include "launchers/boxlaunch/boxlaunch_app.h"
#include "launchers/start/window_program_start.h"

namespace {
// Global, so that it is constructed before main runs; AfxWinMain receives no application object
// and uses this one.
mfd::boxlaunch::CboxlaunchApp theApp;
}  // namespace

int main(int argc, char** argv) {
  // An early exit leaves before AfxWinMain, so InitInstance creates no mutex.
  if (const auto early_exit = mfd::launchers::StartWindowProgram(
          argc, argv, "boxlaunch",
          "boxlaunch\n  Opens the document-box browser, one at a time; needs a display.\n"
          "  Ends with exit code 1 once the browser closes (0 when boxlib cannot be loaded).")) {
    return *early_exit;
  }
  return AfxWinMain(argc, argv);
}
