// The parts of the rendering kit's printer description file (.XPI) that the
// fax driver reads: the header, the main record with its n x n block, the
// font-offset table and the font records with their face names; and what
// the driver appends to the kit's .PDF data file from them.
//
// Everything reads from a view of the whole file and never past it. Every
// offset, 16-bit length and count taken from the file is bounded against
// the file and the record it lies in before it is used: a header whose main
// record or any of its offset fields falls outside, or whose n x n x 32
// block (present or not) would not fit the record, is unreadable (no
// header). The font-offset
// table must rise monotonically and end inside the file; a count above what
// the reader's table holds (512 entries) reads no record.
//
// Little-endian throughout. Texts are UTF-16 as the file stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mfd::faxui {

// Header (64 bytes at offset 0).
inline constexpr std::size_t kHeaderSize = 64;
inline constexpr std::uint32_t kDescriptionVersion = 2;
// Main record: the fields the driver uses.
inline constexpr std::size_t kNoExtendWord = 2;   // 3: the .PDF is not extended
inline constexpr std::size_t kFontCountWord = 144;
inline constexpr std::size_t kBlockDimensionWord = 146;
inline constexpr std::size_t kBlockOffsetDword = 148;
inline constexpr std::uint16_t kDoNotExtend = 3;
inline constexpr std::size_t kBlockEntrySize = 32;
// A run of font records read at once fits in this many bytes.
inline constexpr std::size_t kFontRunLimit = 32767;
// Entries of the font-offset table the single-record reader holds.
inline constexpr std::size_t kFontTableEntries = 512;

// The header and main record of a description file, read from `file`,
// which must outlive it.
struct MainRecord {
  std::span<const std::uint8_t> file;    // the whole description file
  std::span<const std::uint8_t> record;  // the main record inside it
  std::uint16_t no_extend = 0;           // word at 2
  std::int16_t font_count = 0;           // word at 144, signed
  std::uint16_t block_dimension = 0;     // n, word at 146
  std::span<const std::uint8_t> block;   // n x n x 32 bytes, empty when absent
  std::uint32_t font_table_offset = 0;   // header 32
  std::uint32_t font_base_offset = 0;    // header 36

  // n x n x 32, whether or not the block is present.
  std::uint32_t BlockBytes() const {
    return std::uint32_t{block_dimension} * block_dimension * kBlockEntrySize;
  }
};

// ReadDescriptionHeader: nullopt when the file is too short, the version is
// not 2 or any bound above fails.
std::optional<MainRecord> ReadDescriptionHeader(std::span<const std::uint8_t> file);

// ReadFontRecord: the whole consecutive font records from record `index`
// (counted from 1) on that fit together in 32767 bytes, as a view of the
// file; nullopt when the index is not a record, the table is damaged or
// larger than 512 entries, or the first record alone is larger.
std::optional<std::span<const std::uint8_t>> ReadFontRecord(const MainRecord& main, int index);

// GetFontRecordFaceName: the face name a font record names (its byte 12
// gives the naming sub-record, whose byte 8 gives the name; both offsets
// self-relative), without its NUL; nullopt when either offset or the name
// with its NUL is not inside the record.
std::optional<std::u16string> GetFontRecordFaceName(std::span<const std::uint8_t> record);

// BuildFontSubsList over `installed` (family names, compared case-
// sensitively): each record's face that is installed, unless it repeats the
// face of the record before, twice with its NUL; then one more NUL. The
// list's size in bytes is the builder's result.
std::u16string BuildFontSubsList(const MainRecord& main,
                                 const std::vector<std::u16string>& installed);

// What UpdatePdfFile writes at the .PDF's base size: the n x n block (when n
// and the block are there), then the font records 0 to count - 1 back to
// back (when the count is positive and the table is sound); empty when the
// main record says not to extend. The font records follow the block at
// n x n x 32 even when the block is absent.
struct PdfAppendix {
  std::span<const std::uint8_t> block;
  std::span<const std::uint8_t> fonts;
  std::uint32_t fonts_at = 0;  // from the base size: n x n x 32
};
PdfAppendix DescribePdfAppendix(const MainRecord& main);

}  // namespace mfd::faxui
