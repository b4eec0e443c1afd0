// ABVFaxSNMPLog.dat in the profile's "bookview" folder: one line per failed
// SNMP request of a walk, appended while logging is on.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace mfd::faxbooksnmp {

// "<d>-<m>-<yyyy> \t<h>:<m>:<s> \t<call> \t<object> \tError Code:<code> \n";
// the object of a "snmp" line is a blank.
std::string FaxSnmpLogLine(const std::tm& local, const char* call, const char* object,
                           int code);

class FaxSnmpLog {
 public:
  // Opens the log for appending when `enabled` (creating the file, not its
  // folder); when it cannot be opened logging stays off.
  explicit FaxSnmpLog(bool enabled);
  ~FaxSnmpLog();
  FaxSnmpLog(const FaxSnmpLog&) = delete;
  FaxSnmpLog& operator=(const FaxSnmpLog&) = delete;

  static std::string Path();

  // WriteFaxSnmpLog: one line stamped with the local time.
  void Write(const char* call, const char* object, int code);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace mfd::faxbooksnmp
