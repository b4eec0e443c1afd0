// booklaunch: the address-book viewer on its own (booklaunch_main.h). The
// command line is not read.

#include "launchers/booklaunch/booklaunch_main.h"

int main() { return mfd::booklaunch::RunBookLaunch(); }
