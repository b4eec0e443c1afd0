#include "platform/win32/runtime_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win32/checked_folder.h"
#include "platform/win32/folders.h"
#include "platform/win32/trace.h"

namespace mfd::win32 {
namespace {

Error RefusedFolder(const std::string& path, const char* why) {
  return MakeError(ErrorKind::kInvalidArgument, path + " " + why);
}

// The checks of a folder opened here: ours, and closed to everyone else.
Result<void> CheckOwnFolder(const UniqueFd& folder, const std::string& path) {
  struct stat info {};
  if (::fstat(folder.get(), &info) != 0) {
    return MakeError(ErrorKind::kIo, "cannot inspect " + path + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) return RefusedFolder(path, "is not a folder");
  if (info.st_uid != ::getuid()) return RefusedFolder(path, "belongs to another user");
  if ((info.st_mode & 077) != 0) return RefusedFolder(path, "is open to other users");
  return {};
}

// Why the folder `name` in `parent` (AT_FDCWD: a path) did not open. One
// that another user closed to us is refused as theirs, like one we could
// open and inspect, and not taken for a failure to open.
Error CannotOpen(int parent, const std::string& name, int at_flags, const std::string& path,
                 int error) {
  if (error == ELOOP || error == ENOTDIR) return RefusedFolder(path, "is not a folder");
  struct stat info {};
  if (error == EACCES && ::fstatat(parent, name.c_str(), &info, at_flags) == 0 &&
      info.st_uid != ::getuid()) {
    return RefusedFolder(path, "belongs to another user");
  }
  return MakeError(ErrorKind::kIo, "cannot open " + path + ": " + std::strerror(error));
}

// Opens `name` in `parent` (made 0700 when missing) without following a
// link, and checks it.
Result<UniqueFd> OpenOwnFolderAt(const UniqueFd& parent, const std::string& name,
                                 const std::string& path) {
  if (::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
    return MakeError(ErrorKind::kIo, "cannot create " + path + ": " + std::strerror(errno));
  }
  const int fd =
      ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return CannotOpen(parent.get(), name, AT_SYMLINK_NOFOLLOW, path, errno);
  UniqueFd folder(fd);
  if (auto checked = CheckOwnFolder(folder, path); !checked) return checked.error();
  return folder;
}

// Whether `folder`, open as `opened`, is reached by checked_folder.h's
// ancestor rule: no other user can rename a folder above it.
bool AncestorsHold(const UniqueFd& opened, const std::string& folder) {
  auto checked = OpenCheckedFolder(folder, FinalFolder::kOwnNoOthersWriting);
  struct stat held {}, reached {};
  return checked && ::fstat(opened.get(), &held) == 0 &&
         ::fstat(checked->folder.get(), &reached) == 0 && held.st_dev == reached.st_dev &&
         held.st_ino == reached.st_ino;
}

// XDG_RUNTIME_DIR, opened, when it is what the login manager promises: a
// folder of ours, itself no link, that nobody else can enter or rename.
UniqueFd UsableXdgRuntimeDir(std::string* path) {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value == nullptr || value[0] != '/') return UniqueFd();
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || !CheckOwnFolder(fd, folder) || !AncestorsHold(fd, folder)) {
    static std::atomic<bool> traced{false};
    if (!traced.exchange(true)) {
      Trace("runtime folder: XDG_RUNTIME_DIR %s is not a private folder of this user; "
            "using the profile folder",
            folder.c_str());
    }
    return UniqueFd();
  }
  *path = folder;
  return fd;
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

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Result<RuntimeFolder> OpenBase() {
  std::string base;
  UniqueFd parent = UsableXdgRuntimeDir(&base);
  std::string name = "mfd";
  if (!parent) {
    base = ProfileFolder();
    if (base.empty() || base.front() != '/') {
      return MakeError(ErrorKind::kNotFound, "no runtime folder and no profile folder");
    }
    // The profile folder may be reached through a link; it must be this
    // user's, writable by no one else, below folders that pass the
    // ancestor rule, and is held from there on.
    auto checked = OpenCheckedFolder(base, FinalFolder::kOwnNoOthersWriting);
    if (!checked) return checked.error();
    parent = std::move(checked->folder);
    name = ".mfd-run-" + HostName();
  }
  const std::string path = base + "/" + name;
  auto folder = OpenOwnFolderAt(parent, name, path);
  if (!folder) return folder.error();
  return RuntimeFolder(std::move(*folder), path);
}

// A refusal says why once per process: every later use fails the same way.
Error TraceRefusal(Error error) {
  static std::atomic<bool> traced{false};
  if (error.kind == ErrorKind::kInvalidArgument && !traced.exchange(true)) {
    Trace("runtime folder refused: %s", error.message.c_str());
  }
  return error;
}

}  // namespace

RuntimeFolder::RuntimeFolder(UniqueFd folder, std::string shown)
    : folder_(std::move(folder)),
      path_("/proc/self/fd/" + std::to_string(folder_.get())),
      shown_(std::move(shown)) {}

Result<RuntimeFolder> OpenPrivateRuntimeFolder(std::string_view name) {
  if (!PlainName(name)) return MakeError(ErrorKind::kInvalidArgument, "not a plain folder name");
  auto base = OpenBase();
  if (!base) return TraceRefusal(base.error());
  const std::string path = base->shown() + "/" + std::string(name);
  auto folder = OpenOwnFolderAt(base->descriptor(), std::string(name), path);
  if (!folder) return TraceRefusal(folder.error());
  return RuntimeFolder(std::move(*folder), path);
}

Result<RuntimeFolder> OpenOwnFolderIn(const RuntimeFolder& parent, std::string_view name) {
  if (!PlainName(name)) return MakeError(ErrorKind::kInvalidArgument, "not a plain folder name");
  const std::string path = parent.shown() + "/" + std::string(name);
  auto folder = OpenOwnFolderAt(parent.descriptor(), std::string(name), path);
  if (!folder) return folder.error();
  return RuntimeFolder(std::move(*folder), path);
}

Result<RuntimeFolder> OpenTempRoot() {
  const std::string temp = TempFolder();
  auto checked = OpenCheckedFolder(temp, FinalFolder::kLikeAbove);
  if (checked) return RuntimeFolder(std::move(checked->folder), checked->path);
  if (checked.error().kind != ErrorKind::kInvalidArgument) return checked.error();
  static std::atomic<bool> traced{false};
  if (!traced.exchange(true)) {
    Trace("temporary folder %s refused (%s): using the runtime folder", temp.c_str(),
          checked.error().message.c_str());
  }
  return OpenPrivateRuntimeFolder("tmp");
}

Result<std::string> PrivateRuntimeFolder() {
  auto base = OpenBase();
  if (!base) return TraceRefusal(base.error());
  return base->shown();
}

Result<std::string> PrivateRuntimeFolder(std::string_view name) {
  auto folder = OpenPrivateRuntimeFolder(name);
  if (!folder) return folder.error();
  return folder->shown();
}

}  // namespace mfd::win32
