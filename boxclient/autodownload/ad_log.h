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

// The engine's lines, each from the log's language texts with the names,
// paths and error texts as the engine has them (written unchanged, never
// taken as formats). `document` and `file` are relative to the target
// folder ("folder/name" or "name"); `folder` is a folder's name as the
// device has it, "" at the box's top level. An empty error text stands for
// text 330 (an error record holding code 0).
void ADLogSeparatorLine();                           // 61 "-", at the start of every run
void ADLogRetryNotice();                             // text 504, a run that is a retry
void ADLogRunStartLine(const std::string& now);      // text 457 with the run's start time
void ADLogConnectionErrorLine(DWORD code);           // text 311 (1260), 329 (2250), else none
// A folder's directory could not be made: its full path, "-->" and the
// system's text for the error, in three writes.
void ADLogFolderErrorLines(const std::string& path, const std::string& system_text);
// Target folder and relative path run past 256 characters: the full path,
// "-->", text 515 and a line end, in four writes.
void ADLogPathTooLongLines(const std::string& path);
// A multi-page file finished (its size text) or failed (`size_text` empty:
// text 502).
void ADLogFileLine(const std::string& document, const std::string& file,
                   const std::string& size_text);
// A per-page file written (its size text) or failed (empty: text 502).
void ADLogPageFileLine(const std::string& document, int page, const std::string& file,
                       const std::string& size_text);
void ADLogDeleteLine(const std::string& document);  // text 458: deleted from the box
// A document failed outside its pages: "folder/name: failed - error".
void ADLogDocumentFailureLine(const std::string& folder, const std::string& name,
                              const std::string& error_text);
void ADLogWriterErrorLine(const std::string& error_text);  // a file failed while failing
void ADLogRunEndLine();                                    // a line end, then text 459
// A run failed inside its walk (stop line: a line end first) or before its
// thread started and will be retried (retry line); texts 381 and 355 may
// show the stop time, the count text and the size text, in that order.
void ADLogStopLine(const std::string& error_text, const std::string& stop_time,
                   const std::string& count_text, const std::string& size_text);
void ADLogRetryLine(const std::string& error_text, const std::string& stop_time,
                    const std::string& count_text, const std::string& size_text);
// A run that could not start, for good: text 516 when the device gave no
// time information, else the error's text.
void ADLogFailureLine(const std::string& error_text, bool no_device_time);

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
