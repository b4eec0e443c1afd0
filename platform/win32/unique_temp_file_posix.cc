/*
 * Creates scratch files under randomly drawn names and later renames or removes them by name,
 * relative to a folder descriptor the object owns. Create passes to CreateIn and that to CreateAt,
 * where names are drawn and tried. A non-empty name_ marks a file that still has to be removed: a
 * rename clears it and a move empties it in the source, so the destructor's Remove unlinks only
 * what is still temporary.
 */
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
  // An error leaves `got` as it was, so the same range is asked for again. If a request for 8
  // bytes yields 5, the next one asks for 3 at offset 5. An empty span makes no call.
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
    // Two digits and the terminator snprintf writes. The zero padding keeps the length fixed: byte
    // 0x0a gives "0a", so 8 bytes make 16 characters.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    suffix += hex;
  }
  return suffix;
}

namespace {

// A descriptor of its own for the folder `folder` holds (any kind of
// folder descriptor): reopened through /proc, so it is an O_PATH one
// whatever `folder` was opened for.
UniqueFd OwnFolder(const UniqueFd& folder) {
  // An empty `folder` gives "/proc/self/fd/-1", which cannot be opened, and O_DIRECTORY refuses a
  // descriptor of anything but a folder. Both come back as an empty UniqueFd with errno set for
  // the caller's message.
  const std::string held = "/proc/self/fd/" + std::to_string(folder.get());
  return UniqueFd(::open(held.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

Result<UniqueTempFile> UniqueTempFile::CreateAt(const UniqueFd& folder, std::string_view prefix,
                                                const NameDraw& draw) {
  UniqueFd own = OwnFolder(folder);
  if (!own) {
    return MakeError(ErrorKind::kIo, std::string("cannot hold the folder of a temporary file: ") +
                                         std::strerror(errno));
  }
  const std::string shown = "/proc/self/fd/" + std::to_string(own.get());
  // Starting at EEXIST lets the loop begin; any other error ends it at once. When all attempts
  // meet taken names, EEXIST is what the message reports.
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
    std::string name = std::string(prefix) + draw();
    // O_EXCL fails on any existing name, a link (even a dangling one) included.
    const int fd = ::openat(own.get(), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);  // whatever the umask
      // Built before the return, which moves `name` away.
      std::string path = shown + "/" + name;
      return UniqueTempFile(std::move(own), std::move(name), std::move(path), UniqueFd(fd));
    }
    // An interrupted open counts as a taken name: it uses up one attempt and draws a new name.
    error = errno == EINTR ? EEXIST : errno;
  }
  return MakeError(ErrorKind::kIo, "cannot create a temporary file: " + std::string(std::strerror(error)));
}

Result<UniqueTempFile> UniqueTempFile::CreateIn(const std::string& folder, std::string_view prefix,
                                                const NameDraw& draw) {
  UniqueFd held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!held) {
    return MakeError(ErrorKind::kIo,
                     "cannot create a temporary file in " + folder + ": " + std::strerror(errno));
  }
  auto made = CreateAt(held, prefix, draw);
  if (!made) {
    return MakeError(ErrorKind::kIo,
                     "cannot create a temporary file in " + folder + ": " + made.error().message);
  }
  // Replaces the /proc path CreateAt gave with one a reader can recognise. Renaming and removal
  // work from folder_ and name_, so this changes messages only.
  made->path_ = folder + "/" + made->name_;
  return made;
}

Result<UniqueTempFile> UniqueTempFile::Create(std::string_view prefix) {
  return CreateIn(TempFolder(), prefix);
}

// The strings are exchanged, not just moved, because a moved-from string has no guaranteed
// content, and a name left in `other` would make its destructor unlink the file now owned here.
UniqueTempFile::UniqueTempFile(UniqueTempFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::exchange(other.name_, {})),
      path_(std::exchange(other.path_, {})),
      file_(std::move(other.file_)) {}

UniqueTempFile& UniqueTempFile::operator=(UniqueTempFile&& other) noexcept {
  if (this != &other) {
    // The old file must go while folder_ and name_ still describe it.
    Remove();
    folder_ = std::move(other.folder_);
    name_ = std::exchange(other.name_, {});
    path_ = std::exchange(other.path_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

UniqueTempFile::~UniqueTempFile() { Remove(); }

Result<void> UniqueTempFile::RenameOver(const std::string& target) {
  if (name_.empty()) return MakeError(ErrorKind::kInvalidArgument, "no temporary file to rename");
  // The flush comes first so that the target name is not given to contents that failed to reach
  // the disk. If either call fails, name_ stays set and the destructor still removes the file.
  // AT_FDCWD resolves a relative target against the working directory.
  if (::fsync(file_.get()) != 0 ||
      ::renameat(folder_.get(), name_.c_str(), AT_FDCWD, target.c_str()) != 0) {
    return MakeError(ErrorKind::kIo, "cannot rename " + path_ + " to " + target + ": " +
                                         std::strerror(errno));
  }
  name_.clear();
  path_.clear();
  return {};
}

Result<void> UniqueTempFile::RenameOverName(std::string_view name) {
  if (name_.empty()) return MakeError(ErrorKind::kInvalidArgument, "no temporary file to rename");
  const std::string target(name);
  // A slash would let the rename leave the held folder.
  if (target.empty() || target.find('/') != std::string::npos) {
    return MakeError(ErrorKind::kInvalidArgument, "not a name inside a folder: \"" + target + "\"");
  }
  if (::fsync(file_.get()) != 0 ||
      ::renameat(folder_.get(), name_.c_str(), folder_.get(), target.c_str()) != 0) {
    return MakeError(ErrorKind::kIo, "cannot rename " + path_ + " to " + target + ": " +
                                         std::strerror(errno));
  }
  name_.clear();
  path_.clear();
  return {};
}

void UniqueTempFile::Remove() {
  file_.reset();
  // unlinkat needs the folder descriptor, so folder_ is closed last. With name_ empty this step is
  // skipped, which makes repeated calls harmless.
  if (!name_.empty() && folder_) ::unlinkat(folder_.get(), name_.c_str(), 0);
  name_.clear();
  path_.clear();
  folder_.reset();
}

}  // namespace mfd::win32
