// Help calls (HtmlHelp, WinHelp), handed to the desktop: a command that
// shows help starts the desktop's opener (ShellExecute "open",
// shell_execute.h; the environment variable DESKTOP_OPENER names another
// program) on the help file, as one argument and without a shell. The file
// is the path before any "::" or ">" of an HtmlHelp name ("a.chm::/t.htm>w");
// a relative one is taken from the current folder and handed over as a full
// path, so a name beginning with "-" never reads as an option.
//
// A help file that does not exist is reported as a help viewer that cannot
// find its file does: a message box owned by `caller` naming it, then
// failure (null, FALSE). A file the opener cannot take answers failure
// without a message (callers may report it themselves). Commands that show
// nothing (HH_CLOSE_ALL, HELP_QUIT, ...) only answer success.
//
// Every call, shown or not, is recorded with its file, command and data, so
// that tests and logs can see which help was asked for.
//
// Differences from Windows: there is no viewer window; HtmlHelp answers the
// caller's handle (or a non-null stand-in) where it would answer the
// viewer's, and topics, contexts and windows inside the file are not
// reached (the opener gets the file alone).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_HELP_FINDER = 0x0000;
inline constexpr UINT HH_DISPLAY_TOC = 0x0001;
inline constexpr UINT HH_DISPLAY_INDEX = 0x0002;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;
inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_FINDER = 0x000B;

HWND HtmlHelp(HWND caller, std::string_view file, UINT command, DWORD_PTR data);
BOOL WinHelp(HWND caller, std::string_view file, UINT command, ULONG_PTR data);

// The caption of the message box that reports a missing help file.
inline constexpr char kHelpMissingCaption[] = "Help";

struct HelpCall {
  std::string file;
  UINT command = 0;
  DWORD_PTR data = 0;
};
std::vector<HelpCall> RecordedHelpCalls();
void ClearRecordedHelpCalls();
