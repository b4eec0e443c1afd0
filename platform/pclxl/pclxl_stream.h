// PCL XL stream encoder, in place of the PCL XL stream-creator library that
// the font download writes its operators through.
//
// Covers the binary stream header, the data types, attributes, operators and
// embedded data that the font download and the cover-page text use, encoded
// little-endian (the binding the stream header announces with ")"). Values are
// appended to an in-memory buffer; the caller decides when the bytes go to a
// file. Differences from the original library: there is no file handle and no
// 4096-byte flush buffer (the caller writes `bytes()` out), and only the
// operators listed below are offered.
//
// Not thread-safe; one stream per writer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mfd::pclxl {

// Data type tags of the binary encoding.
enum class DataType : std::uint8_t {
  kUByte = 0xC0,
  kUInt16 = 0xC1,
  kUInt32 = 0xC2,
  kSInt16 = 0xC3,
  kReal32 = 0xC5,
  kUByteArray = 0xC8,
  kUInt16Array = 0xC9,
  kSInt16Xy = 0xD3,
  kReal32Xy = 0xD5,
  kSInt16Box = 0xE3,
};

// Attribute identifiers (written as F8 <id> after the value).
enum class Attribute : std::uint8_t {
  kNullPen = 0x05,
  kMediaSize = 0x25,
  kOrientation = 0x28,
  kRop3 = 0x2C,
  kPageCopies = 0x31,
  kBoundingBox = 0x42,
  kPoint = 0x4C,
  kClipRegion = 0x53,
  kCharAngle = 0xA1,
  kCharCode = 0xA2,
  kCharDataSize = 0xA3,
  kCharShear = 0xA5,
  kCharSize = 0xA6,
  kFontHeaderLength = 0xA7,
  kFontName = 0xA8,
  kFontFormat = 0xA9,
  kSymbolSet = 0xAA,
  kTextData = 0xAB,
  kXSpacingData = 0xAF,
  kCharBoldValue = 0xB1,
};

enum class Operator : std::uint8_t {
  kBeginPage = 0x43,
  kEndPage = 0x44,
  kBeginFontHeader = 0x4F,
  kReadFontHeader = 0x50,
  kEndFontHeader = 0x51,
  kBeginChar = 0x52,
  kReadChar = 0x53,
  kEndChar = 0x54,
  kRemoveFont = 0x55,
  kSetCharAngle = 0x64,
  kSetCharShear = 0x66,
  kSetClipRectangle = 0x68,
  kSetCursor = 0x6B,
  kSetFont = 0x6F,
  kSetPenSource = 0x79,
  kSetRop = 0x7B,
  kSetCharBoldValue = 0x7D,
  kNewPath = 0x85,
  kPaintPath = 0x86,
  kRectanglePath = 0xA1,
  kText = 0xA8,
};

inline constexpr std::uint8_t kAttributeUByteTag = 0xF8;
inline constexpr std::uint8_t kEmbeddedDataTag = 0xFA;

// Enumerated values of the page attributes.
inline constexpr std::uint8_t kPortrait = 0;
inline constexpr std::uint8_t kMediaA4 = 2;

struct Box {
  std::int16_t x1, y1, x2, y2;
};

class Stream {
 public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

  // ") HP-PCL XL;2;1;Comment <comment>\n": the little-endian stream header.
  void StreamHeader(std::string_view comment);

  // Single values, each with its data type tag.
  void UByte(std::uint8_t v);
  void UInt16(std::uint16_t v);
  void UInt32(std::uint32_t v);
  void SInt16(std::int16_t v);
  void Real32(float v);
  void Real32Xy(float x, float y);
  void SInt16Xy(std::int16_t x, std::int16_t y);
  void SInt16Box(const Box& box);
  // Arrays: tag, a uint16 element count, then the elements.
  void UByteArray(std::span<const std::uint8_t> values);
  void UInt16Array(std::span<const std::uint16_t> values);

  void Attr(Attribute id);
  void Op(Operator op);
  // FA, a 32-bit length, the bytes. Follows the operator that announced it.
  void EmbeddedData(std::span<const std::uint8_t> data);

  // Whole operators with their attributes, in the order the font download
  // and the cover-page text write them.
  void BeginFontHeader(std::string_view font_name, std::uint8_t format);
  void ReadFontHeader(std::span<const std::uint8_t> data);  // length <= 65535
  void EndFontHeader();
  void BeginChar(std::string_view font_name);
  void ReadChar(std::uint16_t char_code, std::span<const std::uint8_t> data);
  void EndChar();
  void RemoveFont(std::string_view font_name);
  void SetFont(std::string_view font_name, float char_size, std::uint16_t symbol_set);
  void SetCharBoldValue(float value);
  void SetCharShear(float x, float y);
  void SetCharAngle(std::int16_t angle);
  void SetCursor(std::int16_t x, std::int16_t y);
  void Text(std::span<const std::uint16_t> codes, std::span<const std::uint16_t> x_spacing);
  // Single-byte codes; the widths go as bytes while every one fits a byte,
  // else all as 16-bit values.
  void Text(std::span<const std::uint8_t> codes, std::span<const std::uint16_t> x_spacing);
  // BeginPage with the orientation and media size; EndPage with the copies.
  void BeginPage(std::uint8_t orientation, std::uint8_t media_size);
  void EndPage(std::uint16_t copies);
  void SetClipRectangleInterior(const Box& box);
  void SetRop(std::uint8_t rop3);
  void SetPenSourceNull();
  void NewPath();
  void RectanglePath(const Box& box);
  void PaintPath();

 private:
  void Raw8(std::uint8_t v) { bytes_.push_back(v); }
  void Raw16(std::uint16_t v);
  void Raw32(std::uint32_t v);
  void FontName(std::string_view name);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace mfd::pclxl
