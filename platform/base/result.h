// Result<T>: a value or an error, for code inside the system. Converted to the
// HRESULTs and integer codes of the outside interfaces only at exported
// functions and COM methods. (GCC 12 has no std::expected under C++20.)
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace mfd {

enum class ErrorKind {
  kInvalidArgument,  // the caller passed something unusable
  kNotFound,         // a key, file, record or device is not there
  kMalformed,        // outside input does not parse
  kTruncated,        // outside input ends too early
  kTooLarge,         // a size or count is beyond what is accepted
  kIo,               // a file, socket or database operation failed
  kTimeout,          // a peer did not answer in time
  kUnsupported,      // this platform cannot do it
  kCancelled,        // a stop was requested
  kBusy,             // the resource is in use
  kInternal,         // a broken invariant
};

struct Error {
  ErrorKind kind = ErrorKind::kInternal;
  std::string message;
  std::size_t offset = 0;  // for parsers: where in the input it failed
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}        // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}    // NOLINT: implicit by design

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// Result<void>: success or an error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

inline Error MakeError(ErrorKind kind, std::string message, std::size_t offset = 0) {
  return Error{kind, std::move(message), offset};
}

}  // namespace mfd
