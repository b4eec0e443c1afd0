/*
 * Keeps one process-wide text log: ADLogOpen creates it, the line functions append to it, and
 * ADLogWriteFooter or ADLogClose ends it. Lines are put together from texts of the language module
 * given at opening, formatted by ADLogPrintf or passed on as they are, and reach CADLogger::Write
 * through WriteToLog. One mutex guards the logger pointer and is taken anew for each step, so a
 * closed log simply swallows lines. The functions at the end build date, size and count texts and
 * need no open log.
 */
#include "boxclient/autodownload/ad_log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/lang_text.h"
#include "boxclient/shlib_exception.h"
#include "platform/locale/locale.h"
#include "platform/win32/private_file.h"
#include "platform/win32/system_time.h"
#include "platform/win32/text.h"

namespace {

// Language texts of the header and footer.
constexpr UINT kLogTitle = 426;
constexpr UINT kSettingsTitle = 427;
constexpr UINT kDeviceLabel = 74;
constexpr UINT kAddressLabel = 428;
constexpr UINT kBoxLabel = 392;
constexpr UINT kFolderLabel = 95;
constexpr UINT kFormatLabel = 393;
constexpr UINT kShrinkLabel = 141;
constexpr UINT kCompressionLabel = kADCompressionLabel;
constexpr UINT kIntervalLabel = 395;
constexpr UINT kDeleteLabel = 510;
constexpr UINT kSavedLabel = 429;
constexpr UINT kStatusLabel = 430;
constexpr UINT kStopTimeLabel = 431;
constexpr UINT kCountLabel = 399;
constexpr UINT kSizeLabel = 400;
constexpr UINT kCountText = 378;
// Texts of the engine's lines.
constexpr UINT kRetryNotice = 504;
constexpr UINT kRunStart = 457;
constexpr UINT kServiceDisabled = 311;
constexpr UINT kNoConnection = 329;
constexpr UINT kUnknownError = 330;
constexpr UINT kPathTooLong = 515;
constexpr UINT kSavedAs = 464;
constexpr UINT kPageSavedAs = 465;
constexpr UINT kFailed = 502;
constexpr UINT kDeleted = 458;
constexpr UINT kRunEnd = 459;
constexpr UINT kStopped = 381;
constexpr UINT kProductName = 355;
constexpr UINT kNoDeviceTime = 516;

// 77 stars and the line end, 78 bytes in all.
const std::string kStarLine = std::string(77, '*') + "\n";

// A null logger means that no log is open. The mutex is not recursive, so code holding it must not
// call WriteToLog, LogLanguage, LogText or ADLogIsOpen, which lock it themselves.
struct LogState {
  std::mutex lock;
  std::unique_ptr<CADLogger> logger;
};

// Lives as long as the library, so a write from the run thread never meets
// a lock that a close has just destroyed.
LogState& Log() {
  static LogState state;
  return state;
}

// Writes `text` to the open log, if any.
void WriteToLog(std::string_view text) {
  LogState& log = Log();
  const std::lock_guard<std::mutex> hold(log.lock);
  // The pointer is tested again under the lock, because the log may have been closed since the
  // caller's ADLogIsOpen check. The result of Write is dropped: a failed write does not stop the
  // caller.
  if (log.logger) log.logger->Write(text);
}

// The lock is released on return, before the handle is used to load texts. The module therefore
// has to stay loaded as long as lines may still be written.
HMODULE LogLanguage() {
  LogState& log = Log();
  const std::lock_guard<std::mutex> hold(log.lock);
  return log.logger ? log.logger->language() : nullptr;
}

// `text` cut to at most `limit` bytes without splitting a UTF-8 character;
// a final line end is kept.
std::string CutLine(std::string text, std::size_t limit) {
  // Past this test the text is not empty, so back() is valid. `limit` must be at least 1, or limit
  // - 1 below would wrap around.
  if (text.size() <= limit) return text;
  const bool line_end = text.back() == '\n';
  // One byte is set aside for the line end: with a limit of 10, a 12-byte line ending in '\n' is
  // cut to at most 9 bytes and gets its '\n' back.
  text.resize(mfd::win32::CutUtf8(text, line_end ? limit - 1 : limit).size());
  if (line_end) text += '\n';
  return text;
}

// Formats in two passes, the first only measuring, so that the text may have any length;
// ADLogPrintf does the cutting afterwards.
std::string VFormat(const char* format, va_list arguments) {
  va_list measure;
  // The measuring pass uses up its argument list, so it works on a copy and leaves `arguments` for
  // the second pass.
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // Covers a formatting error (negative) as well as an empty result.
  if (length <= 0) return {};
  // The extra byte takes the terminating zero that vsnprintf writes; the last resize drops it
  // again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Label `id` followed by the separator, the first argument of every
// labelled line.
std::string Label(HMODULE language, UINT id) {
  return LoadLangText(id, language) + LoadLangText(kADSeparatorText, language);
}

// Id 0 stands for no text; a header line then ends right after its separator.
std::string TextOrEmpty(UINT id, HMODULE language) {
  return id == 0 ? std::string() : LoadLangText(id, language);
}

// Text `id` of the open log's language module; "" without a log.
std::string LogText(UINT id) {
  const HMODULE language = LogLanguage();
  return language == nullptr ? std::string() : LoadLangText(id, language);
}

std::string ErrorOrUnknown(const std::string& error_text) {
  return error_text.empty() ? LogText(kUnknownError) : error_text;
}

// Texts 381 and 355, " - " and the error, as a format that may show the
// three ending texts.
void EndingLine(const char* lead, const std::string& error_text, const std::string& stop_time,
                const std::string& count_text, const std::string& size_text) {
  // Texts 381 and 355 are part of the format and may hold up to three "%s";
  // the error text is not.
  const std::string format = lead + LogText(kStopped) + LogText(kProductName) + " - " +
                             PercentEscaped(ErrorOrUnknown(error_text)) + "\n";
  // All three texts are passed whatever the format holds, as printf ignores surplus arguments. If
  // the texts hold a single "%s", only the stop time shows.
  ADLogPrintf(format.c_str(), stop_time.c_str(), count_text.c_str(), size_text.c_str());
}

}  // namespace

CADLogger::CADLogger(mfd::win32::UniqueFd file, HMODULE language)
    : file_(std::move(file)), language_(language) {}

// Stores the text in the ANSI code page with each '\n' as "\r\n", so callers must pass a bare
// '\n': a "\r\n" would be stored as "\r\r\n". Returns 1 when everything was written, else 0.
int CADLogger::Write(std::string_view text) {
  std::string stored;
  stored.reserve(text.size() + 8);
  for (const char c : mfd::win32::ToAnsi(text)) {
    if (c == '\n') stored += '\r';
    stored += c;
  }
  return mfd::win32::WriteAll(file_, stored) ? 1 : 0;
}

// A failure at any step leaves the logger null, and later log calls then do nothing.
void ADLogOpen(const std::string& folder, HMODULE language) {
  LogState& log = Log();
  const std::lock_guard<std::mutex> hold(log.lock);
  // An open log wins: a second call changes neither its folder nor its language.
  if (log.logger) return;
  std::string path = folder;
  // "/a" and "/a/" give the same path; an empty folder gives the bare file name, relative to the
  // current directory.
  if (!path.empty() && path.back() != '/') path += '/';
  path += kLogFileName;
  // A new empty file in place of an older log (or of a link planted there).
  if (!mfd::win32::WritePrivateFile(path, "")) return;
  auto file = mfd::win32::OpenAppendLog(path);
  if (!file) return;
  log.logger = std::make_unique<CADLogger>(std::move(*file), language);
}

// The answer may be out of date as soon as the lock is released, so callers use it only to skip
// needless work.
bool ADLogIsOpen() {
  LogState& log = Log();
  const std::lock_guard<std::mutex> hold(log.lock);
  return log.logger != nullptr;
}

// The format often comes from a language text, so its placeholders must match the arguments in
// number, type and order. Only lines written this way are cut to kLogLineBuffer - 1 bytes;
// WriteToLog on its own does not cut.
void ADLogPrintf(const char* format, ...) {
  if (format == nullptr || !ADLogIsOpen()) return;
  va_list arguments;
  va_start(arguments, format);
  std::string line = VFormat(format, arguments);
  va_end(arguments);
  WriteToLog(CutLine(std::move(line), kLogLineBuffer - 1));
}

// Doubles each '%' for text that becomes part of a format: "50% full" turns into "50%% full",
// which printf shows as "50% full" again.
std::string PercentEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

void ADLogWriteHeader(const std::string& device_name, const std::string& device_address,
                      const std::string& box_label, const std::string& target_folder,
                      int file_format, int shrink, int compression, int poll_minutes,
                      int delete_after) {
  if (!ADLogIsOpen()) return;
  const HMODULE language = LogLanguage();
  const auto labelled = [&](UINT label, const std::string& value) {
    // Values go in as arguments and not as part of the format, so a '%' in a device or folder name
    // comes out unchanged.
    ADLogPrintf("%s%s\n", Label(language, label).c_str(), value.c_str());
  };
  WriteToLog(kStarLine);
  WriteToLog(LoadLangText(kLogTitle, language));
  WriteToLog(kStarLine);
  WriteToLog(LoadLangText(kSettingsTitle, language));
  labelled(kDeviceLabel, device_name);
  labelled(kAddressLabel, device_address);
  labelled(kBoxLabel, box_label);
  labelled(kFolderLabel, target_folder);
  labelled(kFormatLabel, TextOrEmpty(FileFormatTextId(file_format), language));
  labelled(kShrinkLabel, LoadLangText(shrink != 0 ? kADOnText : kADOffText, language));
  labelled(kCompressionLabel, TextOrEmpty(CompressionTextId(compression), language));
  // The only header line with a number; the unit's text is chosen by the count of minutes.
  ADLogPrintf("%s%d %s\n", Label(language, kIntervalLabel).c_str(), poll_minutes,
              LoadLangText(ADMinutesTextFor(poll_minutes), language).c_str());
  labelled(kDeleteLabel, LoadLangText(delete_after != 0 ? kADYesText : kADNoText, language));
  labelled(kSavedLabel, LocalDateTimeText());
  WriteToLog(kStarLine);
}

void ADLogWriteFooter(const std::string& status, const std::string& stop_time,
                      const std::string& count_text, const std::string& size_text) {
  if (!ADLogIsOpen()) return;
  const HMODULE language = LogLanguage();
  WriteToLog(kStarLine);
  ADLogPrintf("%s%s\n", Label(language, kStatusLabel).c_str(), status.c_str());
  ADLogPrintf("%s%s\n", Label(language, kStopTimeLabel).c_str(), stop_time.c_str());
  ADLogPrintf("%s%s\n", Label(language, kCountLabel).c_str(), count_text.c_str());
  ADLogPrintf("%s%s\n", Label(language, kSizeLabel).c_str(), size_text.c_str());
  WriteToLog(kStarLine);
  // Ends the log, so later lines are dropped until the next ADLogOpen. ADLogClose takes the lock
  // itself, which is free between the writes above.
  ADLogClose();
}

void ADLogClose() {
  LogState& log = Log();
  const std::lock_guard<std::mutex> hold(log.lock);
  log.logger.reset();
}

void ADLogSeparatorLine() {
  if (ADLogIsOpen()) WriteToLog(std::string(61, '-') + "\n");
}

void ADLogRetryNotice() {
  if (ADLogIsOpen()) WriteToLog(LogText(kRetryNotice));
}

// The language text is the format here and receives `now` as its one string argument.
void ADLogRunStartLine(const std::string& now) {
  if (ADLogIsOpen()) ADLogPrintf(LogText(kRunStart).c_str(), now.c_str());
}

// Codes other than these two write nothing.
void ADLogConnectionErrorLine(DWORD code) {
  if (!ADLogIsOpen()) return;
  // The texts carry no line end of their own.
  if (code == kServiceDisabledCode) WriteToLog(LogText(kServiceDisabled) + "\n");
  if (code == kNoConnectionCode) WriteToLog(LogText(kNoConnection) + "\n");
}

// Three pieces form one line. No line end is added after `system_text`, so it has to bring its
// own.
void ADLogFolderErrorLines(const std::string& path, const std::string& system_text) {
  if (!ADLogIsOpen()) return;
  WriteToLog("\n" + path);
  WriteToLog("-->");
  WriteToLog(system_text);
}

void ADLogPathTooLongLines(const std::string& path) {
  if (!ADLogIsOpen()) return;
  WriteToLog(path);
  WriteToLog("-->");
  WriteToLog(LogText(kPathTooLong));
  WriteToLog("\n");
}

void ADLogFileLine(const std::string& document, const std::string& file,
                   const std::string& size_text) {
  if (!ADLogIsOpen()) return;
  // An empty size text marks a file that could not be saved, and the failure text takes its place.
  // The conditional yields a temporary string that lives until the call returns, so its c_str()
  // stays valid.
  ADLogPrintf(LogText(kSavedAs).c_str(), document.c_str(), file.c_str(),
              (size_text.empty() ? LogText(kFailed) : size_text).c_str());
}

void ADLogPageFileLine(const std::string& document, int page, const std::string& file,
                       const std::string& size_text) {
  if (!ADLogIsOpen()) return;
  // Unlike the line for whole documents, this format takes the page number as an integer in second
  // place.
  ADLogPrintf(LogText(kPageSavedAs).c_str(), document.c_str(), page, file.c_str(),
              (size_text.empty() ? LogText(kFailed) : size_text).c_str());
}

void ADLogDeleteLine(const std::string& document) {
  if (ADLogIsOpen()) ADLogPrintf(LogText(kDeleted).c_str(), document.c_str());
}

void ADLogDocumentFailureLine(const std::string& folder, const std::string& name,
                              const std::string& error_text) {
  if (!ADLogIsOpen()) return;
  // Trailing slashes are removed and one is put back, so "/a/b//" and "doc" give "/a/b/doc". An
  // empty folder leaves the bare name.
  std::string where = folder;
  while (!where.empty() && where.back() == '/') where.pop_back();
  if (!where.empty()) where += '/';
  ADLogPrintf("%s %s %s %s %s\n", (where + name).c_str(), LogText(kADSeparatorText).c_str(),
              LogText(kFailed).c_str(), "-", error_text.c_str());
}

void ADLogWriterErrorLine(const std::string& error_text) {
  if (ADLogIsOpen()) ADLogPrintf("%s\n", error_text.c_str());
}

void ADLogRunEndLine() {
  if (ADLogIsOpen()) WriteToLog("\n" + LogText(kRunEnd));
}

void ADLogStopLine(const std::string& error_text, const std::string& stop_time,
                   const std::string& count_text, const std::string& size_text) {
  // The leading "\n" sets this line off from what came before; ADLogRetryLine writes the same line
  // without it.
  if (ADLogIsOpen()) EndingLine("\n", error_text, stop_time, count_text, size_text);
}

void ADLogRetryLine(const std::string& error_text, const std::string& stop_time,
                    const std::string& count_text, const std::string& size_text) {
  if (ADLogIsOpen()) EndingLine("", error_text, stop_time, count_text, size_text);
}

// `no_device_time` takes precedence over `error_text`. Nothing is formatted here, so the error
// text needs no PercentEscaped.
void ADLogFailureLine(const std::string& error_text, bool no_device_time) {
  if (!ADLogIsOpen()) return;
  WriteToLog(LogText(kStopped) + LogText(kProductName) + " - " +
             (no_device_time ? LogText(kNoDeviceTime) : ErrorOrUnknown(error_text)) + "\n");
}

std::string LocalDateTimeText() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char date[100] = {};
  if (GetDateFormat(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE | LOCALE_USE_CP_ACP, &now, nullptr,
                    date, sizeof date) == 0) {
    // Without a date the whole result is empty, while a failed time below still leaves the date,
    // followed by a space.
    return {};
  }
  char time[100] = {};
  if (GetTimeFormat(LOCALE_SYSTEM_DEFAULT, LOCALE_USE_CP_ACP, &now, nullptr, time,
                    sizeof time) == 0) {
    time[0] = '\0';
  }
  return std::string(date) + " " + time;
}

std::string FormatSize(double bytes) {
  const double k = bytes / 1024;
  char text[64];
  if (k >= 1024) {
    std::snprintf(text, sizeof text, "%.2f MB", k / 1024);
  } else if (k > 0) {
    std::snprintf(text, sizeof text, "%.2f KB", k);
  } else {
    std::snprintf(text, sizeof text, "%.2f Bytes", k);
  }
  return text;
}

// Uses the module passed in, not the log's. The language text must take two integers, documents
// before pages; a result too long for the buffer is cut.
std::string FormatCountText(HMODULE language, int documents, int pages) {
  if (language == nullptr) return {};
  const std::string format = LoadLangText(kCountText, language);
  char text[kLogLineBuffer];
  std::snprintf(text, sizeof text, format.c_str(), documents, pages);
  return text;
}
