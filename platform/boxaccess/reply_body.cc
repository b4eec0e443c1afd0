/*
 * Collects a reply's bytes in one global block and hands that block over: Append grows it through
 * Reserve when the bytes do not fit, and Release trims it and leaves the object empty.
 */
#include "platform/boxaccess/reply_body.h"

#include <algorithm>
#include <cstring>

namespace mfd::boxaccess {
namespace {

constexpr std::size_t kFirstGrowth = std::size_t{16} << 10;

}  // namespace

ReplyBody::~ReplyBody() {
  if (block_) GlobalFree(block_);
}

bool ReplyBody::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return true;
  // A fixed block only moves when asked to.
  HGLOBAL grown = block_ ? GlobalReAlloc(block_, bytes, GMEM_MOVEABLE)
                         : GlobalAlloc(GMEM_FIXED, bytes);
  // A failed reallocation leaves the old block valid, so the body so far is kept.
  if (!grown) return false;
  block_ = grown;
  capacity_ = bytes;
  return true;
}

bool ReplyBody::Append(const char* data, std::size_t bytes, std::size_t most) {
  if (bytes > capacity_ - size_) {
    if (bytes > most || size_ > most - bytes) return false;
    const std::size_t wanted = std::max(kFirstGrowth, capacity_ * 2);
    // An empty body given 100 bytes gets 16384, unless `most` is less.
    if (!Reserve(std::clamp(wanted, size_ + bytes, most))) return false;
  }
  std::memcpy(static_cast<char*>(block_) + size_, data, bytes);
  size_ += bytes;
  return true;
}

HGLOBAL ReplyBody::Release() {
  // An empty body still yields a block, so null means failure.
  if (!block_) block_ = GlobalAlloc(GMEM_FIXED, 0);
  if (!block_) return nullptr;
  // Shrinking keeps a fixed block where it is.
  if (size_ != capacity_) GlobalReAlloc(block_, size_, 0);
  HGLOBAL block = block_;
  block_ = nullptr;
  size_ = capacity_ = 0;
  return block;
}

}  // namespace mfd::boxaccess
