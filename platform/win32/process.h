// Starting programs in place of CreateProcess and WinExec: the command line
// is split by the Windows rules (quotes, backslashes before quotes) into the
// program's arguments; the handle is signalled when the process ends and
// gives its exit code.
//
// The program is the application name when given, else the first word of
// the command line. A name without a folder is looked for beside the running
// program (case-insensitively, with or without ".exe"), then on PATH; a name
// with a folder ("/" or "\") is used as it is.
//
// Differences from Windows: STARTUPINFO is ignored apart from its size
// field, creation flags other than CREATE_SUSPENDED (refused) are ignored,
// no handles are inherited, a process killed by signal N ends with exit
// code 128 + N, and the "thread" handle and id are the process's own.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/sync.h"

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
using STARTUPINFO = STARTUPINFOA;
using LPSTARTUPINFOA = STARTUPINFOA*;
using LPSTARTUPINFO = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Accepted and ignored: no program here gets a console window.
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;


// Starts the program. `environment` (optional) is a block of "NAME=value\0"
// strings ended by an empty one; `current_directory` (optional) the child's
// working folder. FALSE with ERROR_FILE_NOT_FOUND when the program is not
// found, ERROR_ACCESS_DENIED when it cannot be run.
BOOL CreateProcess(LPCSTR application_name, LPSTR command_line,
                   LPSECURITY_ATTRIBUTES process_attributes,
                   LPSECURITY_ATTRIBUTES thread_attributes,
                   BOOL inherit_handles, DWORD creation_flags,
                   LPVOID environment, LPCSTR current_directory,
                   LPSTARTUPINFOA startup_info,
                   LPPROCESS_INFORMATION process_information);
BOOL CreateProcessA(LPCSTR application_name, LPSTR command_line,
                    LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes,
                    BOOL inherit_handles, DWORD creation_flags,
                    LPVOID environment, LPCSTR current_directory,
                    LPSTARTUPINFOA startup_info,
                    LPPROCESS_INFORMATION process_information);

// Starts the command line and forgets it: above 31 on success, else
// ERROR_FILE_NOT_FOUND (2) or ERROR_ACCESS_DENIED (5)... as Windows.
UINT WinExec(LPCSTR command_line, UINT show);

// STILL_ACTIVE while the process runs.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
// Kills the process; its exit code becomes `exit_code`.
BOOL TerminateProcess(HANDLE process, UINT exit_code);

namespace mfd::win32 {

// The arguments of a command line by the Windows rules.
std::vector<std::string> SplitCommandLine(const std::string& command_line);

}  // namespace mfd::win32
