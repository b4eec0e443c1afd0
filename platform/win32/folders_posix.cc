/*
 * Works out the folder paths as strings and copies them into caller buffers under the Windows size
 * rules. The lookups read the environment afresh on every call, fall back to a source of their own
 * and trim trailing slashes. The documents lookup builds on the profile one, both to find the
 * settings file and to expand $HOME. The exported functions pass the temporary or system path
 * through one copy routine, where an empty path becomes an error.
 */
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"

namespace mfd::win32 {
namespace {

// A variable set to an empty string counts as unset, so the search moves on to the next name.
std::string FromEnvironment(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Sizes count characters, terminator included, for either character type: "/tmp/" with size 6 is
// copied and returns 5, while size 5 copies nothing and returns 6.
template <typename Char>
DWORD CopyOut(const std::basic_string<Char>& text, DWORD size, Char* buffer) {
  if (text.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr || text.size() + 1 > size) {
    return static_cast<DWORD>(text.size() + 1);
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char();
  return static_cast<DWORD>(text.size());
}

std::string TempPathWithSlash() {
  std::string folder = TempFolder();
  // The root already ends in its slash; adding another would give "//".
  return folder == "/" ? folder : folder + "/";
}

// The value of `name`="..." in a user-dirs.dirs text, its shell escapes
// undone; empty when the line is missing or the value is not quoted.
std::string UserDirsValue(const std::string& text, std::string_view name) {
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string::npos) line_end = text.size();
    std::string_view line(text.data() + line_start, line_end - line_start);
    line_start = line_end + 1;
    // The name must start the line and be followed directly by =", so commented-out or indented
    // lines are skipped.
    if (!line.starts_with(name) || line.substr(name.size()).rfind("=\"", 0) != 0) continue;
    std::string value;
    for (std::size_t i = name.size() + 2; i < line.size(); ++i) {
      if (line[i] == '"') return value;
      // Stepping over the backslash takes the next character literally, so \" does not end the
      // value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    return {};  // no closing quote
  }
  return {};
}

}  // namespace

std::string DocumentsFolder() {
  // The desktop's file is small; anything larger is no settings file.
  constexpr std::size_t kUserDirsLimit = 64 * 1024;
  const std::string profile = ProfileFolder();
  std::string config = FromEnvironment({"XDG_CONFIG_HOME"});
  if (config.empty()) config = profile + "/.config";
  const auto text = ReadRegularFile(config + "/user-dirs.dirs", kUserDirsLimit);
  if (!text.ok()) return profile;
  std::string value = UserDirsValue(*text, "XDG_DOCUMENTS_DIR");
  constexpr std::string_view kHome = "$HOME";
  // "$HOME/Docs" under profile "/home/u" becomes "/home/u/Docs"; "$HOMEWORK" stays unexpanded and
  // then fails the absolute-path check.
  if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    value = profile + value.substr(kHome.size());
  }
  if (!value.starts_with('/')) return profile;
  value = WithoutTrailingSlash(value);
  return value == "/" ? profile : value;
}

std::string ProfileFolder() {
  std::string folder = FromEnvironment({"USERPROFILE", "HOME"});
  if (folder.empty()) {
    passwd* entry = ::getpwuid(::getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) folder = entry->pw_dir;
  }
  return WithoutTrailingSlash(folder);
}

std::string TempFolder() {
  std::string folder = FromEnvironment({"TMPDIR", "TMP", "TEMP"});
  return WithoutTrailingSlash(folder.empty() ? "/tmp" : folder);
}

std::string SystemFolder() {
  std::string folder = FromEnvironment({"SYSTEM_FOLDER"});
  if (folder.empty()) {
    // The function's own address identifies the library that contains it.
    folder = ModulePathOf(reinterpret_cast<const void*>(&SystemFolder));
    // rfind gives npos when there is no slash; min turns that into the length, because erase
    // throws for a position past the end.
    folder.erase(std::min(folder.size(), folder.rfind('/')));
  }
  return WithoutTrailingSlash(folder);
}

}  // namespace mfd::win32

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
  return mfd::win32::CopyOut(mfd::win32::SystemFolder(), size, buffer);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return GetSystemDirectory(buffer, size); }

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return GetSystemDirectory(buffer, size); }

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return GetSystemDirectory(buffer, size); }

DWORD GetTempPath(DWORD size, LPSTR buffer) {
  return mfd::win32::CopyOut(mfd::win32::TempPathWithSlash(), size, buffer);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) { return GetTempPath(size, buffer); }

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  // Converted before copying, so the lengths count UTF-16 units rather than UTF-8 bytes.
  return mfd::win32::CopyOut(
      mfd::win32::Utf8ToUtf16(mfd::win32::TempPathWithSlash()), size, buffer);
}
