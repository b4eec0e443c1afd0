// Files and folders of the user's own, opened so that a link or a file
// another user planted beside them is never written through. Every file is
// created with mode 0600 and every folder with 0700, whatever the umask.
//
// - WritePrivateFile replaces a whole file: a new file beside the old one,
//   renamed over it. A link at the path is replaced, its target untouched.
// - OpenAppendLog opens a log for appending; OpenPrivateFile opens a file for
//   reading or update. Both refuse a link at the path (O_NOFOLLOW) and, after
//   opening, anything that is not a regular file owned by this user.
// - EnsureOwnFolder accepts a folder only when it is a real folder of this
//   user without the refused mode bits (or, if asked, with the bits it may
//   lose taken away).
//
// Failures come back as kNotFound (the file or folder is missing and was not
// to be created), kInvalidArgument (a link, another kind of file, another
// owner, refused mode bits) or kIo; the path's folder must exist.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::win32 {

enum class FolderAccess {
  kOwnerOnly,        // no group or other bits at all (runtime folders)
  kNoOthersWriting,  // group and others may read, never write (data folders)
  kClosedToOthers    // as kOwnerOnly, but a folder that others may read and
                     // never write (as an older version made it) loses its
                     // group and other bits instead of being refused
};

// Creates `path` with mode 0700 when it is missing (its parent must exist),
// then checks it with lstat (kClosedToOthers: through a descriptor opened
// without following a link, which also takes the bits away).
Result<void> EnsureOwnFolder(const std::string& path, FolderAccess access);

// Writes `bytes` to a new file beside `path` (mode 0600), flushes it to disk
// and renames it over `path`. On failure `path` is left as it was.
Result<void> WritePrivateFile(const std::string& path, std::string_view bytes);

// As WritePrivateFile, for a document of the user's (a download): before it
// takes the name the file gets UserDocumentMode(), the mode any program
// gives what it saves for the user, instead of staying private.
Result<void> WriteUserDocument(const std::string& path, std::string_view bytes);

// 0666 less this process's umask, read without changing it (the umask is
// the process's, shared by its threads); 0600 when it cannot be read.
std::uint32_t UserDocumentMode();
// Gives an open file of the user's UserDocumentMode(), for a document
// written privately beside its name and renamed over it at the end.
Result<void> GiveUserDocumentMode(const UniqueFd& file);

// Opens `path` for appending, creating it (0600) when missing.
Result<UniqueFd> OpenAppendLog(const std::string& path);

enum class OpenFor { kReading, kUpdate };
enum class IfMissing { kFail, kCreate };
// Opens `path` for reading or for reading and writing, without truncation;
// a missing file is created (0600) only with kCreate.
Result<UniqueFd> OpenPrivateFile(const std::string& path, OpenFor use, IfMissing missing);

// Whole jobs on an open file. Reads and writes retry interruptions and
// partial transfers; ReadAt stops early only at the end of the file and
// returns how many bytes it read.
Result<void> WriteAll(const UniqueFd& file, std::string_view bytes);
Result<std::size_t> ReadAt(const UniqueFd& file, std::uint64_t offset,
                           std::span<std::uint8_t> out);
Result<void> WriteAt(const UniqueFd& file, std::uint64_t offset,
                     std::span<const std::uint8_t> data);
Result<std::uint64_t> FileSize(const UniqueFd& file);

// Which file lies at a path and when it last changed, for a reader that keeps
// what it read while the file stays the same. A write changes the size or
// the modification time (to the file system's clock, which may lag the
// system clock by its granularity); a replaced file has another inode; a
// changed mode, owner or forged time changes the change time.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch of the system clock
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at `path` itself (a link is not followed);
// kNotFound when nothing is there.
Result<FileStamp> StampOf(const std::string& path);

// Reads a whole file that a caller or the user's environment names (links
// followed, any owner). Anything but a regular file (a FIFO, a device, a
// folder) is refused without blocking (kInvalidArgument), and so is a file of
// more than `limit` bytes, even one that grows while it is read (kTooLarge).
Result<std::string> ReadRegularFile(const std::string& path, std::size_t limit);

}  // namespace mfd::win32
