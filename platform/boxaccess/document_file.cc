/*
 * Backs one offset-based read and write interface with either a file handle, whose written extent
 * is tracked against a limit, or a string that grows as it is written.
 */
#include "platform/boxaccess/document_file.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/private_file.h"

namespace mfd::boxaccess {

Result<std::size_t> DocumentFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  return win32::ReadAt(file_, offset, out);
}

Result<void> DocumentFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Subtracting avoids the wrap that offset + size could have. With a limit of 100, 30 bytes at
  // offset 70 pass and 31 are refused.
  if (offset > limit_ || bytes.size() > limit_ - offset) {
    return Error{ErrorKind::kTooLarge,
                 "the document passes its limit of " + std::to_string(limit_) + " bytes", 0};
  }
  if (auto written = win32::WriteAt(file_, offset, bytes); !written) return written;
  // A write back into earlier bytes must not shrink the size.
  size_ = std::max<std::uint64_t>(size_, offset + bytes.size());
  return {};
}

Result<std::size_t> MemoryStore::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // Also keeps the subtraction below from wrapping.
  if (offset >= bytes_.size()) return std::size_t{0};
  const std::size_t count = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, count);
  return count;
}

Result<void> MemoryStore::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // A write past the end fills the gap with zero bytes.
  if (offset + bytes.size() > bytes_.size()) bytes_.resize(offset + bytes.size());
  if (!bytes.empty()) std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
  return {};
}

}  // namespace mfd::boxaccess
