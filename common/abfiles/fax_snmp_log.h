// ABVFaxSNMPLog.dat in the profile's "bookview" folder: one line per failed
// SNMP request, appended while logging is on. The device-book reader and
// the viewer's device queries both write it; the viewer stamps its lines to
// the millisecond.
#pragma once

#include <ctime>
#include <string>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::abfiles {

enum class LogStamp {
  kSeconds,       // h:m:s (the device-book reader)
  kMilliseconds,  // h:m:s:ms (the viewer)
};

// "<d>-<m>-<yyyy> \t<h>:<m>:<s>[:<ms>] \t<call> \t<object> \tError Code:<code> \n";
// every number plain decimal; the object of a "snmp" line is a blank.
std::string FaxSnmpLogLine(const std::tm& local, int milliseconds, LogStamp stamp,
                           const char* call, const char* object, int code);
inline std::string FaxSnmpLogLine(const std::tm& local, const char* call, const char* object,
                                  int code) {
  return FaxSnmpLogLine(local, 0, LogStamp::kSeconds, call, object, code);
}

class FaxSnmpLog {
 public:
  // Opens the log for appending when `enabled` (creating the file 0600, not
  // its folder); when it cannot be opened, or the path holds a link or
  // another user's file, logging stays off.
  explicit FaxSnmpLog(bool enabled, LogStamp stamp = LogStamp::kSeconds);
  FaxSnmpLog(const FaxSnmpLog&) = delete;
  FaxSnmpLog& operator=(const FaxSnmpLog&) = delete;

  static std::string Path();
  // Makes the log empty (created when missing) in the checked book folder.
  static Result<void> Empty();

  bool is_open() const { return static_cast<bool>(file_); }
  // One line stamped with the local time.
  void Write(const char* call, const char* object, int code);

 private:
  win32::UniqueFd file_;
  LogStamp stamp_;
};

}  // namespace mfd::abfiles
