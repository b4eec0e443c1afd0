// An owning file descriptor: the one owner type for descriptors of files,
// sockets and folders opened through this layer. Closes on destruction;
// moves, never copies. Holds no state but the number, so it is as cheap as
// an int.
#pragma once

#include <utility>

namespace mfd::win32 {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes over `fd` (negative: nothing).
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  // Closes what it holds and takes over `fd`.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

}  // namespace mfd::win32
