// UTF-16 to code-page encoders. Every encoder is one pass over the units with
// constant-time table look-ups and no allocation. Characters without a code
// never become a zero byte: a zero byte would end the text for callers that
// read the output as NUL-terminated.

#include <cstdint>

#include "common/codepage/codepage.h"
#include "common/codepage/codepage_tables.h"

namespace mfd::codepage {
namespace {

using internal::PagedTable;
using internal::SingleByteRow;

constexpr char kReplacementByte = '?';
constexpr std::uint16_t kShiftJisGetaMark = 0x81AC;  // U+3013

bool ArgumentsUsable(std::uint32_t in_bytes, const char16_t* in, std::uint32_t out_capacity,
                     const std::uint32_t* out_length, const char* out) {
  return out_length != nullptr && (in_bytes < 2 || in != nullptr) &&
         (out_capacity == 0 || out != nullptr);
}

const SingleByteRow* RowTable(AnsiRowSet rows, int row) {
  if (rows == AnsiRowSet::kPrintAssist) return row == 1 ? &internal::kLatin1Row : nullptr;
  if (row < 0 || row > 7 || internal::kAnsiRows[row].index == nullptr) return nullptr;
  return &internal::kAnsiRows[row];
}

// The code of a unit as one or two bytes, most significant first.
struct Code {
  std::uint16_t value;
  std::uint32_t size;
};

// Appends codes to the output; Fits() must be asked first.
class ByteWriter {
 public:
  ByteWriter(char* out, std::uint32_t capacity) : out_(out), capacity_(capacity) {}

  bool Fits(Code code) const { return code.size <= capacity_ - written_; }
  void Put(Code code) {
    if (code.size == 2) out_[written_++] = static_cast<char>(code.value >> 8);
    out_[written_++] = static_cast<char>(code.value & 0xFF);
  }
  std::uint32_t written() const { return written_; }

 private:
  char* out_;
  std::uint32_t capacity_;
  std::uint32_t written_ = 0;
};

[[gnu::always_inline]] inline Code DoubleByteCode(const PagedTable& table, char16_t unit) {
  if (unit < 0x80) return {unit, 1};
  std::uint16_t code = table.Lookup(unit);
  if (code == 0) return {static_cast<std::uint8_t>(kReplacementByte), 1};
  return {code, 2};
}

// The count follows every character, so that a failure leaves the bytes
// written before it counted.
int ConvertDoubleByte(const PagedTable& table, std::uint32_t in_bytes, const char16_t* in,
                      std::uint32_t out_capacity, std::uint32_t* out_length, char* out) {
  if (!ArgumentsUsable(in_bytes, in, out_capacity, out_length, out)) return 0;
  ByteWriter writer(out, out_capacity);
  *out_length = 0;
  for (std::uint32_t i = 0; i < in_bytes / 2; ++i) {
    Code code = DoubleByteCode(table, in[i]);
    if (!writer.Fits(code)) return 0;
    writer.Put(code);
    *out_length = writer.written();
  }
  return 1;
}

// One look-up per character, as for the other double-byte pages; only the
// half-width katakana and the geta mark for a missing code differ.
[[gnu::always_inline]] inline Code ShiftJisCode(char16_t unit) {
  if (unit < 0x80) return {unit, 1};
  if (unit >= 0xFF61 && unit <= 0xFF9F) return {static_cast<std::uint16_t>(unit - 0xFEC0), 1};
  const std::uint16_t code = internal::kShiftJisEncode.Lookup(unit);
  if (code == 0) return {kShiftJisGetaMark, 2};
  return {code, 2};
}

}  // namespace

int ConvertUcs2ToAnsiPage(int row, std::uint32_t in_bytes, const char16_t* in,
                          std::uint32_t out_capacity, std::uint32_t* out_length, char* out,
                          AnsiRowSet rows) {
  const SingleByteRow* table = RowTable(rows, row);
  const std::uint32_t units = in_bytes / 2;
  if (table == nullptr || out_capacity < units) return 0;
  if (!ArgumentsUsable(in_bytes, in, out_capacity, out_length, out)) return 0;
  const char16_t pass_below = rows == AnsiRowSet::kPrintAssist ? 0xA0 : 0x80;
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < units; ++i) {
    const char16_t unit = in[i];
    if (unit >= 0x3000) continue;
    if (unit < pass_below) {
      out[written++] = static_cast<char>(unit);
      continue;
    }
    const std::uint8_t byte = table->Lookup(unit);
    if (byte != 0) out[written++] = static_cast<char>(byte);
  }
  *out_length = written;
  return 1;
}

int ConvertUcs2ToGb2312(std::uint32_t in_bytes, const char16_t* in, std::uint32_t out_capacity,
                        std::uint32_t* out_length, char* out) {
  return ConvertDoubleByte(internal::kGb2312Encode, in_bytes, in, out_capacity, out_length, out);
}

int ConvertUcs2ToBig5(std::uint32_t in_bytes, const char16_t* in, std::uint32_t out_capacity,
                      std::uint32_t* out_length, char* out) {
  return ConvertDoubleByte(internal::kBig5Encode, in_bytes, in, out_capacity, out_length, out);
}

int ConvertUcs2ToUhc(std::uint32_t in_bytes, const char16_t* in, std::uint32_t out_capacity,
                     std::uint32_t* out_length, char* out) {
  return ConvertDoubleByte(internal::kUhcEncode, in_bytes, in, out_capacity, out_length, out);
}

int ConvertUcs2ToShiftJis(std::uint32_t in_bytes, const char16_t* in, std::uint32_t out_capacity,
                          std::uint32_t* out_length, char* out) {
  if (!ArgumentsUsable(in_bytes, in, out_capacity, out_length, out)) return 0;
  *out_length = 0;
  ByteWriter writer(out, out_capacity);
  for (std::uint32_t i = 0; i < in_bytes / 2; ++i) {
    Code code = ShiftJisCode(in[i]);
    if (!writer.Fits(code)) return 0;
    writer.Put(code);
  }
  *out_length = writer.written();
  return 1;
}

}  // namespace mfd::codepage
