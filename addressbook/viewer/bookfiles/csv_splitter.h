// Splits the lines of a CSV file into records, byte by byte, with a state
// that carries over from one piece of the file to the next: a quoted value
// continues over line ends, and a line longer than a read arrives in several
// pieces that split as one.
//
// Outside quotes a double quote enters quotes (anywhere in a field, and is not
// kept), a comma ends the field, LF or CR end the record, any other byte is
// kept. Inside quotes a doubled double quote reads as one, a single one
// leaves quotes, and every other byte (comma and line ends included) is kept.
// The pair is looked for within the piece only.
//
// Where a record ends depends on the layout (k = separators of the record):
// - full: a line end with k = 0 ends nothing (an empty line is skipped, and
//   the text of a line without separators continues on the next line);
//   otherwise the record is complete. A contact record takes column 34 only
//   when the record ends right after it; columns past 34 are dropped.
// - counted: k = 34 completes any record, k = 4 a group record; k = 0 ends
//   nothing; anything else is a format error. The text after the last
//   separator is dropped.
// - short: every line end completes a record; a seventh separator is a
//   format error. The last column (department, or furigana) is taken only
//   when the record ends right after it.
// A field longer than 513 bytes is a format error in every layout.
//
// The splitter does not interpret bytes beyond these five, so double-byte
// text (whose bytes never equal them in the supported code pages) passes
// through unchanged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "platform/base/result.h"

namespace mfd::bookview {

inline constexpr std::size_t kCsvFieldLimit = 513;

struct CsvRecord {
  // The values the record supplies for the layout's columns, column 1 first;
  // the columns the layout drops are not here.
  std::vector<std::string> columns;

  // Full and counted layouts: a record whose first column is not empty.
  bool IsGroup() const { return !columns.empty() && !columns.front().empty(); }
};

class CsvSplitter {
 public:
  // Called for each record as it ends; returning false stops the split.
  using RecordSink = std::function<bool(const CsvRecord&)>;

  // `field_limit`: the bytes a field may hold (more is a format error).
  explicit CsvSplitter(CsvLayout layout, std::size_t field_limit = kCsvFieldLimit);

  // Splits `piece`. The number of records that ended in it (up to and
  // including one the sink refused), or kMalformed, with the offset within
  // the piece, at the first format error; after an error the splitter must
  // not be used again.
  Result<int> Split(std::string_view piece, const RecordSink& sink);

  // True while part of a record has been read and not yet ended: a field
  // or a separator on the current line, or an open quote.
  bool HasOpenRecord() const;

 private:
  enum class Ended { kNothing, kRecord, kError };
  Ended EndLine();
  void StoreField(bool at_record_end);
  void StartRecord();

  CsvLayout layout_;
  std::size_t field_limit_;
  std::string field_;
  CsvRecord record_;
  int separators_ = 0;
  bool in_quotes_ = false;
  bool pending_quote_ = false;
};

}  // namespace mfd::bookview
