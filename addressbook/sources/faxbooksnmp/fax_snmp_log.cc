/*
 * Formats log lines and appends them to a file in the books' folder. The constructor decides once
 * whether logging is on. The descriptor it leaves in file_ carries that decision, and Write
 * returns at once when there is none.
 */
#include "addressbook/sources/faxbooksnmp/fax_snmp_log.h"

#include <filesystem>

#include "common/abfiles/book_folder.h"
#include "platform/win32/private_file.h"

namespace mfd::faxbooksnmp {

std::string FaxSnmpLogLine(const std::tm& local, const char* call, const char* object,
                           int code) {
  char line[512];
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 print as month 1 of 2024, without
  // zero padding.
  std::snprintf(line, sizeof line, "%d-%d-%d \t%d:%d:%d \t%s \t%s \tError Code:%d \n",
                local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, call, object, code);
  return line;
}

FaxSnmpLog::FaxSnmpLog(bool enabled) {
  // In the books' folder, checked as the books are.
  if (!enabled || !abfiles::OwnBookFolder()) return;
  if (auto file = win32::OpenAppendLog(Path())) file_ = std::move(*file);
}

std::string FaxSnmpLog::Path() {
  return (abfiles::BookFolderPath().value_or(std::filesystem::path()) / "ABVFaxSNMPLog.dat")
      .string();
}

void FaxSnmpLog::Write(const char* call, const char* object, int code) {
  if (!file_) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string line = FaxSnmpLogLine(local, call, object, code);
  (void)win32::WriteAll(file_, line);
}

}  // namespace mfd::faxbooksnmp
