/*
 * Resolves a path once with realpath, then walks the result from / down, checking the owner and
 * mode of each folder before opening the next name inside it. The checks read the open descriptor
 * rather than the path, so the folder checked is the one the next step goes through. The first
 * failed check or call ends the walk with an error naming the folder reached. Making missing
 * folders is a separate step that reports nothing.
 */
#include "platform/win32/checked_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace mfd::win32 {
namespace {

// The write bits of group and others: mode 0775 has one of them, 0755 none.
constexpr mode_t kOthersWriting = 022;

Error Refused(const std::string& path, const char* why) {
  return MakeError(ErrorKind::kInvalidArgument, path + " " + why);
}

Error SystemError(const std::string& what, const std::string& path, int error) {
  return MakeError(error == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo,
                   what + " " + path + ": " + std::strerror(error));
}

// A folder above: no other user (root aside) may rename or replace what is
// in it, so it is root's or ours, and writable by others only when sticky.
Result<void> CheckAncestor(const struct stat& info, const std::string& path) {
  if (!S_ISDIR(info.st_mode)) return Refused(path, "is not a folder");
  if (info.st_uid != 0 && info.st_uid != ::getuid()) {
    return Refused(path, "belongs to another user");
  }
  if ((info.st_mode & kOthersWriting) != 0 && (info.st_mode & S_ISVTX) == 0) {
    return Refused(path, "is writable by other users and not sticky");
  }
  return {};
}

// Stricter than CheckAncestor: a folder of root's is refused to any other user, and the sticky bit
// excuses nothing.
Result<void> CheckOwnFolder(const struct stat& info, const std::string& path) {
  if (!S_ISDIR(info.st_mode)) return Refused(path, "is not a folder");
  if (info.st_uid != ::getuid()) return Refused(path, "belongs to another user");
  if ((info.st_mode & kOthersWriting) != 0) return Refused(path, "is open to other users");
  return {};
}

Result<UniqueFd> OpenResolved(const std::string& path, FinalFolder last) {
  std::vector<std::string> parts;
  for (const auto& part : std::filesystem::path(path).relative_path()) {
    if (!part.empty()) parts.push_back(part.string());
  }
  std::string reached = "/";
  UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current) return SystemError("cannot open", reached, errno);
  // For /a/b the passes check /, /a and /a/b. i == parts.size() marks the last folder, so for "/"
  // itself, with no parts, the first pass is already the last.
  for (std::size_t i = 0;; ++i) {
    struct stat info {};
    if (::fstat(current.get(), &info) != 0) return SystemError("cannot inspect", reached, errno);
    if (i == parts.size() && last == FinalFolder::kOwnNoOthersWriting) {
      if (auto own = CheckOwnFolder(info, reached); !own) return own.error();
      return current;
    }
    if (auto ancestor = CheckAncestor(info, reached); !ancestor) return ancestor.error();
    if (i == parts.size()) return current;
    reached += (i > 0 ? "/" : "") + parts[i];
    const int fd = ::openat(current.get(), parts[i].c_str(),
                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      // ELOOP, ENOTDIR: a link or a file put there since the path was resolved.
      if (errno == ELOOP || errno == ENOTDIR) return Refused(reached, "is not a folder");
      return SystemError("cannot open", reached, errno);
    }
    current = UniqueFd(fd);
  }
}

}  // namespace

Result<CheckedFolder> OpenCheckedFolder(const std::string& path, FinalFolder last) {
  // Given a null buffer, realpath allocates the result itself, hence the free below.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return SystemError("cannot resolve", path, errno);
  CheckedFolder checked;
  checked.path = real;
  std::free(real);
  auto opened = OpenResolved(checked.path, last);
  if (!opened) return opened.error();
  checked.folder = std::move(*opened);
  return checked;
}

void MakeMissingFolders(const std::string& folder) {
  struct stat info {};
  // Anything already at the name, even a dangling link, ends the work here.
  if (::lstat(folder.c_str(), &info) == 0 || errno != ENOENT) return;
  // For /a/b this makes /a, then /a/b, since substr up to npos is the whole path. A folder already
  // there only makes its mkdir fail, which is ignored.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) return;
  }
}

}  // namespace mfd::win32
