#include "addressbook/sources/contactdb/book_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mfd::contactdb {

BookStream::~BookStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool BookStream::Open(const std::filesystem::path& path, char mode) {
  if (fd_ >= 0 || (mode != 'r' && mode != 'w')) {
    fail_ = true;
    return false;
  }
  const int flags = (mode == 'w' ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    fail_ = true;
    return false;
  }
  fd_ = fd;
  path_ = path;
  return good();
}

bool BookStream::Close() {
  ClearState();
  if (fd_ < 0) {
    fail_ = true;
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  path_.clear();
  return true;
}

std::int64_t BookStream::ReadSomeAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (!good() || fd_ < 0 || offset < 0) {
    fail_ = true;
    return -1;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail_ = bad_ = true;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

BookStream::ReadResult BookStream::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  const std::int64_t got = ReadSomeAt(offset, out);
  if (got < 0) return ReadResult::kFailed;
  if (static_cast<std::size_t>(got) < out.size()) {
    MarkEnd();
    return ReadResult::kEnd;
  }
  return ReadResult::kOk;
}

bool BookStream::WriteAt(std::int64_t offset, std::span<const std::uint8_t> data) {
  if (!good() || fd_ < 0 || offset < 0) {
    fail_ = true;
    return false;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      fail_ = bad_ = true;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool BookStream::WriteInsideAt(std::int64_t offset, std::span<const std::uint8_t> data) {
  if (!good() || fd_ < 0) {
    fail_ = true;
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    fail_ = bad_ = true;
    return false;
  }
  if (offset >= info.st_size) return true;
  return WriteAt(offset, data);
}

}  // namespace mfd::contactdb
