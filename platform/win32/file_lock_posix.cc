// flock(2) on a descriptor opened for the lock alone. Opened read-only and
// non-blocking, so a lock never creates a file or waits on a special one;
// closing the descriptor releases the lock.

#include "platform/win32/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace mfd::win32 {

Result<FileLock> FileLock::Exclusive(const std::filesystem::path& path) {
  int descriptor;
  do {
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    return MakeError(errno == ENOENT ? ErrorKind::kNotFound : ErrorKind::kIo,
                     "cannot open " + path.string() + " to lock it");
  }
  FileLock lock(descriptor);
  int locked;
  do {
    locked = ::flock(descriptor, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return MakeError(ErrorKind::kIo, "cannot lock " + path.string());
  return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace mfd::win32
