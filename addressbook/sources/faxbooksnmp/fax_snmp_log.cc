#include "addressbook/sources/faxbooksnmp/fax_snmp_log.h"

#include <filesystem>

#include "platform/win32/folders.h"

namespace mfd::faxbooksnmp {

std::string FaxSnmpLogLine(const std::tm& local, const char* call, const char* object,
                           int code) {
  char line[512];
  std::snprintf(line, sizeof line, "%d-%d-%d \t%d:%d:%d \t%s \t%s \tError Code:%d \n",
                local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, call, object, code);
  return line;
}

FaxSnmpLog::FaxSnmpLog(bool enabled) {
  if (enabled) file_ = std::fopen(Path().c_str(), "a");
}

FaxSnmpLog::~FaxSnmpLog() {
  if (file_ != nullptr) std::fclose(file_);
}

std::string FaxSnmpLog::Path() {
  return (std::filesystem::path(win32::ProfileFolder()) / "bookview" / "ABVFaxSNMPLog.dat")
      .string();
}

void FaxSnmpLog::Write(const char* call, const char* object, int code) {
  if (file_ == nullptr) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = FaxSnmpLogLine(local, call, object, code);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace mfd::faxbooksnmp
