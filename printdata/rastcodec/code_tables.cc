#include "printdata/rastcodec/code_tables.h"

#include <string_view>

namespace mfd::rastcodec {
namespace {

// Comparator codes 1..21 (index 0 is the row above and has no code).
constexpr std::string_view kComparatorTexts[kComparatorCount + 1] = {
    "",        "00",      "010",     "0110",    "1000",    "1001",    "10110",   "10111",
    "11001",   "110100",  "110110",  "110111",  "1110001", "1110010", "1110100", "1110101",
    "1110111", "1111000", "1111010", "1111011", "1111101", "1111110"};

// Length codes: a prefix, then `extra_bits` bits holding length - base, for
// the lengths first..last the encoder writes with it.
struct LengthRow {
  std::string_view prefix;
  std::uint32_t base;
  std::uint32_t first;
  std::uint32_t last;
  std::uint8_t extra_bits;
};
constexpr LengthRow kLengthRows[] = {
    {"00", 1, 1, 1, 0},        {"010", 2, 2, 2, 0},         {"0110", 3, 3, 3, 0},
    {"0111", 4, 4, 4, 0},      {"1000", 5, 5, 5, 0},        {"1001", 6, 6, 6, 0},
    {"10100", 7, 7, 7, 0},     {"10101", 256, 256, 256, 0}, {"1011", 8, 8, 11, 2},
    {"1100", 12, 12, 13, 2},   {"1101", 14, 14, 21, 3},     {"11100", 22, 22, 29, 3},
    {"11101", 30, 30, 45, 4},  {"111100", 46, 46, 61, 4},   {"111101", 62, 62, 93, 5},
    {"11111", 94, 94, 180, 7}, {"111111", 135, 181, 255, 7}};

Code FromText(std::string_view text) {
  Code code;
  for (char c : text) code.value = (code.value << 1) | (c == '1' ? 1u : 0u);
  code.bits = static_cast<std::uint8_t>(text.size());
  return code;
}

Code Append(Code head, Code tail) {
  return Code{(head.value << tail.bits) | tail.value,
              static_cast<std::uint8_t>(head.bits + tail.bits)};
}

}  // namespace

OffsetTable MakeOffsetTable(OffsetKind kind, std::uint32_t width) {
  std::uint32_t step = kind == OffsetKind::kPlain ? 1 : 2;
  OffsetTable table{};
  table[0] = width;
  table[1] = step;
  for (std::uint32_t k = 1; k <= 10; ++k) {
    table[2 * k] = width - step * k;
    table[2 * k + 1] = width + step * k;
  }
  return table;
}

std::uint32_t KeepSize(OffsetKind kind, std::uint32_t width) {
  return width + (kind == OffsetKind::kPlain ? 16 : 20);
}

const CodeTables& CodeTables::Get() {
  static const CodeTables tables;
  return tables;
}

CodeTables::CodeTables() {
  for (int i = 1; i <= kComparatorCount; ++i) {
    comparator_[i] = FromText(kComparatorTexts[i]);
    // The codes are prefix-free, so every 7-bit window starting with one
    // identifies it; windows starting with none keep index 0.
    Code c = comparator_[i];
    std::uint32_t first = c.value << (7 - c.bits);
    for (std::uint32_t w = first; w < first + (1u << (7 - c.bits)); ++w) {
      comparator_by_prefix_[w] = ComparatorMatch{static_cast<std::uint8_t>(i), c.bits};
    }
  }

  for (const LengthRow& row : kLengthRows) {
    Code prefix = FromText(row.prefix);
    for (std::uint32_t n = row.first; n <= row.last; ++n) {
      length_[n] = Append(prefix, Code{n - row.base, row.extra_bits});
    }
    if (row.prefix.starts_with("11111")) continue;  // decoded by the 12-bit rule
    std::uint32_t first = prefix.value << (6 - prefix.bits);
    for (std::uint32_t w = first; w < first + (1u << (6 - prefix.bits)); ++w) {
      length_by_prefix_[w] =
          LengthPrefix{static_cast<std::uint16_t>(row.base), prefix.bits, row.extra_bits};
    }
  }

  const Code up{0b10, 2};
  const Code near{0b11, 2};
  for (std::uint32_t n = 1; n <= kMaxEncodedLength; ++n) {
    up_copy_[n] = Append(up, length_[n]);
  }
  // A near copy of n bytes carries n - 1, except 256 which carries itself.
  for (int index = 1; index <= 2; ++index) {
    Code head = Append(near, comparator_[index]);
    for (std::uint32_t n = 2; n <= kMaxEncodedLength; ++n) {
      near_copy_[index - 1][n] = Append(head, length_[n == 256 ? 256 : n - 1]);
    }
  }
}

}  // namespace mfd::rastcodec
