// ShellExecute for what the components ask of it: the verb "open" on a URL
// (or a file), handed to the desktop's opener as its single argument. The
// opener is the program the environment variable DESKTOP_OPENER names (a
// name looked up in PATH, or a path), by default xdg-open. The text never passes through a shell, so blanks,
// quotes and ";" in it stay part of the one argument.
//
// Differences from Windows: only "open" (or a null verb) and no parameters
// or working folder; the show state is ignored. The opener's own answer is
// awaited for a few seconds: it reports failure with a nonzero exit code;
// one still running after that counts as started.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

inline constexpr int SE_ERR_NOASSOC = 31;

// Above 32 on success; 32 or less when nothing could be opened:
// ERROR_FILE_NOT_FOUND (2) without an opener, SE_ERR_NOASSOC (31) when the
// opener failed, ERROR_INVALID_PARAMETER for an empty file, another verb or
// parameters. `window` is ignored.
HINSTANCE ShellExecute(void* window, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                       LPCSTR directory, int show);

namespace mfd::win32 {

// One command-line token that SplitCommandLine reads back as `argument`
// exactly (quoted, with quotes and the backslashes before them escaped).
std::string QuoteArgument(std::string_view argument);

}  // namespace mfd::win32
