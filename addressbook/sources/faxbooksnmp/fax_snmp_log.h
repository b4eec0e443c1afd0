// ABVFaxSNMPLog.dat in the profile's "bookview" folder: one line per failed
// SNMP request of a walk, appended while logging is on.
#pragma once

#include <ctime>
#include <string>

#include "platform/win32/unique_fd.h"

namespace mfd::faxbooksnmp {

// "<d>-<m>-<yyyy> \t<h>:<m>:<s> \t<call> \t<object> \tError Code:<code> \n";
// the object of a "snmp" line is a blank.
std::string FaxSnmpLogLine(const std::tm& local, const char* call, const char* object,
                           int code);

class FaxSnmpLog {
 public:
  // Opens the log for appending when `enabled` (creating the file 0600, not
  // its folder); when it cannot be opened, or the path holds a link or
  // another user's file, logging stays off.
  explicit FaxSnmpLog(bool enabled);
  FaxSnmpLog(const FaxSnmpLog&) = delete;
  FaxSnmpLog& operator=(const FaxSnmpLog&) = delete;

  static std::string Path();

  // WriteFaxSnmpLog: one line stamped with the local time.
  void Write(const char* call, const char* object, int code);

 private:
  win32::UniqueFd file_;
};

}  // namespace mfd::faxbooksnmp
