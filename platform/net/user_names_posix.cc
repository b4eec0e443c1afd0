// User name from the password database, computer name from uname's host
// name.

#include "platform/net/user_names.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/win32/error.h"

namespace {

// Copies `text` with its terminator into a buffer of `*size`; `counted`
// says whether the success size counts the terminator.
BOOL CopyOut(const std::optional<std::string>& text, LPSTR buffer, LPDWORD size,
             DWORD too_small, bool counted) {
  if (buffer == nullptr || size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Both failures so far leave *size untouched; from here on it is written, by a short buffer or
  // by success.
  if (!text) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // For the name "abc" needed is 4: a *size of 3 fails and becomes 4, while a *size of 4 copies
  // and becomes 4 if counted, else 3.
  const DWORD needed = static_cast<DWORD>(text->size() + 1);
  if (*size < needed) {
    *size = needed;
    SetLastError(too_small);
    return FALSE;
  }
  std::memcpy(buffer, text->c_str(), needed);
  *size = counted ? needed : needed - 1;
  return TRUE;
}

}  // namespace

namespace mfd::net {

std::optional<std::string> UserName() {
  long limit = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit, hence the fallback size. The entry's strings
  // point into scratch, so it must outlive the copy made in the return.
  std::vector<char> scratch(limit > 0 ? static_cast<std::size_t>(limit) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry still gives a return of 0, with found left null, so both are tested.
  if (::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr || found->pw_name[0] == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

std::optional<std::string> ComputerName() {
  utsname names{};
  if (::uname(&names) != 0 || names.nodename[0] == '\0') return std::nullopt;
  std::string host(names.nodename);
  // Without a dot find gives npos and substr keeps the whole name; a leading dot leaves nothing,
  // which the next check turns away.
  host = host.substr(0, host.find('.'));
  if (host.empty()) return std::nullopt;
  if (host.size() > MAX_COMPUTERNAME_LENGTH) host.resize(MAX_COMPUTERNAME_LENGTH);
  return host;
}

}  // namespace mfd::net

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  return CopyOut(mfd::net::UserName(), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  return CopyOut(mfd::net::ComputerName(), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}
