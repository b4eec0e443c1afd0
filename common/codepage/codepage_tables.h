// Table shapes shared by the encoders, the decoders, the generated tables in
// generated/ and the tests. Not for use outside common/codepage.
#pragma once

#include <cstdint>

namespace mfd::codepage::internal {

// Single-byte rows cover U+0000..U+2FFF: 48 page numbers by high byte
// (0 = the empty page), pages of 256 byte codes by low byte (0 = no mapping).
inline constexpr int kSingleBytePages = 0x30;

struct SingleByteRow {
  const std::uint8_t* index;  // kSingleBytePages entries; nullptr: no table
  const std::uint8_t (*pages)[256];

  std::uint8_t Lookup(char16_t unit) const {  // unit below 0x3000
    return pages[index[unit >> 8]][unit & 0xFF];
  }
};

// A map of every 16-bit unit to a 16-bit code (0 = no mapping) in two levels:
// 256 page numbers by high byte (0 = the empty page), pages of 256 codes.
struct PagedTable {
  const std::uint8_t* index;
  const std::uint16_t (*pages)[256];

  std::uint16_t Lookup(char16_t unit) const { return pages[index[unit >> 8]][unit & 0xFF]; }
};

// Encoding side.
extern const SingleByteRow kAnsiRows[8];  // code pages 1250..1254, none, none, 1257
extern const SingleByteRow kLatin1Row;    // printassist's row 1: U+00A0..U+00FF
extern const PagedTable kGb2312Encode;    // code: lead byte high
extern const PagedTable kUhcEncode;
extern const PagedTable kBig5Encode;
extern const PagedTable kJisX0208Encode;  // code: JIS row high, cell low (0x2121..0x7E7E)
extern const PagedTable kShiftJisEncode;  // the same characters' Shift_JIS codes

// Decoding side: one cell per pair, 0 = no character.
struct Grid {
  std::uint8_t first_lead, last_lead, first_trail, last_trail;

  constexpr int trails() const { return last_trail - first_trail + 1; }
  constexpr int size() const { return (last_lead - first_lead + 1) * trails(); }
  constexpr bool Holds(std::uint8_t lead, std::uint8_t trail) const {
    return lead >= first_lead && lead <= last_lead && trail >= first_trail && trail <= last_trail;
  }
  constexpr int Cell(std::uint8_t lead, std::uint8_t trail) const {
    return (lead - first_lead) * trails() + (trail - first_trail);
  }
};

inline constexpr Grid kGb2312Grid{0xA1, 0xF7, 0xA1, 0xFE};
inline constexpr Grid kUhcGrid{0x81, 0xFD, 0x41, 0xFE};
inline constexpr Grid kBig5Grid{0xA1, 0xF9, 0x40, 0xFE};
inline constexpr Grid kJisGrid{0x21, 0x7E, 0x21, 0x7E};  // row and cell

extern const char16_t kGb2312Decode[87 * 94];
extern const char16_t kUhcDecode[125 * 190];
extern const char16_t kBig5Decode[89 * 191];
extern const char16_t kJisX0208Decode[94 * 94];
extern const char16_t kJisX0212Decode[94 * 94];

}  // namespace mfd::codepage::internal
