/*
 * Opens, reads, writes and stamps files through POSIX calls, reporting failures as Result errors
 * instead of exceptions or errno. Opening for use goes through OpenChecked, which examines the
 * descriptor it got rather than the name it was given. Replacing a whole file goes through
 * WriteBesideAndRename, so a reader of the path finds the old content or the new, not a mixture.
 * The descriptor helpers (WriteAll, ReadAt, WriteAt) loop because one system call may move fewer
 * bytes than asked or be interrupted by a signal. UserDocumentMode rests on ReadRegularFile, which
 * has looser checks than OpenChecked.
 */
#include "platform/win32/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace mfd::win32 {
namespace {

// Takes the error number by value, so the string building below cannot disturb it.
Error SystemError(const std::string& what, const std::string& path, int error) {
  // ELOOP: a link (O_NOFOLLOW); EISDIR, ENXIO: a folder, a FIFO or device.
  const bool wrong_kind = error == ELOOP || error == EISDIR || error == ENXIO;
  // A missing file keeps a kind of its own so that callers can tell it from a failure: ENOENT
  // gives kNotFound, ELOOP gives kInvalidArgument, EACCES gives kIo.
  const ErrorKind kind = error == ENOENT ? ErrorKind::kNotFound
                         : wrong_kind    ? ErrorKind::kInvalidArgument
                                         : ErrorKind::kIo;
  return MakeError(kind, what + " " + path + ": " + std::strerror(error));
}

Error Refused(const std::string& path, const char* why) {
  return MakeError(ErrorKind::kInvalidArgument, path + " " + why);
}

// The checks every file opened here passes after open().
Result<UniqueFd> CheckedFile(UniqueFd file, const std::string& path) {
  struct stat info {};
  // Inspects the descriptor, not the path: the name could be pointed at another file between
  // open() and a check by name.
  if (::fstat(file.get(), &info) != 0) return SystemError("cannot inspect", path, errno);
  if (!S_ISREG(info.st_mode)) return Refused(path, "is not a regular file");
  if (info.st_uid != ::getuid()) return Refused(path, "belongs to another user");
  return file;
}

// The mode 0600 matters when `flags` has O_CREAT and the file is new; an existing file keeps its
// mode. O_NOFOLLOW covers the last part of the path, while links among its parent folders are
// still followed.
Result<UniqueFd> OpenChecked(const std::string& path, int flags) {
  int fd;
  do {
    // O_NONBLOCK: a FIFO planted at the path must not block the open.
    fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemError("cannot open", path, errno);
  UniqueFd file(fd);
  auto checked = CheckedFile(std::move(file), path);
  if (!checked) return checked;
  // Regular files ignore O_NONBLOCK, but leave the descriptor plain.
  ::fcntl(checked->get(), F_SETFL, ::fcntl(checked->get(), F_GETFL) & ~O_NONBLOCK);
  return checked;
}

// A folder of this user's that others may read but not write: no one else
// can have put anything in it, so it is closed rather than refused.
Result<void> CloseOwnFolder(const std::string& path) {
  // The folder is held open so that the checks and the fchmod below act on one and the same
  // folder, whatever happens to the name meanwhile.
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    // SystemError would file ENOTDIR under kIo; a wrong kind of object at the path is reported as
    // kInvalidArgument, as elsewhere here.
    if (errno == ENOTDIR) return Refused(path, "is not a folder");
    return SystemError("cannot open", path, errno);
  }
  struct stat info {};
  if (::fstat(folder.get(), &info) != 0) return SystemError("cannot inspect", path, errno);
  if (info.st_uid != ::getuid()) return Refused(path, "belongs to another user");
  // Tested before the mode is changed, since closing a folder does not remove what others could
  // already have put there. 0775 & 022 is 020 and is refused; 0755 & 022 is 0 and goes on to be
  // closed.
  if ((info.st_mode & 022) != 0) return Refused(path, "is open to other users");
  // The mask 07700 drops the group and other bits but keeps the owner's and the special ones:
  // 02755 becomes 02700.
  if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), info.st_mode & 07700) != 0) {
    return SystemError("cannot close", path, errno);
  }
  return {};
}

}  // namespace

Result<void> EnsureOwnFolder(const std::string& path, FolderAccess access) {
  // EEXIST says that something has the name, not that it is a folder, so the checks below run for
  // a new and an old folder alike. Parent folders are not created.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return SystemError("cannot create", path, errno);
  }
  if (access == FolderAccess::kClosedToOthers) return CloseOwnFolder(path);
  struct stat info {};
  // lstat() describes a link itself, so a link to a folder fails the S_ISDIR test instead of being
  // followed.
  if (::lstat(path.c_str(), &info) != 0) return SystemError("cannot inspect", path, errno);
  if (!S_ISDIR(info.st_mode)) return Refused(path, "is not a folder");
  if (info.st_uid != ::getuid()) return Refused(path, "belongs to another user");
  // With mode 0750, kOwnerOnly refuses (0750 & 077 is 050), while the looser mask accepts it (0750
  // & 022 is 0).
  const mode_t refused = access == FolderAccess::kOwnerOnly ? 077 : 022;
  if ((info.st_mode & refused) != 0) return Refused(path, "is open to other users");
  return {};
}

namespace {

// A new file beside `path` (0600), given `mode` when not 0600, flushed and
// renamed over `path`.
Result<void> WriteBesideAndRename(const std::string& path, std::string_view bytes, mode_t mode) {
  // Staying in the same folder keeps both names on one file system, which rename() needs.
  // mkostemp() fills in the X's in place, so afterwards this string is the real name used by the
  // later steps.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return SystemError("cannot create a file beside", path, errno);
  UniqueFd file(fd);
  // `written` carries the first failure; the steps after it are skipped, and the clean-up at the
  // end runs.
  Result<void> written = WriteAll(file, bytes);
  // fchmod() is not subject to the umask, so `mode` must already have it taken out, as
  // UserDocumentMode() does.
  if (written && mode != 0600 && ::fchmod(file.get(), mode) != 0) {
    written = SystemError("cannot set the mode of", temporary, errno);
  }
  // Flushed before the rename: otherwise a crash could leave the new name on a file whose data had
  // not reached the disk.
  if (written && ::fsync(file.get()) != 0) written = SystemError("cannot flush", temporary, errno);
  // Closed by hand because close() can report a late write error. release() gives up ownership
  // first, so the descriptor is not closed a second time.
  if (written && ::close(file.release()) != 0) {
    written = SystemError("cannot write", temporary, errno);
  }
  // rename() replaces a link at `path` itself, never what it points at.
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = SystemError("cannot replace", path, errno);
  }
  // After a failure the file at `path` is as it was, and the partly written one is removed.
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace

Result<void> WritePrivateFile(const std::string& path, std::string_view bytes) {
  return WriteBesideAndRename(path, bytes, 0600);
}

// The mode comes from the umask, not from a file already at `path`, whose own mode is lost when it
// is replaced.
Result<void> WriteUserDocument(const std::string& path, std::string_view bytes) {
  return WriteBesideAndRename(path, bytes, UserDocumentMode());
}

std::uint32_t UserDocumentMode() {
  // umask() itself would change it for every thread while it is read.
  auto status = ReadRegularFile("/proc/self/status", 1 << 16);
  // The leading newline ties the match to the start of a line.
  constexpr std::string_view kField = "\nUmask:";
  const std::size_t at = status ? status->find(kField) : std::string::npos;
  // When the umask cannot be learned, the document is kept to its owner.
  if (at == std::string::npos) return 0600;
  // The value is octal, and strtoul() skips the blank before it. A mask of 0022 gives 0666 & ~022
  // = 0644; 0077 gives 0600.
  const std::uint32_t mask = static_cast<std::uint32_t>(
      std::strtoul(status->c_str() + at + kField.size(), nullptr, 8));
  return 0666 & ~mask;
}

Result<void> GiveUserDocumentMode(const UniqueFd& file) {
  if (::fchmod(file.get(), UserDocumentMode()) != 0) {
    return MakeError(ErrorKind::kIo, std::string("cannot set a document's mode: ") +
                                         std::strerror(errno));
  }
  return {};
}

// O_APPEND puts each write at the current end of the file, and without O_TRUNC an existing log is
// kept.
Result<UniqueFd> OpenAppendLog(const std::string& path) {
  return OpenChecked(path, O_WRONLY | O_APPEND | O_CREAT);
}

Result<UniqueFd> OpenPrivateFile(const std::string& path, OpenFor use, IfMissing missing) {
  // Existing content is not truncated for either use. Without kCreate a missing file comes back as
  // kNotFound.
  const int flags = (use == OpenFor::kUpdate ? O_RDWR : O_RDONLY) |
                    (missing == IfMissing::kCreate ? O_CREAT : 0);
  return OpenChecked(path, flags);
}

Result<void> WriteAll(const UniqueFd& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since retrying a write that makes no progress could loop
    // forever. Bytes written before a failure stay in the file.
    if (n <= 0) return MakeError(ErrorKind::kIo, std::string("cannot write: ") + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Returns fewer bytes than `out` holds when the file ends first: 20 bytes asked for at offset 90
// of a 100-byte file give 10. pread() leaves the descriptor's own position alone.
Result<std::size_t> ReadAt(const UniqueFd& file, std::uint64_t offset,
                           std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(file.get(), out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return MakeError(ErrorKind::kIo, std::string("cannot read: ") + std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Not for a descriptor from OpenAppendLog: on Linux, pwrite() on an O_APPEND file appends whatever
// the offset.
Result<void> WriteAt(const UniqueFd& file, std::uint64_t offset,
                     std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::pwrite(file.get(), data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return MakeError(ErrorKind::kIo, std::string("cannot write: ") + std::strerror(errno));
    done += static_cast<std::size_t>(put);
  }
  return {};
}

Result<std::uint64_t> FileSize(const UniqueFd& file) {
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return MakeError(ErrorKind::kIo, std::string("cannot inspect: ") + std::strerror(errno));
  }
  return static_cast<std::uint64_t>(info.st_size);
}

// Device and inode tell which file is at the path, so a replacement by rename shows even when size
// and times agree. The change time also moves when a program sets the modification time back. A
// link is stamped as itself.
Result<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return MakeError(errno == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo,
                     std::string("cannot inspect: ") + std::strerror(errno));
  }
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
                   nanoseconds(info.st_ctim)};
}

// Unlike OpenChecked this follows links and accepts files of other users, as reading /proc needs
// no ownership of the file. O_NONBLOCK lets the open of a FIFO return, so that the S_ISREG test
// can refuse it.
Result<std::string> ReadRegularFile(const std::string& path, std::size_t limit) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemError("cannot open", path, errno);
  UniqueFd file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return SystemError("cannot inspect", path, errno);
  if (!S_ISREG(info.st_mode)) return Refused(path, "is not a regular file");
  const Error too_large =
      MakeError(ErrorKind::kTooLarge, path + " is larger than " + std::to_string(limit) + " bytes");
  if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large;
  // The reported size is a first guess: files under /proc report 0, and a file may grow while it
  // is read. The extra byte leaves room for the read that finds the end, so a file of the reported
  // size needs no growth.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t done = 0;
  for (;;) {
    // Room is made before reading, because a read of zero bytes would return 0 and look like the
    // end. From a size of 0 the buffer goes 1, 2, 4 and so on up to limit + 1; filling that last
    // byte proves the file too large.
    if (done == bytes.size()) {
      if (bytes.size() > limit) return too_large;
      bytes.resize(std::min(limit + 1, bytes.size() * 2));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemError("cannot read", path, errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done > limit) return too_large;
  bytes.resize(done);
  return bytes;
}

}  // namespace mfd::win32
