// Help calls (HtmlHelp, WinHelp). There is no help viewer on this platform:
// each call is recorded, with its file, command and data, so that tests and
// logs can see which help was asked for, and answers as a viewer that opened
// would (a non-null window for HtmlHelp, TRUE for WinHelp).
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

struct HelpCall {
  std::string file;
  UINT command = 0;
  DWORD_PTR data = 0;
};
std::vector<HelpCall> RecordedHelpCalls();
void ClearRecordedHelpCalls();
