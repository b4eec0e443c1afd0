// Builds printer description files (.XPI) of the kit's layout for tests and
// fuzz seeds: a 64-byte header, the main record at 64 (224 bytes of fields,
// then its n x n x 32 block), the font-offset table behind it, then the
// font records back to back, each naming its face through a sub-record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace description_builder {

struct Font {
  std::u16string face;
  std::size_t size = 0;  // the record's bytes; at least what the name needs
};

struct Spec {
  std::uint32_t version = 2;
  std::uint16_t no_extend = 0;  // word 2 of the main record
  std::uint16_t n = 0;          // block dimension
  std::vector<Font> fonts;
};

// Where the builder put things, for tests that damage them.
inline constexpr std::size_t kMainAt = 64;
inline constexpr std::size_t kMainFields = 224;
inline constexpr std::size_t kNameAt = 28;  // in a record: sub-record at 16, name 12 further

inline void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
inline void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}
inline std::uint32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

inline std::size_t RecordSize(const Font& font) {
  return std::max(font.size, kNameAt + (font.face.size() + 1) * 2);
}

// The n x n x 32 block's bytes as the builder fills them.
inline std::vector<std::uint8_t> Block(std::uint16_t n) {
  std::vector<std::uint8_t> block(std::size_t{n} * n * 32);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 3 + 1);
  return block;
}

inline std::vector<std::uint8_t> Build(const Spec& spec) {
  const std::vector<std::uint8_t> block = Block(spec.n);
  const std::size_t main_size = kMainFields + block.size();
  const std::size_t table_at = kMainAt + main_size;
  const std::size_t base = table_at + (spec.fonts.size() + 1) * 4;
  std::size_t fonts_size = 0;
  for (const Font& font : spec.fonts) fonts_size += RecordSize(font);
  std::vector<std::uint8_t> bytes(base + fonts_size);
  Put32(bytes, 0, spec.version);
  Put32(bytes, 8, kMainAt);
  Put32(bytes, 12, static_cast<std::uint32_t>(kMainAt + main_size));
  Put32(bytes, 32, static_cast<std::uint32_t>(table_at));
  Put32(bytes, 36, static_cast<std::uint32_t>(base));
  Put16(bytes, kMainAt + 2, spec.no_extend);
  Put16(bytes, kMainAt + 144, static_cast<std::uint32_t>(spec.fonts.size()));
  Put16(bytes, kMainAt + 146, spec.n);
  if (!block.empty()) {
    Put32(bytes, kMainAt + 148, kMainFields);
    std::memcpy(bytes.data() + kMainAt + kMainFields, block.data(), block.size());
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < spec.fonts.size(); ++i) {
    Put32(bytes, table_at + i * 4, static_cast<std::uint32_t>(at));
    const std::size_t record = base + at;
    const std::size_t size = RecordSize(spec.fonts[i]);
    for (std::size_t b = 0; b < size; ++b) bytes[record + b] = static_cast<std::uint8_t>(0x40 + i);
    Put32(bytes, record + 12, 16);
    Put32(bytes, record + 16 + 8, 12);
    const std::u16string& face = spec.fonts[i].face;
    for (std::size_t c = 0; c <= face.size(); ++c) {
      Put16(bytes, record + kNameAt + c * 2, c < face.size() ? face[c] : 0);
    }
    at += size;
  }
  Put32(bytes, table_at + spec.fonts.size() * 4, static_cast<std::uint32_t>(at));
  return bytes;
}

}  // namespace description_builder
