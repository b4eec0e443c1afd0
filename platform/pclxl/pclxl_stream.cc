/*
 * Encodes PCL XL operators as bytes appended to one growing buffer. An operator method writes its
 * operands first, each as a typed value followed by the attribute that names it, and the operator
 * byte last, because a reader gathers the attributes before it meets the operator they belong to.
 * The typed writers put a data type tag before the raw little-endian bytes. Font and character
 * data come after their operator as an embedded block. The order of calls is not checked, so the
 * caller writes the stream header first and pairs the begin and end calls itself.
 */
#include "platform/pclxl/pclxl_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace mfd::pclxl {

// Shifting instead of copying memory gives the same bytes on any host: 300 is 0x012C and goes out
// as 2C 01.
void Stream::Raw16(std::uint16_t v) {
  Raw8(static_cast<std::uint8_t>(v));
  Raw8(static_cast<std::uint8_t>(v >> 8));
}

void Stream::Raw32(std::uint32_t v) {
  Raw16(static_cast<std::uint16_t>(v));
  Raw16(static_cast<std::uint16_t>(v >> 16));
}

void Stream::StreamHeader(std::string_view comment) {
  std::string header = ") HP-PCL XL;2;1;Comment ";
  header.append(comment);
  header.push_back('\n');
  bytes_.insert(bytes_.end(), header.begin(), header.end());
}

void Stream::UByte(std::uint8_t v) {
  Raw8(static_cast<std::uint8_t>(DataType::kUByte));
  Raw8(v);
}

void Stream::UInt16(std::uint16_t v) {
  Raw8(static_cast<std::uint8_t>(DataType::kUInt16));
  Raw16(v);
}

void Stream::UInt32(std::uint32_t v) {
  Raw8(static_cast<std::uint8_t>(DataType::kUInt32));
  Raw32(v);
}

void Stream::SInt16(std::int16_t v) {
  Raw8(static_cast<std::uint8_t>(DataType::kSInt16));
  // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and goes out as FE FF.
  Raw16(static_cast<std::uint16_t>(v));
}

void Stream::Real32(float v) {
  Raw8(static_cast<std::uint8_t>(DataType::kReal32));
  // bit_cast takes the float's bit pattern, not its rounded value: 1.0f is 0x3F800000 and goes out
  // as 00 00 80 3F.
  Raw32(std::bit_cast<std::uint32_t>(v));
}

void Stream::Real32Xy(float x, float y) {
  Raw8(static_cast<std::uint8_t>(DataType::kReal32Xy));
  Raw32(std::bit_cast<std::uint32_t>(x));
  Raw32(std::bit_cast<std::uint32_t>(y));
}

void Stream::SInt16Xy(std::int16_t x, std::int16_t y) {
  Raw8(static_cast<std::uint8_t>(DataType::kSInt16Xy));
  Raw16(static_cast<std::uint16_t>(x));
  Raw16(static_cast<std::uint16_t>(y));
}

void Stream::SInt16Box(const Box& box) {
  Raw8(static_cast<std::uint8_t>(DataType::kSInt16Box));
  for (std::int16_t v : {box.x1, box.y1, box.x2, box.y2}) {
    Raw16(static_cast<std::uint16_t>(v));
  }
}

void Stream::UByteArray(std::span<const std::uint8_t> values) {
  Raw8(static_cast<std::uint8_t>(DataType::kUByteArray));
  // The count is a tagged value of its own, so a two-byte array opens with C8 C1 02 00. Being 16
  // bits wide, it can describe at most 65535 elements.
  UInt16(static_cast<std::uint16_t>(values.size()));
  bytes_.insert(bytes_.end(), values.begin(), values.end());
}

void Stream::UInt16Array(std::span<const std::uint16_t> values) {
  Raw8(static_cast<std::uint8_t>(DataType::kUInt16Array));
  UInt16(static_cast<std::uint16_t>(values.size()));
  // Raw16, not UInt16: the array tag already gives the type of the elements, and a tag before each
  // one would be read as data.
  for (std::uint16_t v : values) Raw16(v);
}

void Stream::Attr(Attribute id) {
  Raw8(kAttributeUByteTag);
  Raw8(static_cast<std::uint8_t>(id));
}

void Stream::Op(Operator op) { Raw8(static_cast<std::uint8_t>(op)); }

void Stream::EmbeddedData(std::span<const std::uint8_t> data) {
  Raw8(kEmbeddedDataTag);
  // Unlike an array's count, this length carries no type tag; a reader expects four bare bytes
  // after the embedded data tag.
  Raw32(static_cast<std::uint32_t>(data.size()));
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void Stream::FontName(std::string_view name) {
  // The name goes out without a terminator, as the array's count marks its end.
  UByteArray({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
  Attr(Attribute::kFontName);
}

void Stream::BeginFontHeader(std::string_view font_name, std::uint8_t format) {
  FontName(font_name);
  UByte(format);
  Attr(Attribute::kFontFormat);
  Op(Operator::kBeginFontHeader);
}

void Stream::ReadFontHeader(std::span<const std::uint8_t> data) {
  // The length is sent twice, here as an attribute and again inside the embedded block; both come
  // from data.size() and must agree. This one has 16 bits, which sets the limit on a single call.
  UInt16(static_cast<std::uint16_t>(data.size()));
  Attr(Attribute::kFontHeaderLength);
  Op(Operator::kReadFontHeader);
  EmbeddedData(data);
}

void Stream::EndFontHeader() { Op(Operator::kEndFontHeader); }

void Stream::BeginChar(std::string_view font_name) {
  FontName(font_name);
  Op(Operator::kBeginChar);
}

void Stream::ReadChar(std::uint16_t char_code, std::span<const std::uint8_t> data) {
  UInt16(char_code);
  Attr(Attribute::kCharCode);
  // Character data has a 32-bit size, so it is not held to the 65535 bytes of a font header
  // segment.
  UInt32(static_cast<std::uint32_t>(data.size()));
  Attr(Attribute::kCharDataSize);
  Op(Operator::kReadChar);
  EmbeddedData(data);
}

void Stream::EndChar() { Op(Operator::kEndChar); }

void Stream::RemoveFont(std::string_view font_name) {
  FontName(font_name);
  Op(Operator::kRemoveFont);
}

void Stream::SetFont(std::string_view font_name, float char_size,
                     std::uint16_t symbol_set) {
  FontName(font_name);
  Real32(char_size);
  Attr(Attribute::kCharSize);
  UInt16(symbol_set);
  Attr(Attribute::kSymbolSet);
  Op(Operator::kSetFont);
}

void Stream::SetCharBoldValue(float value) {
  Real32(value);
  Attr(Attribute::kCharBoldValue);
  Op(Operator::kSetCharBoldValue);
}

void Stream::SetCharShear(float x, float y) {
  Real32Xy(x, y);
  Attr(Attribute::kCharShear);
  Op(Operator::kSetCharShear);
}

void Stream::SetCharAngle(std::int16_t angle) {
  SInt16(angle);
  Attr(Attribute::kCharAngle);
  Op(Operator::kSetCharAngle);
}

void Stream::SetCursor(std::int16_t x, std::int16_t y) {
  SInt16Xy(x, y);
  Attr(Attribute::kPoint);
  Op(Operator::kSetCursor);
}

void Stream::Text(std::span<const std::uint16_t> codes,
                  std::span<const std::uint16_t> x_spacing) {
  UInt16Array(codes);
  Attr(Attribute::kTextData);
  UInt16Array(x_spacing);
  Attr(Attribute::kXSpacingData);
  Op(Operator::kText);
}

void Stream::Text(std::span<const std::uint8_t> codes,
                  std::span<const std::uint16_t> x_spacing) {
  UByteArray(codes);
  Attr(Attribute::kTextData);
  // An array has one element type, so a single wide advance moves them all to 16 bits: 0, 120, 255
  // stay bytes, but 40, 256, 300 do not. An empty span counts as fitting and gives an empty byte
  // array.
  const bool fits_bytes =
      std::all_of(x_spacing.begin(), x_spacing.end(), [](std::uint16_t w) { return w <= 0xFF; });
  if (fits_bytes) {
    // The narrowing loses nothing, since each width was just found to be at most 255.
    std::vector<std::uint8_t> narrow(x_spacing.begin(), x_spacing.end());
    UByteArray(narrow);
  } else {
    UInt16Array(x_spacing);
  }
  Attr(Attribute::kXSpacingData);
  Op(Operator::kText);
}

void Stream::BeginPage(std::uint8_t orientation, std::uint8_t media_size) {
  UByte(orientation);
  Attr(Attribute::kOrientation);
  UByte(media_size);
  Attr(Attribute::kMediaSize);
  Op(Operator::kBeginPage);
}

void Stream::EndPage(std::uint16_t copies) {
  UInt16(copies);
  Attr(Attribute::kPageCopies);
  Op(Operator::kEndPage);
}

void Stream::SetClipRectangleInterior(const Box& box) {
  UByte(0);  // interior
  Attr(Attribute::kClipRegion);
  SInt16Box(box);
  Attr(Attribute::kBoundingBox);
  Op(Operator::kSetClipRectangle);
}

void Stream::SetRop(std::uint8_t rop3) {
  UByte(rop3);
  Attr(Attribute::kRop3);
  Op(Operator::kSetRop);
}

void Stream::SetPenSourceNull() {
  UByte(0);
  Attr(Attribute::kNullPen);
  Op(Operator::kSetPenSource);
}

// A filled rectangle takes three calls in this order: NewPath drops the current path,
// RectanglePath adds the box to it and PaintPath draws the result.
void Stream::NewPath() { Op(Operator::kNewPath); }

void Stream::RectanglePath(const Box& box) {
  SInt16Box(box);
  Attr(Attribute::kBoundingBox);
  Op(Operator::kRectanglePath);
}

void Stream::PaintPath() { Op(Operator::kPaintPath); }

}  // namespace mfd::pclxl
