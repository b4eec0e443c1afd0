// The fax printer's rendering kit as far as it meets the driver's user
// interface at a job start: it loads the printer's configuration file (the
// driver's faxui) by its full path, calls GuiStartJob with a zero-filled
// 0x8000-byte buffer and once more, with a buffer of the asked size, when
// the answer is 2; it puts the header and the document name into the
// DEVMODE's job-start text and appends the job-end text. Any other answer,
// or a second 2, fails the job as the kit does.
//
// In process (RunKitJob) a test can answer the dialogs the job start
// shows; the program renderkit runs one job in a process of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace mfd::test {

inline constexpr DWORD kKitFirstBuffer = 0x8000;

struct KitJob {
  std::string printer;
  DWORD job_id = 1;
  std::string document = "Document";
  // The job's whole DEVMODE; empty: the printer's own.
  std::vector<std::uint8_t> devmode;
};

struct KitRun {
  bool ok = false;            // the kit would go on with the job
  std::vector<int> results;   // GuiStartJob's answers in turn
  std::vector<DWORD> sizes;   // *size after each call
  std::string header;         // the header of the last answer 1
  std::string prefix;         // job-start text with header and name, then job-end text
  std::string error;          // why the job failed before a call
};

KitRun RunKitJob(const KitJob& job);

// The lines of a PJL text ("\r\n" ends each; a last line without it kept).
std::vector<std::string> PjlLines(std::string_view text);
// The value after `key` (e.g. "@PJL COMMENT QPLT PRINT SUBMISSIONID=") of
// the first line that starts with it.
std::optional<std::string> PjlValue(const std::vector<std::string>& lines, std::string_view key);

}  // namespace mfd::test
