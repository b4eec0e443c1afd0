// A reply's body kept in one fixed global block, so that a page is handed
// to the caller as the block it arrived in. Sized once from the length the
// device announces (the transport bounds it by the body limit first), grown
// by doubling only when the device announced none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win32/memory.h"

namespace mfd::boxaccess {

class ReplyBody {
 public:
  ReplyBody() = default;
  ~ReplyBody();
  ReplyBody(const ReplyBody&) = delete;
  ReplyBody& operator=(const ReplyBody&) = delete;

  // Room for `bytes` in all; false when it cannot be had.
  bool Reserve(std::size_t bytes);
  // Adds `bytes` at the end, growing the block to at most `most` bytes;
  // false (nothing added) when there is no room.
  bool Append(const char* data, std::size_t bytes, std::size_t most);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return static_cast<const char*>(block_); }
  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(block_), size_};
  }
  operator std::string_view() const { return {data(), size_}; }

  // The block, GlobalSize() being the body's size; the body is then empty.
  // Null when no block can be had.
  HGLOBAL Release();

 private:
  HGLOBAL block_ = nullptr;  // GMEM_FIXED: the handle is the address
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace mfd::boxaccess
