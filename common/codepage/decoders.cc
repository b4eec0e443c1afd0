// Byte encodings to UTF-16. Each decoder is a step function that looks at the
// rest of the input (never beyond it) and says how many bytes the next
// character takes and which unit, if any, it gives; one loop drives every step
// function and owns the output bound.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/codepage/codepage.h"
#include "common/codepage/codepage_tables.h"

namespace mfd::codepage {
namespace {

using internal::Grid;
using Bytes = std::span<const std::uint8_t>;

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kGetaMark = 0x3013;

struct Step {
  std::size_t consumed;  // at least 1, at most the bytes left
  bool emits;
  char16_t unit;
};

constexpr Step Emit(std::size_t consumed, char16_t unit) {
  // An empty table cell is a pair without a character.
  return {consumed, true, unit == 0 ? kReplacement : unit};
}
constexpr Step Ascii(std::uint8_t byte) { return {1, true, byte}; }
constexpr Step Skip() { return {1, false, 0}; }

// The hot loop; the step functions are forced inline into it.
template <typename StepFn>
int Decode(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
           std::uint32_t* out_bytes, char16_t* dst, StepFn step) {
  if (out_bytes == nullptr || (src_len > 0 && src == nullptr) ||
      (dst_capacity >= 2 && dst == nullptr)) {
    return 0;
  }
  *out_bytes = 0;
  const Bytes input(reinterpret_cast<const std::uint8_t*>(src), src_len);
  const std::uint32_t room = dst_capacity / 2;
  std::uint32_t units = 0;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const Step next = step(input.subspan(pos));
    pos += next.consumed;
    if (!next.emits) continue;
    if (units == room) return 0;
    dst[units++] = next.unit;
  }
  *out_bytes = units * 2;
  return 1;
}

// EUC-CN, UHC and Big5: a lead byte of the grid takes the next byte as trail.
[[gnu::always_inline]] inline Step DoubleByteStep(Bytes rest, const Grid& grid,
                                                  const char16_t* cells) {
  const std::uint8_t lead = rest[0];
  if (lead < 0x80) return Ascii(lead);
  if (lead < grid.first_lead || lead > grid.last_lead || rest.size() < 2) {
    return Emit(1, kReplacement);
  }
  const std::uint8_t trail = rest[1];
  return Emit(2, grid.Holds(lead, trail) ? cells[grid.Cell(lead, trail)] : 0);
}

bool InEucRange(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }

[[gnu::always_inline]] inline Step EucJpStep(Bytes rest) {
  using internal::kJisGrid;
  const std::uint8_t lead = rest[0];
  if (lead < 0x80) return Ascii(lead);
  if (lead == 0x8E) {
    if (rest.size() < 2) return Emit(1, kReplacement);
    const std::uint8_t kana = rest[1];
    return Emit(2,
                kana >= 0xA1 && kana <= 0xDF ? static_cast<char16_t>(0xFEC0 + kana) : kReplacement);
  }
  if (lead == 0x8F) {
    if (rest.size() < 3) return Emit(rest.size(), kReplacement);
    const std::uint8_t row = rest[1];
    const std::uint8_t cell = rest[2];
    if (!InEucRange(row) || !InEucRange(cell)) return Emit(3, kReplacement);
    return Emit(3, internal::kJisX0212Decode[kJisGrid.Cell(row - 0x80, cell - 0x80)]);
  }
  if (!InEucRange(lead) || rest.size() < 2) return Emit(1, kReplacement);
  const std::uint8_t cell = rest[1];
  if (!InEucRange(cell)) return Emit(2, kReplacement);
  return Emit(2, internal::kJisX0208Decode[kJisGrid.Cell(lead - 0x80, cell - 0x80)]);
}

// The standard Shift_JIS to JIS arithmetic, in 8-bit wrap-around so that
// leads outside 0x81..0x9F and 0xE0..0xEF land outside the JIS rows: the row
// of a lead byte (for a trail below 0x9F; one more from 0x9F up) and the cell
// of a trail byte, as tables to keep the hot loop free of branches.
constexpr std::array<std::uint8_t, 256> kShiftJisLeadRow = [] {
  std::array<std::uint8_t, 256> rows{};
  for (int lead = 0; lead < 256; ++lead) {
    const auto twice = static_cast<std::uint8_t>(lead * 2);
    rows[lead] = static_cast<std::uint8_t>(twice + (twice < 0x3F ? 0x1F : 0x9F));
  }
  return rows;
}();
constexpr std::array<std::uint8_t, 256> kShiftJisTrailCell = [] {
  std::array<std::uint8_t, 256> cells{};
  for (int trail = 0; trail < 256; ++trail) {
    const int offset = trail >= 0x9F ? 0x7E : trail <= 0x7E ? 0x1F : 0x20;
    cells[trail] = static_cast<std::uint8_t>(trail - offset);
  }
  return cells;
}();

[[gnu::always_inline]] inline Step ShiftJisStep(Bytes rest) {
  using internal::kJisGrid;
  const std::uint8_t lead = rest[0];
  if (lead < 0x80) return Ascii(lead);
  if (lead >= 0xA1 && lead <= 0xDF) return Emit(1, static_cast<char16_t>(0xFEC0 + lead));
  if (rest.size() < 2) return Emit(1, kReplacement);
  const std::uint8_t trail = rest[1];
  const auto row = static_cast<std::uint8_t>(kShiftJisLeadRow[lead] + (trail >= 0x9F));
  const std::uint8_t cell = kShiftJisTrailCell[trail];
  if (!kJisGrid.Holds(row, cell)) return Emit(2, kGetaMark);
  const int index = kJisGrid.Cell(row, cell);
  const char16_t unit = internal::kJisX0208Decode[index];
  return Emit(2, unit != 0 ? unit : internal::kJisX0212Decode[index]);
}

bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

[[gnu::always_inline]] inline Step Utf8Step(Bytes rest) {
  const std::uint8_t lead = rest[0];
  if (lead < 0x80) return Ascii(lead);
  // The common form of East Asian text first: a whole three-byte form.
  if ((lead & 0xF0) == 0xE0 && rest.size() >= 3 && IsContinuation(rest[1]) &&
      IsContinuation(rest[2])) {
    const auto unit =
        static_cast<char16_t>((lead & 0x0F) << 12 | (rest[1] & 0x3F) << 6 | (rest[2] & 0x3F));
    return {3, true, unit < 0x800 ? kReplacement : unit};
  }
  std::size_t length;
  char16_t unit;
  char16_t smallest;
  if (lead >= 0xC0 && lead <= 0xDF) {
    length = 2;
    unit = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    unit = lead & 0x0F;
    smallest = 0x800;
  } else {
    return Skip();  // stray continuation byte or four-byte form
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A cut-off form ends before the byte that breaks it.
    if (i >= rest.size() || !IsContinuation(rest[i])) return Emit(i, kReplacement);
    unit = static_cast<char16_t>((unit << 6) | (rest[i] & 0x3F));
  }
  return Emit(length, unit < smallest ? kReplacement : unit);
}

}  // namespace

int DecodeUtf8(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
               std::uint32_t* out_bytes, char16_t* dst) {
  return Decode(src_len, src, dst_capacity, out_bytes, dst, Utf8Step);
}

int DecodeShiftJis(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
                   std::uint32_t* out_bytes, char16_t* dst) {
  return Decode(src_len, src, dst_capacity, out_bytes, dst, ShiftJisStep);
}

int DecodeEucJp(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
                std::uint32_t* out_bytes, char16_t* dst) {
  return Decode(src_len, src, dst_capacity, out_bytes, dst, EucJpStep);
}

int DecodeEucCn(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
                std::uint32_t* out_bytes, char16_t* dst) {
  return Decode(src_len, src, dst_capacity, out_bytes, dst, [](Bytes rest) {
    return DoubleByteStep(rest, internal::kGb2312Grid, internal::kGb2312Decode);
  });
}

int DecodeBig5(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
               std::uint32_t* out_bytes, char16_t* dst) {
  return Decode(src_len, src, dst_capacity, out_bytes, dst, [](Bytes rest) {
    return DoubleByteStep(rest, internal::kBig5Grid, internal::kBig5Decode);
  });
}

int DecodeUhc(std::uint32_t src_len, const char* src, std::uint32_t dst_capacity,
              std::uint32_t* out_bytes, char16_t* dst) {
  return Decode(src_len, src, dst_capacity, out_bytes, dst, [](Bytes rest) {
    return DoubleByteStep(rest, internal::kUhcGrid, internal::kUhcDecode);
  });
}

}  // namespace mfd::codepage
