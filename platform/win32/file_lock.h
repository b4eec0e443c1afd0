// An exclusive lock on a whole file, held across processes: stands in for
// LockFileEx where several processes read a file, change it and write it
// back, and each such sequence must see the last one's result.
//
// The lock is advisory (only other lock holders wait) and taken on a
// descriptor of its own, so it does not matter how the caller opens the
// file. It is held until the owner is destroyed, and the system drops it
// when the process dies, so a killed holder never leaves a file locked.
// Locks belong to an open file, not to a thread or a process: a second lock
// on a file already locked in the same process waits for the first one, so
// a holder must not lock the same file again (it would wait forever).
#pragma once

#include <filesystem>

#include "platform/base/result.h"

namespace mfd::win32 {

class FileLock {
 public:
  // Waits until no other holder has a lock on the existing file `path`,
  // then holds it. An error (kNotFound, kIo) when the file cannot be opened
  // or locked; nothing is held then.
  static Result<FileLock> Exclusive(const std::filesystem::path& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  void Release();

  int descriptor_ = -1;
};

}  // namespace mfd::win32
