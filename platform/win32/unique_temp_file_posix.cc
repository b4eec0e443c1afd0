#include "platform/win32/unique_temp_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/win32/folders.h"

namespace mfd::win32 {

void RandomBytes(std::span<std::uint8_t> out) {
  std::size_t got = 0;
  while (got < out.size()) {  // interrupted or short: draw the rest
    const ssize_t n = ::getrandom(out.data() + got, out.size() - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
}

std::string RandomNameSuffix() {
  std::array<std::uint8_t, 8> bytes{};
  RandomBytes(bytes);
  std::string suffix;
  for (const std::uint8_t byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    suffix += hex;
  }
  return suffix;
}

Result<UniqueTempFile> UniqueTempFile::CreateIn(const std::string& folder, std::string_view prefix,
                                                const NameDraw& draw) {
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
    std::string path = folder + "/" + std::string(prefix) + draw();
    // O_EXCL fails on any existing name, a link (even a dangling one) included.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // whatever the umask
      return UniqueTempFile(std::move(path), UniqueFd(fd));
    }
    error = errno == EINTR ? EEXIST : errno;
  }
  return MakeError(ErrorKind::kIo,
                   "cannot create a temporary file in " + folder + ": " + std::strerror(error));
}

Result<UniqueTempFile> UniqueTempFile::Create(std::string_view prefix) {
  return CreateIn(TempFolder(), prefix);
}

UniqueTempFile::UniqueTempFile(UniqueTempFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), file_(std::move(other.file_)) {}

UniqueTempFile& UniqueTempFile::operator=(UniqueTempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

UniqueTempFile::~UniqueTempFile() { Remove(); }

Result<void> UniqueTempFile::RenameOver(const std::string& target) {
  if (path_.empty()) return MakeError(ErrorKind::kInvalidArgument, "no temporary file to rename");
  if (::fsync(file_.get()) != 0 || ::rename(path_.c_str(), target.c_str()) != 0) {
    return MakeError(ErrorKind::kIo, "cannot rename " + path_ + " to " + target + ": " +
                                         std::strerror(errno));
  }
  path_.clear();
  return {};
}

void UniqueTempFile::Remove() {
  file_.reset();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace mfd::win32
