#include "platform/win32/unique_fd.h"

#include <unistd.h>

namespace mfd::win32 {

void UniqueFd::reset(int fd) {
  // close() frees the number even when it reports EINTR: never retry it.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace mfd::win32
