/*
 * Formats and appends log lines, with the decision to log made once, in the constructor. It opens
 * the file only when logging is enabled and the book folder passes its check; Write then looks
 * only at whether file_ is held. Emptying the log works on the path and needs no instance.
 */
#include "common/abfiles/fax_snmp_log.h"

#include <chrono>
#include <filesystem>

#include "common/abfiles/book_folder.h"
#include "platform/win32/private_file.h"

namespace mfd::abfiles {

std::string FaxSnmpLogLine(const std::tm& local, int milliseconds, LogStamp stamp,
                           const char* call, const char* object, int code) {
  char time[64];
  if (stamp == LogStamp::kMilliseconds) {
    std::snprintf(time, sizeof time, "%d:%d:%d:%d", local.tm_hour, local.tm_min, local.tm_sec,
                  milliseconds);
  } else {
    std::snprintf(time, sizeof time, "%d:%d:%d", local.tm_hour, local.tm_min, local.tm_sec);
  }
  char line[512];
  // std::tm counts months from 0 and years from 1900, so tm_mon 0 prints as 1 and tm_year 100 as
  // 2000.
  std::snprintf(line, sizeof line, "%d-%d-%d \t%s \t%s \t%s \tError Code:%d \n", local.tm_mday,
                local.tm_mon + 1, local.tm_year + 1900, time, call, object, code);
  return line;
}

FaxSnmpLog::FaxSnmpLog(bool enabled, LogStamp stamp) : stamp_(stamp) {
  // In the books' folder, checked as the books are.
  if (!enabled || !OwnBookFolder()) return;
  // A failed open is not reported; file_ stays empty and Write returns at once.
  if (auto file = win32::OpenAppendLog(Path())) file_ = std::move(*file);
}

std::string FaxSnmpLog::Path() {
  // Without a profile folder this is the bare file name; the constructor and Empty do not get that
  // far, as OwnBookFolder fails first.
  return (BookFolderPath().value_or(std::filesystem::path()) / "ABVFaxSNMPLog.dat").string();
}

Result<void> FaxSnmpLog::Empty() {
  if (!OwnBookFolder()) return MakeError(ErrorKind::kNotFound, "no book folder");
  return win32::WritePrivateFile(Path(), "");
}

void FaxSnmpLog::Write(const char* call, const char* object, int code) {
  if (!file_) return;
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the current second: 1234567 leaves 567.
  int milliseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string line = FaxSnmpLogLine(local, milliseconds, stamp_, call, object, code);
  (void)win32::WriteAll(file_, line);
}

}  // namespace mfd::abfiles
