/*
 * Turns a PCL XL byte stream into a list of operations and decodes soft fonts and characters from
 * them. Read walks the bytes once: a value is held until an attribute id names it, named values
 * gather until an operator byte claims them, and an operator that carries data also consumes the
 * embedded block behind it. ReadSoftFont and ReadCharData work on operations that Read produced,
 * where the font bytes are big-endian although the stream around them is little-endian. Parsing
 * stops at the first error.
 */
#include "tests/pclxl_reader/pclxl_reader.h"

#include <bit>
#include <cstring>

namespace mfd::test::pclxl {
namespace {

// The meaning of the offset depends on the caller: Read passes a byte position in the stream,
// ReadSoftFont an operation index or a position in the joined header bytes, ReadCharData a
// position in the character data.
Error Bad(std::string what, std::size_t offset) {
  return MakeError(ErrorKind::kMalformed, std::move(what), offset);
}

// The required attributes are checked for presence only; extra ones are kept without complaint.
// takes_data makes Read demand an embedded block behind the operator.
struct OperatorInfo {
  std::uint8_t code;
  const char* name;
  std::vector<std::uint8_t> required;
  bool takes_data;
};

// Built on first use and never changed, so the pointers FindOperator hands out stay valid. Read
// refuses a code that has no row here.
const std::vector<OperatorInfo>& Operators() {
  static const std::vector<OperatorInfo> kOps = {
      {0x41, "BeginSession", {}, false},
      {0x42, "EndSession", {}, false},
      {0x43, "BeginPage", {}, false},
      {0x44, "EndPage", {}, false},
      {0x4F, "BeginFontHeader", {attr::kFontName, attr::kFontFormat}, false},
      {0x50, "ReadFontHeader", {attr::kFontHeaderLength}, true},
      {0x51, "EndFontHeader", {}, false},
      {0x52, "BeginChar", {attr::kFontName}, false},
      {0x53, "ReadChar", {attr::kCharCode, attr::kCharDataSize}, true},
      {0x54, "EndChar", {}, false},
      {0x55, "RemoveFont", {attr::kFontName}, false},
      {0x64, "SetCharAngle", {attr::kCharAngle}, false},
      {0x66, "SetCharShear", {attr::kCharShear}, false},
      {0x68, "SetClipRectangle", {attr::kClipRegion, attr::kBoundingBox}, false},
      {0x6B, "SetCursor", {attr::kPoint}, false},
      {0x6F, "SetFont", {attr::kFontName, attr::kCharSize, attr::kSymbolSet}, false},
      {0x79, "SetPenSource", {}, false},
      {0x7B, "SetROP", {attr::kRop3}, false},
      {0x7D, "SetCharBoldValue", {attr::kCharBoldValue}, false},
      {0x85, "NewPath", {}, false},
      {0x86, "PaintPath", {}, false},
      {0xA1, "RectanglePath", {attr::kBoundingBox}, false},
      {0xA8, "Text", {attr::kTextData}, false},
  };
  return kOps;
}

const OperatorInfo* FindOperator(std::uint8_t code) {
  for (const OperatorInfo& info : Operators()) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

// Element size and kind of a data type tag: count of elements is 1 for
// scalars, 2 for xy, 4 for box, read from the stream for arrays.
struct TypeInfo {
  int element_size;
  int elements;  // 0 for arrays
  char kind;     // 'u' unsigned, 's' signed, 'r' real
};

// Each group covers six consecutive tags in the order of kBase, so the distance from the group's
// first tag picks the element type. Tag 0xD3 is 0xD0 + 3: kBase[3], a signed 16-bit element, taken
// twice for an xy pair. Tags between the groups, such as 0xC6, give nullopt.
std::optional<TypeInfo> TypeOf(std::uint8_t tag) {
  static constexpr TypeInfo kBase[] = {{1, 1, 'u'}, {2, 1, 'u'}, {4, 1, 'u'},
                                       {2, 1, 's'}, {4, 1, 's'}, {4, 1, 'r'}};
  struct Group {
    std::uint8_t first;
    int elements;
  };
  static constexpr Group kGroups[] = {{0xC0, 1}, {0xC8, 0}, {0xD0, 2}, {0xE0, 4}};
  for (const Group& g : kGroups) {
    if (tag >= g.first && tag <= g.first + 5) {
      TypeInfo info = kBase[tag - g.first];
      info.elements = g.elements;
      return info;
    }
  }
  return std::nullopt;
}

// A forward cursor over bytes it does not own. Only Need checks bounds, so callers must ask it, or
// AtEnd, before they peek, read or take.
class Walker {
 public:
  explicit Walker(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Comparing with the bytes left, not with pos_ + n, keeps a huge n from wrapping around. This
  // relies on pos_ never passing the end.
  bool Need(std::size_t n) const { return bytes_.size() - pos_ >= n; }
  std::size_t pos() const { return pos_; }
  std::uint8_t Peek() const { return bytes_[pos_]; }
  std::uint8_t U8() { return bytes_[pos_++]; }
  // Least significant byte first: the bytes 02 01 give 0x0102, or 258.
  std::uint64_t Le(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint64_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += n;
    return v;
  }
  std::span<const std::uint8_t> Take(std::size_t n) {
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// A double holds each 32-bit integer and each float exactly, so one number type serves all tags.
// The narrowing casts restore the sign: a 2-byte raw 0xFFFF becomes -1, not 65535.
double Element(Walker& w, const TypeInfo& t) {
  const std::uint64_t raw = w.Le(t.element_size);
  switch (t.kind) {
    case 'r': return std::bit_cast<float>(static_cast<std::uint32_t>(raw));
    case 's':
      return t.element_size == 2 ? double(static_cast<std::int16_t>(raw))
                                 : double(static_cast<std::int32_t>(raw));
    default: return double(raw);
  }
}

// The caller must have seen that a byte is left, since the tag is read without a check. On failure
// the error points at the tag, not at the byte where reading stopped.
Result<Value> ReadValue(Walker& w) {
  const std::size_t at = w.pos();
  const std::uint8_t tag = w.U8();
  auto type = TypeOf(tag);
  if (!type) return Bad("unknown data type tag", at);
  Value v;
  v.type = tag;
  std::size_t count = type->elements;
  if (count == 0) {
    if (!w.Need(1)) return Bad("array length missing", at);
    const std::uint8_t len_tag = w.U8();
    // The length is itself a tagged value: C8 C1 01 00 46 is a ubyte array with a uint16 length of
    // 1 and the single element 'F'. A length of 0 is accepted and leaves numbers empty.
    if (len_tag != 0xC0 && len_tag != 0xC1) return Bad("array length not ubyte/uint16", at);
    const int n = len_tag == 0xC0 ? 1 : 2;
    if (!w.Need(n)) return Bad("array length truncated", at);
    count = w.Le(n);
  }
  // One check covers all the elements, so Element can read unchecked. The count is at most 65535
  // and an element at most 4 bytes, so the product cannot overflow.
  if (!w.Need(count * type->element_size)) return Bad("value truncated", at);
  for (std::size_t i = 0; i < count; ++i) v.numbers.push_back(Element(w, *type));
  return v;
}

bool IsWhitespace(std::uint8_t b) {
  return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

// The caller must make sure that four bytes exist at this index. Widening before the shift keeps a
// top byte of 0x80 or more out of an int's sign bit.
std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

// Needs elements from 0 to 255, as a ubyte array has, because converting a larger double to a byte
// is undefined.
std::string Value::Text() const {
  std::string s;
  for (double d : numbers) s.push_back(static_cast<char>(static_cast<std::uint8_t>(d)));
  return s;
}

Result<Stream> Read(std::span<const std::uint8_t> bytes, bool expect_header) {
  Stream stream;
  Walker w(bytes);
  if (expect_header) {
    const std::uint8_t* nl =
        static_cast<const std::uint8_t*>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (!nl) return Bad("stream header has no end", 0);
    stream.header.assign(reinterpret_cast<const char*>(bytes.data()), nl - bytes.data());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The leading ")" marks the little-endian binding; "(" is refused.
    if (stream.header.rfind(") HP-PCL XL;", 0) != 0) {
      return Bad("stream header is not a little-endian PCL XL header", 0);
    }
    (void)w.Take(nl - bytes.data() + 1);
  }

  // pending holds attributes waiting for their operator, value the one number set still waiting
  // for its attribute id. Both must be empty when the stream ends.
  std::map<std::uint8_t, Value> pending;
  std::optional<Value> value;
  std::uint8_t open_block = 0;  // BeginFontHeader or BeginChar while open
  while (!w.AtEnd()) {
    const std::size_t at = w.pos();
    const std::uint8_t b = w.Peek();
    if (IsWhitespace(b)) {
      w.U8();
    } else if (b >= 0xC0 && b <= 0xEF) {
      if (value) return Bad("value without an attribute", at);
      auto v = ReadValue(w);
      if (!v.ok()) return v.error();
      value = std::move(v.value());
    } else if (b == 0xF8) {
      w.U8();
      if (!w.Need(1)) return Bad("attribute id missing", at);
      const std::uint8_t id = w.U8();
      if (!value) return Bad("attribute without a value", at);
      if (!pending.emplace(id, std::move(*value)).second) return Bad("attribute repeated", at);
      // Moving out of an optional leaves it engaged, so without the reset the next value would be
      // refused as following an unnamed one.
      value.reset();
    } else if (b == 0xFA || b == 0xFB) {
      // The operator branch consumes the blocks that belong to an operator, so a data tag met here
      // is a stray one.
      return Bad("embedded data without an operator that takes it", at);
    } else {
      w.U8();
      const OperatorInfo* info = FindOperator(b);
      if (!info) return Bad("unknown operator", at);
      if (value) return Bad("value left without an attribute before operator", at);
      Operation op;
      op.op = b;
      op.name = info->name;
      op.offset = at;
      op.attributes = std::move(pending);
      // A moved-from map has unspecified contents; clearing it keeps attributes from leaking into
      // the next operator.
      pending.clear();
      for (std::uint8_t id : info->required) {
        if (!op.Has(id)) return Bad(std::string(info->name) + " lacks an attribute", at);
      }
      // Font blocks: only their own operators inside, closed before others.
      const bool inside_font = b == op::kReadFontHeader || b == op::kEndFontHeader;
      const bool inside_char = b == op::kReadChar || b == op::kEndChar;
      // An open block admits only its own operators, so a second BeginFontHeader or a BeginChar
      // fails here too.
      if (open_block == op::kBeginFontHeader && !inside_font) {
        return Bad(op.name + " inside a font header", at);
      }
      if (open_block == op::kBeginChar && !inside_char) {
        return Bad(op.name + " inside a character download", at);
      }
      if ((inside_font && open_block != op::kBeginFontHeader) ||
          (inside_char && open_block != op::kBeginChar)) {
        return Bad(op.name + " outside its block", at);
      }
      // The block state changes only after the order checks, which need the state as it was before
      // this operator.
      if (b == op::kBeginFontHeader || b == op::kBeginChar) open_block = b;
      if (b == op::kEndFontHeader || b == op::kEndChar) open_block = 0;

      if (info->takes_data) {
        while (!w.AtEnd() && IsWhitespace(w.Peek())) w.U8();
        const std::size_t data_at = w.pos();
        if (!w.Need(1) || (w.Peek() != 0xFA && w.Peek() != 0xFB)) {
          return Bad(op.name + " without embedded data", data_at);
        }
        // Tag 0xFA is followed by a 4-byte length, 0xFB by a single byte.
        const int n = w.U8() == 0xFA ? 4 : 1;
        if (!w.Need(n)) return Bad("embedded data length truncated", data_at);
        const std::uint64_t length = w.Le(n);
        if (!w.Need(length)) return Bad("embedded data truncated", data_at);
        auto data = w.Take(length);
        op.data.emplace(data.begin(), data.end());
        // Any data-taking operator other than ReadFontHeader is measured against CharDataSize, so
        // a new one needs its own case here. The length attributes used are in the required lists,
        // so Attr finds them.
        const std::uint8_t length_attr =
            b == op::kReadFontHeader ? attr::kFontHeaderLength : attr::kCharDataSize;
        if (static_cast<std::uint64_t>(op.Attr(length_attr).Int()) != length) {
          return Bad(op.name + " embedded data length differs from its attribute", data_at);
        }
      }
      stream.ops.push_back(std::move(op));
    }
  }
  if (value || !pending.empty()) return Bad("stream ends inside an operator", bytes.size());
  if (open_block) return Bad("stream ends inside a font block", bytes.size());
  return stream;
}

// Joins the data of consecutive ReadFontHeader operations before parsing, because a segment may be
// split across blocks; block_sizes keeps the original split.
Result<SoftFont> ReadSoftFont(const std::vector<Operation>& ops, std::size_t begin) {
  if (begin >= ops.size() || ops[begin].op != op::kBeginFontHeader) {
    return Bad("no BeginFontHeader there", begin);
  }
  SoftFont font;
  font.name = ops[begin].Attr(attr::kFontName).Text();
  if (ops[begin].Attr(attr::kFontFormat).Int() != 0) return Bad("font format is not 0", begin);
  std::vector<std::uint8_t> all;
  std::size_t i = begin + 1;
  for (; i < ops.size() && ops[i].op == op::kReadFontHeader; ++i) {
    font.block_sizes.push_back(ops[i].data->size());
    all.insert(all.end(), ops[i].data->begin(), ops[i].data->end());
  }
  if (i >= ops.size() || ops[i].op != op::kEndFontHeader) return Bad("header not closed", i);
  if (all.size() < 8) return Bad("font descriptor truncated", 0);
  font.descriptor.assign(all.begin(), all.begin() + 8);

  std::size_t pos = 8;
  bool ended = false;
  // Each segment starts with a 2-byte id and a 4-byte size. With fewer than 6 bytes left the loop
  // ends and ended stays false, which is reported as a missing null segment.
  while (pos + 6 <= all.size()) {
    const std::uint16_t id = static_cast<std::uint16_t>((all[pos] << 8) | all[pos + 1]);
    const std::uint32_t size = Be32(all, pos + 2);
    pos += 6;
    if (id == 0xFFFF) {
      if (size != 0) return Bad("null segment with a size", pos);
      ended = true;
      break;
    }
    if (size > all.size() - pos) return Bad("segment runs past the header", pos);
    if (id == 0x4754) {  // "GT"
      font.gt_size = size;
      if (size < 12) return Bad("GT segment too short", pos);
      font.sfnt_version = Be32(all, pos);
      const std::size_t entries = static_cast<std::size_t>((all[pos + 4] << 8) | all[pos + 5]);
      // The directory takes 12 bytes plus 16 per table, so three tables need 60 bytes.
      if (12 + 16 * entries > size) return Bad("GT directory runs past the segment", pos);
      for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t r = pos + 12 + 16 * e;
        font.tables.push_back({Be32(all, r), Be32(all, r + 4), Be32(all, r + 8), Be32(all, r + 12), {}});
      }
      for (std::size_t e = 1; e < font.tables.size(); ++e) {
        GtTable& t = font.tables[e];
        // A table's bytes run to the next table's offset, padding included, whatever its length
        // field says. With offsets 60 and 100 in a segment of 130 bytes, the two get 40 and 30
        // bytes. Entry 0 is kept as listed and gets no bytes.
        const std::uint32_t end = e + 1 < font.tables.size() ? font.tables[e + 1].offset : size;
        if (t.offset < 12 + 16 * entries || end < t.offset || end > size) {
          return Bad("GT table outside the segment or out of order", pos);
        }
        t.bytes.assign(all.begin() + pos + t.offset, all.begin() + pos + end);
      }
    }
    // Segments with other ids are stepped over unread.
    pos += size;
  }
  if (!ended) return Bad("no null segment", pos);
  if (pos != all.size()) return Bad("bytes after the null segment", pos);
  return font;
}

Result<CharData> ReadCharData(const Operation& read_char) {
  if (read_char.op != op::kReadChar || !read_char.data) return Bad("not a ReadChar", 0);
  const std::vector<std::uint8_t>& d = *read_char.data;
  if (d.size() < 6 || d[0] != 1 || d[1] != 0) return Bad("not class 0 format 1", 0);
  const std::size_t size = static_cast<std::size_t>((d[2] << 8) | d[3]);
  // The size field counts itself and what follows, but not the two bytes before it. For 01 00 00
  // 04 00 09 it is 4, and 4 + 2 matches the 6 bytes; the glyph is 9 and no outline bytes remain.
  if (size + 2 != d.size()) return Bad("character size field differs from the data", 2);
  CharData c;
  c.glyph = static_cast<std::uint16_t>((d[4] << 8) | d[5]);
  c.bytes.assign(d.begin() + 6, d.end());
  return c;
}

}  // namespace mfd::test::pclxl
