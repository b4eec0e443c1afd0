#include "platform/win32/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/win32/folders.h"
#include "platform/win32/private_file.h"

namespace mfd::win32 {
namespace {

// XDG_RUNTIME_DIR when it is what the login manager promises: a folder of
// ours that nobody else can enter. It may itself be reached through a link.
std::string UsableXdgRuntimeDir() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value == nullptr || value[0] != '/') return {};
  struct stat info {};
  if (::stat(value, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) return "localhost";
  std::string safe;
  for (const char* c = name; *c != '\0'; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '-' || *c == '.';
    safe.push_back(plain ? *c : '_');
  }
  return safe.empty() ? "localhost" : safe;
}

}  // namespace

Result<std::string> PrivateRuntimeFolder() {
  std::string folder;
  if (std::string xdg = UsableXdgRuntimeDir(); !xdg.empty()) {
    folder = xdg + "/mfd";
  } else {
    const std::string profile = ProfileFolder();
    if (profile.empty() || profile.front() != '/') {
      return MakeError(ErrorKind::kNotFound, "no runtime folder and no profile folder");
    }
    folder = profile + "/.mfd-run-" + HostName();
  }
  if (auto checked = EnsureOwnFolder(folder, FolderAccess::kOwnerOnly); !checked) {
    return checked.error();
  }
  return folder;
}

Result<std::string> PrivateRuntimeFolder(std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return MakeError(ErrorKind::kInvalidArgument, "not a plain folder name");
  }
  auto base = PrivateRuntimeFolder();
  if (!base) return base;
  std::string folder = *base + "/" + std::string(name);
  if (auto checked = EnsureOwnFolder(folder, FolderAccess::kOwnerOnly); !checked) {
    return checked.error();
  }
  return folder;
}

}  // namespace mfd::win32
