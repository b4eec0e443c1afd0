// What a window program of the launchers does before its first window: it
// answers --help with its usage, and it ends with one line when no display
// can be opened, instead of running its dialogs where nobody sees them.
// UI_BACKEND=headless asks for windows in memory only and is no failure. A
// registry folder the system refuses is named on standard error first: the
// windows' own messages only say that a server could not be started.
#pragma once

#include <optional>

namespace mfd::launchers {

// The exit code the program ends with before any window (0 after --help, 2
// with no display), or nullopt when it goes on. `program` and `usage` name
// the program and its command line for the lines it prints.
std::optional<int> StartWindowProgram(int argc, char** argv, const char* program,
                                      const char* usage);

}  // namespace mfd::launchers
