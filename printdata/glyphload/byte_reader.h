// Bounded big-endian reader over a byte view, for font tables.
//
// Does not own the bytes: they must outlive the reader. Every read returns
// false and leaves the position and the output untouched when the view is too
// short. A table or record gets its own reader limited to its extent
// (`Sub`), so it can never read into the rest of the font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace mfd::glyphload {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  std::size_t num_read() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }
  std::span<const std::uint8_t> data() const { return data_; }

  [[nodiscard]] bool ReadU8(std::uint8_t* out);
  [[nodiscard]] bool ReadU16Be(std::uint16_t* out);
  [[nodiscard]] bool ReadS16Be(std::int16_t* out);
  [[nodiscard]] bool ReadU32Be(std::uint32_t* out);
  [[nodiscard]] bool ReadBytes(std::size_t n, std::span<const std::uint8_t>* out);
  [[nodiscard]] bool Skip(std::size_t n);
  // Moves to an absolute position within the view.
  [[nodiscard]] bool Seek(std::size_t pos);

  // A reader over [offset, offset + length) of this view (absolute offsets),
  // or nullopt when that range is not wholly inside it.
  [[nodiscard]] std::optional<ByteReader> Sub(std::size_t offset, std::size_t length) const;

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Big-endian helpers for bytes already known to be in range.
inline std::uint16_t LoadU16Be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

}  // namespace mfd::glyphload
