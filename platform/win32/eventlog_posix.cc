/*
 * Sends a report to syslog first and then, if a file is configured, appends it there. ReportEvent
 * resolves the handle to its source name, joins the strings and calls WriteEventLog, which also
 * works without a handle. The syslog outcome is not checked, so a false result from WriteEventLog
 * speaks only of the file. The lock covers the syslog calls alone; file appends run outside it.
 */
#include <fcntl.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/win32/eventlog.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/private_file.h"

namespace mfd::win32 {
namespace {

// Lets a source name sit in the handle table beside other kernel objects. It has no state to wait
// for, hence unwaitable and never signalled.
class EventSource : public internal::KernelObject {
 public:
  explicit EventSource(std::string source) : source_(std::move(source)) {}
  bool Waitable() const override { return false; }
  bool IsSignaled() override { return false; }
  const std::string& source() const { return source_; }

 private:
  std::string source_;
};

// EVENTLOG_SUCCESS and unknown values also read as "information".
const char* TypeName(WORD type) {
  switch (type) {
    case EVENTLOG_ERROR_TYPE:
      return "error";
    case EVENTLOG_WARNING_TYPE:
      return "warning";
    case EVENTLOG_AUDIT_SUCCESS:
      return "audit-success";
    case EVENTLOG_AUDIT_FAILURE:
      return "audit-failure";
    default:
      return "information";
  }
}

// An audit failure ranks between a warning and plain information; an audit success takes the
// default.
int Priority(WORD type) {
  switch (type) {
    case EVENTLOG_ERROR_TYPE:
      return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
      return LOG_WARNING;
    case EVENTLOG_AUDIT_FAILURE:
      return LOG_NOTICE;
    default:
      return LOG_INFO;
  }
}

}  // namespace

bool WriteEventLog(std::string_view source, WORD type, DWORD event_id,
                   std::string_view text) {
  std::string ident(source);
  // Shared by both outputs: id 7 with text "disk full" gives "event 7: disk full".
  std::string message = "event " + std::to_string(event_id) + ": " + std::string(text);
  {
    // openlog keeps the ident pointer: hold it (and the ident) under a lock.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    ::openlog(ident.c_str(), LOG_PID, LOG_USER);
    ::syslog(Priority(type), "%s", message.c_str());
    ::closelog();
  }
  const char* file = std::getenv("EVENTLOG_FILE");
  if (file == nullptr || *file == '\0') return true;
  time_t now = ::time(nullptr);
  tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = std::string(stamp) + " " + ident + " " + TypeName(type) +
                     " " + message;
  // One line per report, whole even with several writers.
  for (char& c : line) {
    // Covers breaks in the source name as well as the text, and must run before the terminating
    // newline is added.
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += '\n';
  // A link at the named file is refused, never written through; a new file
  // is made 0600.
  auto log = OpenAppendLog(file);
  return log && WriteAll(*log, line).ok();
}

}  // namespace mfd::win32

HANDLE RegisterEventSource(LPCSTR server_name, LPCSTR source) {
  if (server_name != nullptr && *server_name != '\0') {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (source == nullptr || *source == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return mfd::win32::internal::AddHandle(
      std::make_shared<mfd::win32::EventSource>(source));
}

HANDLE RegisterEventSourceA(LPCSTR server_name, LPCSTR source) {
  return RegisterEventSource(server_name, source);
}

BOOL DeregisterEventSource(HANDLE event_log) {
  // The type check comes first so that a handle to another kind of object is refused rather than
  // closed.
  if (!mfd::win32::internal::LookUpAs<mfd::win32::EventSource>(event_log)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(event_log);
}

BOOL ReportEvent(HANDLE event_log, WORD type, WORD, DWORD event_id, void*,
                 WORD num_strings, DWORD, LPCSTR* strings, LPVOID) {
  auto source = mfd::win32::internal::LookUpAs<mfd::win32::EventSource>(event_log);
  if (!source) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::string text;
  // A null array yields empty text and null entries are skipped: "disk", null, "full" becomes
  // "disk full".
  for (WORD i = 0; strings != nullptr && i < num_strings; ++i) {
    if (strings[i] == nullptr) continue;
    if (!text.empty()) text += ' ';
    text += strings[i];
  }
  if (!mfd::win32::WriteEventLog(source->source(), type, event_id, text)) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

BOOL ReportEventA(HANDLE event_log, WORD type, WORD category, DWORD event_id,
                  void* user_sid, WORD num_strings, DWORD data_size,
                  LPCSTR* strings, LPVOID raw_data) {
  return ReportEvent(event_log, type, category, event_id, user_sid, num_strings,
                     data_size, strings, raw_data);
}
