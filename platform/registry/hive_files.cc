#include "platform/registry/hive_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/win32/checked_folder.h"
#include "platform/win32/private_file.h"

namespace mfd::registry::internal {
namespace {

constexpr mode_t kGroupAndOthers = 077;
constexpr const char* kCompanions[] = {"-wal", "-shm"};

Error Refused(const std::string& path, const char* why) {
  return MakeError(ErrorKind::kInvalidArgument, path + " " + why);
}

Error SystemError(const std::string& what, const std::string& path, int error) {
  return MakeError(error == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo,
                   what + " " + path + ": " + std::strerror(error));
}

void CloseToOthers(const win32::UniqueFd& file) {
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && (info.st_mode & kGroupAndOthers) != 0) {
    ::fchmod(file.get(), info.st_mode & 07700);
  }
}

std::string ProcPath(const win32::UniqueFd& folder) {
  return "/proc/self/fd/" + std::to_string(folder.get());
}

// Opens `name` in the held folder under the private-file rules (no link, a
// regular file of this user), naming the real folder in errors.
Result<win32::UniqueFd> OpenInFolder(const win32::UniqueFd& folder, const std::string& folder_path,
                                     const std::string& name, win32::OpenFor use,
                                     win32::IfMissing missing) {
  const std::string pinned = ProcPath(folder);
  auto opened = win32::OpenPrivateFile(pinned + "/" + name, use, missing);
  if (opened) return opened;
  Error error = opened.error();
  if (const std::size_t at = error.message.find(pinned); at != std::string::npos) {
    error.message.replace(at, pinned.size(), folder_path);
  }
  return error;
}

// A -wal or -shm file may be missing; one that is there must be a regular
// file of this user, and loses its group and other bits. Checked by name
// without opening it: closing a descriptor of a file SQLite has open in
// this process would drop SQLite's locks on it.
Result<void> CheckCompanion(const win32::UniqueFd& folder, const std::string& folder_path,
                            const std::string& name) {
  const std::string path = folder_path + "/" + name;
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Result<void>() : SystemError("cannot inspect", path, errno);
  }
  if (!S_ISREG(info.st_mode)) return Refused(path, "is not a regular file");
  if (info.st_uid != ::getuid()) return Refused(path, "belongs to another user");
  if ((info.st_mode & kGroupAndOthers) != 0) {
    ::fchmodat(folder.get(), name.c_str(), info.st_mode & 07700, AT_SYMLINK_NOFOLLOW);
  }
  return {};
}

int VerbatimPathname(sqlite3_vfs*, const char* path, int size, char* out) {
  const std::size_t length = std::strlen(path);
  if (size < 0 || length >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, path, length + 1);
  return SQLITE_OK;
}

}  // namespace

Result<void> HiveFiles::CheckFolder(const std::string& folder) {
  win32::MakeMissingFolders(folder);
  auto opened = win32::OpenCheckedFolder(folder, win32::FinalFolder::kOwnNoOthersWriting);
  if (!opened) return opened.error();
  return {};
}

Result<HiveFiles> HiveFiles::Check(const std::string& database) {
  const std::filesystem::path path(database);
  const std::string folder = path.parent_path().string();
  win32::MakeMissingFolders(folder);
  auto opened = win32::OpenCheckedFolder(folder, win32::FinalFolder::kOwnNoOthersWriting);
  if (!opened) return opened.error();
  HiveFiles files;
  files.folder_path_ = std::move(opened->path);
  files.folder_ = std::move(opened->folder);
  files.name_ = path.filename().string();
  files.sqlite_path_ = ProcPath(files.folder_) + "/" + files.name_;
  // O_PATH descriptors cannot change modes: the folder is opened again for that.
  CloseToOthers(win32::UniqueFd(::openat(files.folder_.get(), ".", O_RDONLY | O_DIRECTORY |
                                                                       O_CLOEXEC)));

  auto database_file = OpenInFolder(files.folder_, files.folder_path_, files.name_,
                                    win32::OpenFor::kUpdate, win32::IfMissing::kCreate);
  if (!database_file && database_file.error().kind != ErrorKind::kInvalidArgument) {
    // A read-only hive: SQLite opens it for reading and refuses writes.
    database_file = OpenInFolder(files.folder_, files.folder_path_, files.name_,
                                 win32::OpenFor::kReading, win32::IfMissing::kFail);
  }
  if (!database_file) return database_file.error();
  CloseToOthers(*database_file);
  files.database_ = std::move(*database_file);
  for (const char* suffix : kCompanions) {
    if (auto checked = CheckCompanion(files.folder_, files.folder_path_, files.name_ + suffix);
        !checked) {
      return checked.error();
    }
  }
  return files;
}

// SQLite opened the database by name in the held folder, which only this
// user (and root) can change: the name still holding the file checked, which
// cannot have been reused for another file while it is held, means SQLite
// has that file.
Result<void> HiveFiles::VerifyOpened() const {
  const std::string database = folder_path_ + "/" + name_;
  struct stat checked {};
  struct stat named {};
  if (::fstat(database_.get(), &checked) != 0) return SystemError("cannot inspect", database, errno);
  if (::fstatat(folder_.get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    return Refused(database, "is gone since it was checked");
  }
  if (named.st_dev != checked.st_dev || named.st_ino != checked.st_ino) {
    return Refused(database, "was replaced since it was checked");
  }
  for (const char* suffix : kCompanions) {
    if (auto checked = CheckCompanion(folder_, folder_path_, name_ + suffix); !checked) {
      return checked.error();
    }
  }
  return {};
}

const char* PinnedVfs() {
  static const char* const name = [] {
    static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
    vfs.zName = "mfd-pinned";
    vfs.xFullPathname = VerbatimPathname;
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
  }();
  return name;
}

}  // namespace mfd::registry::internal
