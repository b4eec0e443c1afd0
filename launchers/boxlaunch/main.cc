// boxlaunch: the document-box browser on its own (boxlaunch_app.h).

#include "launchers/boxlaunch/boxlaunch_app.h"

namespace {
mfd::boxlaunch::CboxlaunchApp theApp;
}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
