// Where the writers put their bytes: a store read and written at offsets.
// DocumentFile is a document's file on disk, never taken past a byte limit
// so that a device that sends page after page cannot fill the disk;
// MemoryStore keeps a scratch file in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/win32/unique_fd.h"

namespace mfd::boxaccess {

class ByteStore {
 public:
  virtual ~ByteStore() = default;
  // Stops early only at the end; how many bytes it read.
  virtual Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
  virtual Result<void> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual std::uint64_t size() const = 0;

  Result<void> Append(std::string_view bytes) {
    return WriteAt(size(), {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
};

class DocumentFile final : public ByteStore {
 public:
  // `file` must outlive this object; it starts empty.
  DocumentFile(const win32::UniqueFd& file, std::uint64_t limit) : file_(file), limit_(limit) {}
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
  // kTooLarge, with nothing written, when the file would pass the limit.
  Result<void> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  std::uint64_t size() const override { return size_; }

 private:
  const win32::UniqueFd& file_;
  std::uint64_t limit_;
  std::uint64_t size_ = 0;
};

class MemoryStore final : public ByteStore {
 public:
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;
  Result<void> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace mfd::boxaccess
