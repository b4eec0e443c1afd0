// Every step below the root is a descriptor opened from its parent's
// descriptor with O_PATH | O_NOFOLLOW | O_DIRECTORY (search rights suffice), so a link swapped in at a step
// at any moment is refused by the open itself; the last name is acted on
// with the *at call that never follows it (O_EXCL creation, fstatat with
// AT_SYMLINK_NOFOLLOW, unlinkat).

#include "platform/win32/contained_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mfd::win32 {
namespace {

Error StepError(const std::string& what, std::string_view name, int error) {
  // ELOOP, ENOTDIR: a link or a file where a folder should be.
  const ErrorKind kind = error == ENOENT                      ? ErrorKind::kNotFound
                         : error == ELOOP || error == ENOTDIR ? ErrorKind::kInvalidArgument
                                                              : ErrorKind::kIo;
  return MakeError(kind, what + " " + std::string(name) + ": " + std::strerror(error));
}

// The components of `relative`, or an error for a refused name.
Result<std::vector<std::string>> Components(std::string_view relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = relative.find('/', start);
    const std::string_view part = relative.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != part.npos) {
      return MakeError(ErrorKind::kInvalidArgument,
                       "refused name inside a folder: \"" + std::string(relative) + "\"");
    }
    parts.emplace_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

int OpenFolderAt(int parent, const char* name) {
  int fd;
  do {
    fd = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

enum class Missing { kFail, kMake };

// Opens the folder that holds the last component of `parts` (the root when
// there is one component), making missing folders with kMake.
Result<UniqueFd> OpenParent(const std::string& root, const std::vector<std::string>& parts,
                            Missing missing) {
  UniqueFd folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return StepError("cannot open the folder", root, errno);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const char* name = parts[i].c_str();
    if (missing == Missing::kMake && ::mkdirat(folder.get(), name, 0777) != 0 && errno != EEXIST) {
      return StepError("cannot make the folder", parts[i], errno);
    }
    UniqueFd next(OpenFolderAt(folder.get(), name));
    if (!next) return StepError("cannot open the folder", parts[i], errno);
    folder = std::move(next);
  }
  return folder;
}

}  // namespace

Result<void> MakeContainedFolders(const std::string& root, std::string_view relative) {
  auto parts = Components(relative);
  if (!parts) return parts.error();
  // A trailing empty part stands for the last folder itself.
  parts->emplace_back(".");
  auto folder = OpenParent(root, *parts, Missing::kMake);
  if (!folder) return folder.error();
  return {};
}

Result<UniqueFd> OpenContainedFolder(const std::string& root, std::string_view relative) {
  std::vector<std::string> parts;
  if (!relative.empty()) {
    auto named = Components(relative);
    if (!named) return named.error();
    parts = std::move(*named);
  }
  parts.emplace_back(".");
  return OpenParent(root, parts, Missing::kFail);
}

Result<UniqueFd> CreateContainedFile(const std::string& root, std::string_view relative) {
  auto parts = Components(relative);
  if (!parts) return parts.error();
  auto folder = OpenParent(root, *parts, Missing::kFail);
  if (!folder) return folder.error();
  int fd;
  do {
    fd = ::openat(folder->get(), parts->back().c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) {
    return MakeError(ErrorKind::kBusy, "already there: " + std::string(relative));
  }
  if (fd < 0) return StepError("cannot create", parts->back(), errno);
  return UniqueFd(fd);
}

bool ContainedEntryExists(const std::string& root, std::string_view relative) {
  auto parts = Components(relative);
  if (!parts) return false;
  auto folder = OpenParent(root, *parts, Missing::kFail);
  if (!folder) return false;
  struct stat info {};
  return ::fstatat(folder->get(), parts->back().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<void> RemoveContainedFile(const std::string& root, std::string_view relative) {
  auto parts = Components(relative);
  if (!parts) return parts.error();
  auto folder = OpenParent(root, *parts, Missing::kFail);
  if (!folder) return folder.error();
  // Without AT_REMOVEDIR unlinkat refuses a folder (EISDIR) and removes a
  // link itself.
  if (::unlinkat(folder->get(), parts->back().c_str(), 0) != 0) {
    if (errno == EISDIR) {
      return MakeError(ErrorKind::kInvalidArgument, "a folder: " + std::string(relative));
    }
    return StepError("cannot remove", parts->back(), errno);
  }
  return {};
}

namespace {

bool IsOneName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos &&
         name.find('\0') == name.npos;
}

}  // namespace

bool EntryExistsIn(const UniqueFd& folder, std::string_view name) {
  if (!IsOneName(name)) return false;
  struct stat info {};
  return ::fstatat(folder.get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<void> RemoveFileIn(const UniqueFd& folder, std::string_view name) {
  if (!IsOneName(name)) {
    return MakeError(ErrorKind::kInvalidArgument, "refused name: \"" + std::string(name) + "\"");
  }
  if (::unlinkat(folder.get(), std::string(name).c_str(), 0) != 0) {
    if (errno == EISDIR) return MakeError(ErrorKind::kInvalidArgument, "a folder: " + std::string(name));
    return StepError("cannot remove", name, errno);
  }
  return {};
}

bool NameTakenByOthers(const UniqueFd& folder, std::string_view name) {
  if (!IsOneName(name)) return false;
  struct stat entry {}, held {};
  if (::fstatat(folder.get(), std::string(name).c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (S_ISDIR(entry.st_mode)) return true;
  if (::fstat(folder.get(), &held) != 0) return true;
  return (held.st_mode & S_ISVTX) != 0 && entry.st_uid != ::geteuid();
}

std::string CurrentPathOf(const UniqueFd& folder) {
  const std::string link = "/proc/self/fd/" + std::to_string(folder.get());
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return {};
  return std::string(target.data(), static_cast<std::size_t>(length));
}

}  // namespace mfd::win32
