/*
 * Reads big-endian integers and byte ranges by comparing the bytes left with the bytes needed, and
 * only then loading and advancing; this relies on the position never passing the end of the view.
 */
#include "printdata/glyphload/byte_reader.h"

namespace mfd::glyphload {

bool ByteReader::ReadU8(std::uint8_t* out) {
  if (remaining() < 1) return false;
  *out = data_[pos_++];
  return true;
}

bool ByteReader::ReadU16Be(std::uint16_t* out) {
  if (remaining() < 2) return false;
  *out = LoadU16Be(&data_[pos_]);
  pos_ += 2;
  return true;
}

bool ByteReader::ReadS16Be(std::int16_t* out) {
  std::uint16_t v;
  if (!ReadU16Be(&v)) return false;
  *out = static_cast<std::int16_t>(v);
  return true;
}

bool ByteReader::ReadU32Be(std::uint32_t* out) {
  if (remaining() < 4) return false;
  const std::uint8_t* p = &data_[pos_];
  *out = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | p[3];
  pos_ += 4;
  return true;
}

bool ByteReader::ReadBytes(std::size_t n, std::span<const std::uint8_t>* out) {
  if (remaining() < n) return false;
  *out = data_.subspan(pos_, n);
  pos_ += n;
  return true;
}

bool ByteReader::Skip(std::size_t n) {
  if (remaining() < n) return false;
  pos_ += n;
  return true;
}

bool ByteReader::Seek(std::size_t pos) {
  // The end itself is a valid position that leaves nothing to read. Past it, `remaining()` would
  // wrap to a huge value.
  if (pos > data_.size()) return false;
  pos_ = pos;
  return true;
}

std::optional<ByteReader> ByteReader::Sub(std::size_t offset, std::size_t length) const {
  // Subtracting avoids the wrap that offset + length could have: with size 100 and offset 90, a
  // length of 11 is refused.
  if (offset > data_.size() || length > data_.size() - offset) return std::nullopt;
  return ByteReader(data_.subspan(offset, length));
}

}  // namespace mfd::glyphload
