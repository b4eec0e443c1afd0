// Walks by descriptor: each folder is opened with openat(O_NOFOLLOW |
// O_DIRECTORY) from its parent's descriptor, its names are read first and
// then removed with unlinkat, which never follows a link. unlinkat without
// AT_REMOVEDIR removes a file or a link and refuses a folder (EISDIR), so
// what an entry is gets decided by the removal itself, never by an earlier
// look that a rename could make stale.

#include "platform/win32/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/win32/unique_fd.h"

namespace mfd::win32 {
namespace {

Error IoError(const std::string& what, const std::string& path, int error) {
  return MakeError(error == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo,
                   what + " " + path + ": " + std::strerror(error));
}

// Opens folder `name` of `parent` without following a link; -1 otherwise
// (errno: ELOOP or ENOTDIR for a link or another kind of file).
UniqueFd OpenSubfolder(int parent, const char* name) {
  int fd;
  do {
    fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

// The names inside the open folder `folder` ("." and ".." left out).
Result<std::vector<std::string>> NamesIn(const UniqueFd& folder, const std::string& path) {
  // fdopendir takes over its descriptor: give it its own.
  const int copy = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return IoError("cannot read", path, errno);
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    ::close(copy);
    return IoError("cannot read", path, error);
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return IoError("cannot read", path, error);
  return names;
}

// Removes what `what` asks of the contents of `folder` (at `path`, for
// messages), `depth` levels below the top. The first failure is kept; the
// walk goes on with the other entries.
Result<void> EmptyFolder(const UniqueFd& folder, const std::string& path,
                         FolderContents what, int depth) {
  auto names = NamesIn(folder, path);
  if (!names) return names.error();
  Result<void> outcome;
  auto keep_first = [&outcome](Error error) {
    if (outcome) outcome = std::move(error);
  };
  for (const std::string& name : *names) {
    const std::string inner = path + "/" + name;
    if (::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR) {
      keep_first(IoError("cannot remove", inner, errno));
      continue;
    }
    if (what == FolderContents::kFilesOnly) {
      keep_first(MakeError(ErrorKind::kIo, inner + " is a folder"));
      continue;
    }
    if (depth + 1 >= kMaxFolderDepth) {
      keep_first(MakeError(ErrorKind::kIo, inner + " lies too deep"));
      continue;
    }
    UniqueFd sub = OpenSubfolder(folder.get(), name.c_str());
    if (!sub) {
      // Replaced meanwhile (by a link, say): removed as it is now, or left.
      if (::unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        keep_first(IoError("cannot remove", inner, errno));
      }
      continue;
    }
    if (auto emptied = EmptyFolder(sub, inner, what, depth + 1); !emptied) {
      keep_first(emptied.error());
      continue;
    }
    if (::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      keep_first(IoError("cannot remove", inner, errno));
    }
  }
  return outcome;
}

}  // namespace

Result<void> RemoveFolder(const std::string& path, FolderContents what) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return MakeError(ErrorKind::kInvalidArgument, "\"" + path + "\" names no folder");
  }
  const std::string parent_path = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : trimmed.substr(0, slash);
  int parent_fd;
  do {
    parent_fd = ::open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (parent_fd < 0 && errno == EINTR);
  if (parent_fd < 0) return IoError("cannot open", parent_path, errno);
  const UniqueFd parent(parent_fd);

  UniqueFd folder = OpenSubfolder(parent.get(), name.c_str());
  if (!folder) {
    const int open_error = errno;
    struct stat info {};
    if (::fstatat(parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return IoError("cannot open", trimmed, errno);
    }
    if (S_ISLNK(info.st_mode)) {
      if (::unlinkat(parent.get(), name.c_str(), 0) == 0 || errno == ENOENT) return {};
      return IoError("cannot remove", trimmed, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
      return MakeError(ErrorKind::kInvalidArgument, trimmed + " is not a folder");
    }
    return IoError("cannot open", trimmed, open_error);
  }
  if (auto emptied = EmptyFolder(folder, trimmed, what, 0); !emptied) return emptied;
  if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    return IoError("cannot remove", trimmed, errno);
  }
  return {};
}

}  // namespace mfd::win32
