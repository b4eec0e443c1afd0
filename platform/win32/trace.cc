/*
 * Formats diagnostic text and writes it to standard error while TRACE is non-empty. The
 * OutputDebugString forms go through Trace to TraceV, which measures and formats the text, then
 * hands it to WriteLine.
 */
#include "platform/win32/trace.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/text.h"

namespace mfd {
namespace {

void WriteLine(const char* text) {
  std::string line = "[" + std::to_string(::getpid()) + ":" +
                     std::to_string(::syscall(SYS_gettid)) + "] " + text;
  if (line.empty() || line.back() != '\n') line += '\n';
  // One write so that lines of several threads and processes stay whole.
  std::size_t done = 0;
  // write may accept only part of the line; the loop continues from there and drops the rest on an
  // error.
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool TraceEnabled() {
  const char* value = std::getenv("TRACE");
  return value != nullptr && *value != '\0';
}

void TraceV(const char* format, va_list args) {
  if (!TraceEnabled() || format == nullptr) return;
  va_list copy;
  // Measuring uses up a va_list, so it works on a copy and `args` stays fresh for the real pass.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return;
  // Room for vsnprintf's terminator: "abc" takes 4 bytes, then shrinks to 3.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(length));
  WriteLine(text.c_str());
}

void Trace(const char* format, ...) {
  if (!TraceEnabled()) return;
  va_list args;
  va_start(args, format);
  TraceV(format, args);
  va_end(args);
}

}  // namespace mfd

void OutputDebugString(LPCSTR text) {
  if (text != nullptr) mfd::Trace("%s", text);
}

void OutputDebugStringA(LPCSTR text) { OutputDebugString(text); }

void OutputDebugStringW(LPCWSTR text) {
  // Tested here as well to skip the UTF-8 conversion when tracing is off.
  if (text != nullptr && mfd::TraceEnabled()) {
    mfd::Trace("%s", mfd::win32::Utf16ToUtf8(text).c_str());
  }
}
