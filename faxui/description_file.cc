#include "faxui/description_file.h"

#include <algorithm>
#include <cstring>

namespace mfd::faxui {
namespace {

// Main-record fields that hold offsets from the record's start (0: none).
constexpr std::size_t kOffsetFields[] = {48,  52,  56,  60,  64,  108, 112, 128,
                                         132, 136, 140, 148, 152, 156, 160, 172,
                                         176, 196, 200, 204, 208, 212, 216, 220};
constexpr std::size_t kMainRecordMinimum = 224;  // through the last offset field

// Little-endian reads of bytes known to be in range.
std::uint16_t LoadU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t LoadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// [offset, offset + length) of `bytes`, or nullopt when it is not inside.
std::optional<std::span<const std::uint8_t>> Slice(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t offset, std::uint64_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// The font-offset table: count + 1 entries, rising, the last inside the
// file from the font-record base.
std::optional<std::vector<std::uint32_t>> ReadFontTable(const MainRecord& main,
                                                        std::size_t max_entries) {
  if (main.font_count <= 0) return std::nullopt;
  const std::size_t entries = static_cast<std::size_t>(main.font_count) + 1;
  if (entries > max_entries) return std::nullopt;
  const auto table = Slice(main.file, main.font_table_offset, entries * 4);
  if (!table) return std::nullopt;
  std::vector<std::uint32_t> offsets(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    offsets[i] = LoadU32(*table, i * 4);
    if (i > 0 && offsets[i] < offsets[i - 1]) return std::nullopt;
  }
  if (!Slice(main.file, main.font_base_offset, offsets.back())) return std::nullopt;
  return offsets;
}

std::span<const std::uint8_t> FontBytes(const MainRecord& main, std::uint32_t from,
                                        std::uint32_t to) {
  return main.file.subspan(std::size_t{main.font_base_offset} + from, to - from);
}

}  // namespace

std::optional<MainRecord> ReadDescriptionHeader(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize || LoadU32(file, 0) != kDescriptionVersion) return std::nullopt;
  MainRecord main;
  main.file = file;
  const std::uint32_t record_offset = LoadU32(file, 8);
  // The length is the difference of the two low words as an unsigned
  // 16-bit number, whatever the high words say.
  const auto length = static_cast<std::uint16_t>(LoadU16(file, 12) - LoadU16(file, 8));
  if (length < kMainRecordMinimum) return std::nullopt;
  const auto record = Slice(file, record_offset, length);
  if (!record) return std::nullopt;
  main.record = *record;
  for (std::size_t field : kOffsetFields) {
    if (LoadU32(main.record, field) >= length) return std::nullopt;
  }
  main.no_extend = LoadU16(main.record, kNoExtendWord);
  main.font_count = static_cast<std::int16_t>(LoadU16(main.record, kFontCountWord));
  main.block_dimension = LoadU16(main.record, kBlockDimensionWord);
  const std::uint32_t block_offset = LoadU32(main.record, kBlockOffsetDword);
  // The block belongs to the record: n is bounded by it, present or not,
  // so that n x n x 32 never wraps.
  const std::uint64_t n = main.block_dimension;
  if (n * n * kBlockEntrySize > main.record.size()) return std::nullopt;
  if (main.block_dimension > 0 && block_offset != 0) {
    const auto block = Slice(main.record, block_offset, main.BlockBytes());
    if (!block) return std::nullopt;
    main.block = *block;
  }
  main.font_table_offset = LoadU32(file, 32);
  main.font_base_offset = LoadU32(file, 36);
  return main;
}

std::optional<std::span<const std::uint8_t>> ReadFontRecord(const MainRecord& main, int index) {
  if (index < 1 || index > main.font_count) return std::nullopt;
  const auto table = ReadFontTable(main, kFontTableEntries);
  if (!table) return std::nullopt;
  const std::size_t first = static_cast<std::size_t>(index) - 1;
  std::size_t end = first;
  while (end + 1 < table->size() && (*table)[end + 1] - (*table)[first] <= kFontRunLimit) ++end;
  // Nothing fits (the first record alone is too large), or only empty
  // records: 0 bytes read either way.
  if (end == first || (*table)[end] == (*table)[first]) return std::nullopt;
  return FontBytes(main, (*table)[first], (*table)[end]);
}

std::optional<std::u16string> GetFontRecordFaceName(std::span<const std::uint8_t> record) {
  if (record.size() < 16) return std::nullopt;
  const std::uint32_t naming = LoadU32(record, 12);
  if (naming > record.size() || record.size() - naming < 12) return std::nullopt;
  const std::span<const std::uint8_t> sub = record.subspan(naming);
  const std::uint32_t name_at = LoadU32(sub, 8);
  if (name_at > sub.size()) return std::nullopt;
  const std::span<const std::uint8_t> name = sub.subspan(name_at);
  std::u16string face;
  for (std::size_t at = 0; at + 1 < name.size(); at += 2) {
    const char16_t unit = LoadU16(name, at);
    if (unit == u'\0') return face;
    face.push_back(unit);
  }
  return std::nullopt;  // no NUL inside the record
}

std::u16string BuildFontSubsList(const MainRecord& main,
                                 const std::vector<std::u16string>& installed) {
  std::u16string list;
  const auto table = ReadFontTable(main, kFontTableEntries);
  std::optional<std::u16string> previous;
  for (int index = 1; table && index <= main.font_count; ++index) {
    if (!ReadFontRecord(main, index)) continue;  // nothing read: no face
    const std::size_t i = static_cast<std::size_t>(index) - 1;
    const std::optional<std::u16string> face =
        GetFontRecordFaceName(FontBytes(main, (*table)[i], (*table)[i + 1]));
    if (!face || face == previous) continue;
    previous = face;
    if (std::find(installed.begin(), installed.end(), *face) == installed.end()) continue;
    for (int twice = 0; twice < 2; ++twice) {
      list += *face;
      list.push_back(u'\0');
    }
  }
  list.push_back(u'\0');
  return list;
}

PdfAppendix DescribePdfAppendix(const MainRecord& main) {
  PdfAppendix appendix;
  if (main.no_extend == kDoNotExtend) return appendix;
  appendix.block = main.block;
  appendix.fonts_at = main.BlockBytes();
  if (const auto table = ReadFontTable(main, SIZE_MAX)) {
    appendix.fonts = FontBytes(main, table->front(), table->back());
  }
  return appendix;
}

}  // namespace mfd::faxui
