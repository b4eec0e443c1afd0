// A small PCL XL reader for tests: walks a binary stream (stream header,
// data types, attributes, embedded data, operators) and checks what a
// printer would refuse: unknown tags, values cut short, attributes an
// operator needs but lacks, embedded data whose length differs from what
// its operator announced, and font operators out of order (ReadFontHeader
// outside BeginFontHeader ... EndFontHeader, ReadChar outside BeginChar ...
// EndChar, a block left open at the end).
//
// Written from the public PCL XL format, independently of platform/pclxl, so
// that an encoding fault there shows up here. Little-endian streams only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace mfd::test::pclxl {

struct Value {
  std::uint8_t type = 0;         // data type tag
  std::vector<double> numbers;   // scalar, xy, box or array elements

  std::int64_t Int(std::size_t i = 0) const { return static_cast<std::int64_t>(numbers.at(i)); }
  double Real(std::size_t i = 0) const { return numbers.at(i); }
  // A ubyte array as text.
  std::string Text() const;
};

struct Operation {
  std::uint8_t op = 0;
  std::string name;
  std::size_t offset = 0;  // of the operator byte
  std::map<std::uint8_t, Value> attributes;
  std::optional<std::vector<std::uint8_t>> data;  // embedded data, if any

  const Value& Attr(std::uint8_t id) const { return attributes.at(id); }
  bool Has(std::uint8_t id) const { return attributes.count(id) != 0; }
};

struct Stream {
  std::string header;  // the header line without its newline; empty if none
  std::vector<Operation> ops;
};

// Reads `bytes`; with `expect_header`, a stream header must come first.
Result<Stream> Read(std::span<const std::uint8_t> bytes, bool expect_header);

// Operator codes the tests look for.
namespace op {
inline constexpr std::uint8_t kBeginFontHeader = 0x4F, kReadFontHeader = 0x50,
                              kEndFontHeader = 0x51, kBeginChar = 0x52, kReadChar = 0x53,
                              kEndChar = 0x54, kRemoveFont = 0x55, kSetCharAngle = 0x64,
                              kSetCharShear = 0x66, kSetClipRectangle = 0x68, kSetCursor = 0x6B,
                              kSetFont = 0x6F, kSetPenSource = 0x79, kSetRop = 0x7B,
                              kSetCharBoldValue = 0x7D, kNewPath = 0x85, kPaintPath = 0x86,
                              kRectanglePath = 0xA1, kText = 0xA8;
}
namespace attr {
inline constexpr std::uint8_t kNullPen = 0x05, kRop3 = 0x2C, kBoundingBox = 0x42, kPoint = 0x4C,
                              kClipRegion = 0x53, kCharAngle = 0xA1, kCharCode = 0xA2,
                              kCharDataSize = 0xA3, kCharShear = 0xA5, kCharSize = 0xA6,
                              kFontHeaderLength = 0xA7, kFontName = 0xA8, kFontFormat = 0xA9,
                              kSymbolSet = 0xAA, kTextData = 0xAB, kXSpacingData = 0xAF,
                              kCharBoldValue = 0xB1;
}

// A soft font of format 0 as its BeginFontHeader ... EndFontHeader carry it.
struct GtTable {
  std::uint32_t tag = 0;
  std::uint32_t checksum = 0;
  std::uint32_t offset = 0;  // within the segment
  std::uint32_t length = 0;
  std::vector<std::uint8_t> bytes;  // from offset to the next table (or the segment end)
};

struct SoftFont {
  std::string name;
  std::vector<std::uint8_t> descriptor;  // the first 8 bytes
  std::uint32_t gt_size = 0;
  std::uint32_t sfnt_version = 0;
  std::vector<GtTable> tables;            // directory order, gdir first
  std::vector<std::size_t> block_sizes;   // FontHeaderLength of each ReadFontHeader
};

// Reads the soft font starting at ops[begin] (a BeginFontHeader); checks the
// segment sizes and that every table lies inside the "GT" segment, and that
// the null segment ends the header.
Result<SoftFont> ReadSoftFont(const std::vector<Operation>& ops, std::size_t begin);

// Class 0 format 1 character data of a ReadChar: the glyph number and its
// TrueType bytes; checks the header's own size field.
struct CharData {
  std::uint16_t glyph = 0;
  std::vector<std::uint8_t> bytes;
};
Result<CharData> ReadCharData(const Operation& read_char);

}  // namespace mfd::test::pclxl
