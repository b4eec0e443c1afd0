// ShellExecute over CreateProcess: the opener's command line carries the
// text as one quoted token, which CreateProcess splits back into exactly
// one argument (no shell in between).

#include "platform/win32/shell_execute.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace mfd::win32 {
namespace {

constexpr char kDefaultOpener[] = "xdg-open";
// How long the opener may take to say whether it could open the text.
constexpr DWORD kOpenerAnswerMs = 5000;
constexpr std::uintptr_t kStarted = 42;

// The result is a plain number carried in a handle type, as callers compare it with 32.
HINSTANCE Code(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// An empty DESKTOP_OPENER counts as unset.
std::string Opener() {
  const char* named = std::getenv("DESKTOP_OPENER");
  return named != nullptr && *named != '\0' ? named : kDefaultOpener;
}

}  // namespace

// Backslashes are counted and held back until the next character shows what they mean. Before a
// quote they are doubled and one more escapes the quote, so one backslash and a quote become three
// backslashes and a quote; before anything else they stay as they are.
std::string QuoteArgument(std::string_view argument) {
  std::string out = "\"";
  std::size_t slashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      out.append(slashes * 2 + 1, '\\');
    } else {
      out.append(slashes, '\\');
    }
    slashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled, or the last would escape the closing quote.
  out.append(slashes * 2, '\\');
  return out + "\"";
}

}  // namespace mfd::win32

HINSTANCE ShellExecute(void*, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int) {
  using mfd::win32::Code;
  const bool open = verb == nullptr || mfd::win32::EqualsNoCase(verb, "open");
  if (!open || file == nullptr || *file == '\0' || (parameters != nullptr && *parameters != '\0')) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  // The opener is quoted too, so a path with blanks stays one token.
  std::string line = mfd::win32::QuoteArgument(mfd::win32::Opener()) + " " +
                     mfd::win32::QuoteArgument(file);
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &info)) {
    return Code(ERROR_FILE_NOT_FOUND);
  }
  // Stands unless the opener ends within the wait and reports failure; a timeout leaves it
  // unchanged.
  std::uintptr_t result = mfd::win32::kStarted;
  if (WaitForSingleObject(info.hProcess, mfd::win32::kOpenerAnswerMs) == WAIT_OBJECT_0) {
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(info.hProcess, &exit_code) || exit_code != 0) result = SE_ERR_NOASSOC;
  }
  CloseHandle(info.hProcess);
  // Both fields may hold the same handle, which must be closed only once.
  if (info.hThread != info.hProcess) CloseHandle(info.hThread);
  return Code(result);
}
