// Fuzz target of the CSV splitter. Input: one byte choosing the layout and
// the piece size, then the file's bytes. The file is split twice, in pieces
// of the chosen size and in one piece per line; both must agree where the
// pieces cannot matter (no quote at a piece's end), no kept column may pass
// the field limit or the layout's column count, and a splitter that
// reported an error is never fed again. The first line also goes through
// the layout recognition, whose choice must fit the line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/csv_splitter.h"
#include "addressbook/viewer/bookfiles/csv_text_reader.h"

namespace {

using mfd::bookview::CsvLayout;
using mfd::bookview::CsvRecord;
using mfd::bookview::CsvSplitter;
using mfd::bookview::CsvTextReader;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A recognised first line ends with its LF; a counted one is digits only.
void CheckRecognition(std::string_view bytes) {
  CsvTextReader reader(bytes);
  std::string line;
  if (!reader.ReadPiece(mfd::bookview::kCsvFirstLineLimit, line)) return;
  const std::optional<CsvLayout> layout = mfd::bookview::RecognizeCsvLayout(line);
  if (!layout) return;
  Check(line.size() >= 2 && line.back() == '\n');
  if (*layout == CsvLayout::kCounted) {
    Check(line.find_first_not_of("0123456789") == line.size() - 1);
  }
}

struct Outcome {
  std::vector<std::vector<std::string>> records;
  bool ok = true;
  bool quote_at_piece_end = false;
};

Outcome SplitAll(CsvLayout layout, std::string_view bytes, std::size_t limit) {
  const std::size_t max_columns =
      layout == CsvLayout::kShort ? 6 : layout == CsvLayout::kShortWithFurigana ? 7 : 34;
  CsvSplitter splitter(layout);
  CsvTextReader reader(bytes);
  Outcome out;
  std::string piece;
  std::size_t before = reader.offset();
  while (reader.ReadPiece(limit, piece)) {
    Check(reader.offset() > before && reader.offset() <= bytes.size());
    before = reader.offset();
    out.quote_at_piece_end |= piece.back() == '"';
    mfd::Result<int> ended = splitter.Split(piece, [&](const CsvRecord& record) {
      Check(record.columns.size() <= max_columns);
      for (const std::string& column : record.columns) {
        Check(column.size() <= mfd::bookview::kCsvFieldLimit);
      }
      out.records.push_back(record.columns);
      return true;
    });
    if (!ended.ok()) {
      out.ok = false;
      break;
    }
    Check(*ended >= 0 && static_cast<std::size_t>(*ended) <= piece.size());
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  constexpr CsvLayout kLayouts[] = {CsvLayout::kFull, CsvLayout::kCounted, CsvLayout::kShort,
                                    CsvLayout::kShortWithFurigana};
  const CsvLayout layout = kLayouts[data[0] & 3];
  const std::size_t limit = 1 + (data[0] >> 2);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckRecognition(bytes);
  const Outcome small = SplitAll(layout, bytes, limit);
  const Outcome whole = SplitAll(layout, bytes, 4094);
  if (!small.quote_at_piece_end && !whole.quote_at_piece_end && small.ok && whole.ok) {
    Check(small.records == whole.records);
  }
  return 0;
}
