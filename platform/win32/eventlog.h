// The event log in place of RegisterEventSource/ReportEvent: each report
// goes to syslog with the source name as its ident, and, when the
// environment variable EVENTLOG_FILE names a file, is appended to it as one
// line "<UTC time> <source> <type> <event id>: <text>".
//
// Differences from Windows: there are no message files, so the text is the
// report's strings joined by spaces; categories, user ids and binary data
// are not kept; a remote server name is not supported.
#pragma once

#include <string_view>

#include "platform/win32/sync.h"

inline constexpr WORD EVENTLOG_SUCCESS = 0x0000;
inline constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
inline constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
inline constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
inline constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
inline constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

// A handle for reports under `source`; close it with DeregisterEventSource.
// NULL with ERROR_NOT_SUPPORTED when `server_name` names another machine.
HANDLE RegisterEventSource(LPCSTR server_name, LPCSTR source);
HANDLE RegisterEventSourceA(LPCSTR server_name, LPCSTR source);
BOOL DeregisterEventSource(HANDLE event_log);

// Writes one report (see above). FALSE when the file cannot be written.
BOOL ReportEvent(HANDLE event_log, WORD type, WORD category, DWORD event_id,
                 void* user_sid, WORD num_strings, DWORD data_size,
                 LPCSTR* strings, LPVOID raw_data);
BOOL ReportEventA(HANDLE event_log, WORD type, WORD category, DWORD event_id,
                  void* user_sid, WORD num_strings, DWORD data_size,
                  LPCSTR* strings, LPVOID raw_data);

namespace mfd::win32 {

// The same report without a handle. False when the file cannot be written.
bool WriteEventLog(std::string_view source, WORD type, DWORD event_id,
                   std::string_view text);

}  // namespace mfd::win32
