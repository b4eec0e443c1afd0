// The automatic download's log, LogFile.txt: opened when the wizard starts
// an automatic download, a header with the settings, lines for every run
// and file, and a footer of statistics when the automatic download ends.
//
// At most one log per process. Every call here does nothing when no log is
// open (the file could not be made: the automatic download runs without a
// log). Lines are written in the ANSI code page with CRLF line ends, as a
// text-mode stream writes them.
//
// Threads: any thread may write. One lock, which lives as long as the
// library, covers every write and the open and close, so single writes never
// mix and a write racing the close either lands or is dropped whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"
#include "platform/win32/unique_fd.h"

inline constexpr char kLogFileName[] = "LogFile.txt";
// ADLogPrintf's buffer: a longer line is cut to one byte less.
inline constexpr std::size_t kLogLineBuffer = 780;

class CADLogger {
 public:
  CADLogger(mfd::win32::UniqueFd file, HMODULE language);
  virtual ~CADLogger() = default;
  CADLogger(const CADLogger&) = delete;
  CADLogger& operator=(const CADLogger&) = delete;

  // Writes all of `text` (UTF-8, "\n" line ends); 1 when every byte was
  // written, else 0. The caller holds the log lock.
  int Write(std::string_view text);
  HMODULE language() const { return language_; }

 private:
  mfd::win32::UniqueFd file_;
  HMODULE language_;
};

// Opens `folder` + "LogFile.txt" as a new empty log (an older file, or a link
// planted there, is replaced); labels come from `language` (QXLang.dll,
// owned by the caller and kept loaded while the log is open). A log already
// open is kept: what follows is appended to it.
void ADLogOpen(const std::string& folder, HMODULE language);
bool ADLogIsOpen();

// Formats like printf and writes the line. A line of more than 779 bytes is
// cut at a character boundary, keeping its final line end. Names, paths and
// error texts go in as arguments ("%s"), or through PercentEscaped, never as
// the format itself.
void ADLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `text` with every "%" doubled, for a text that must stand inside a format.
std::string PercentEscaped(std::string_view text);

// The header: the settings of the automatic download that starts now.
void ADLogWriteHeader(const std::string& device_name, const std::string& device_address,
                      const std::string& box_label, const std::string& target_folder,
                      int file_format, int shrink, int compression, int poll_minutes,
                      int delete_after);
// The footer with the ending statistics, then ADLogClose.
void ADLogWriteFooter(const std::string& status, const std::string& stop_time,
                      const std::string& count_text, const std::string& size_text);
void ADLogClose();

// The current local date and time as the log and the engine show it: the
// long date, a blank and the time; the date and a blank when the time fails;
// "" when the date fails.
std::string LocalDateTimeText();

// "%.2f MB", "%.2f KB" or "%.2f Bytes" for `bytes` (in KB below 1 MB,
// "Bytes" only for 0 and less).
std::string FormatSize(double bytes);
// Text 378 of `language` with the documents and pages done; "" without a
// language module.
std::string FormatCountText(HMODULE language, int documents, int pages);
