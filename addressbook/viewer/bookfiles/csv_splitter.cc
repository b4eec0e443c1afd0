/*
 * Cuts text into records with a byte-driven state machine whose state lives in the members, so a
 * record may span several Split calls. Split sends commas to StoreField and line ends outside
 * quotes to EndLine, which decides by layout and separator count whether the record is complete. A
 * complete record goes to the sink and is cleared right after, so a sink that wants to keep it
 * must copy it.
 */
#include "addressbook/viewer/bookfiles/csv_splitter.h"

#include <utility>

namespace mfd::bookview {
namespace {

constexpr int kFullColumns = 34;
constexpr int kGroupSeparators = 4;

bool IsShort(CsvLayout layout) {
  return layout == CsvLayout::kShort || layout == CsvLayout::kShortWithFurigana;
}

// The highest column a record of `layout` keeps.
int LastColumn(CsvLayout layout) {
  switch (layout) {
    case CsvLayout::kShort: return 6;
    case CsvLayout::kShortWithFurigana: return 7;
    default: return kFullColumns;
  }
}

Error FormatError(std::string message, std::size_t offset) {
  return Error{ErrorKind::kMalformed, std::move(message), offset};
}

}  // namespace

CsvSplitter::CsvSplitter(CsvLayout layout, std::size_t field_limit)
    : layout_(layout), field_limit_(field_limit) {}

bool CsvSplitter::HasOpenRecord() const {
  return in_quotes_ || separators_ > 0 || !field_.empty();
}

void CsvSplitter::StartRecord() {
  record_.columns.clear();
  field_.clear();
  separators_ = 0;
}

// Stores the open field as column separators_ + 1 when the layout keeps it.
// The last column is kept only at the end of its record, except in the
// counted layout, where every field is followed by a separator.
void CsvSplitter::StoreField(bool at_record_end) {
  const int column = separators_ + 1;
  const int last = LastColumn(layout_);
  // In the short layout without furigana, a line "a,b,c,d,e,f," supplies only five columns: f is
  // followed by a separator, so column 6 is not kept, and the empty text after it would be column
  // 7.
  const bool kept = layout_ == CsvLayout::kCounted ? column <= last
                    : at_record_end               ? column <= last
                                                  : column < last;
  if (kept) record_.columns.push_back(field_);
  field_.clear();
}

CsvSplitter::Ended CsvSplitter::EndLine() {
  if (IsShort(layout_)) {
    StoreField(true);
    return Ended::kRecord;
  }
  // The field is left as it is, so its text runs on into the next line.
  if (separators_ == 0) return Ended::kNothing;
  if (layout_ == CsvLayout::kFull) {
    StoreField(true);
    return Ended::kRecord;
  }
  // Counted: the text after the last separator is not a field.
  field_.clear();
  if (separators_ == kFullColumns) return Ended::kRecord;
  if (separators_ == kGroupSeparators && record_.IsGroup()) return Ended::kRecord;
  return Ended::kError;
}

Result<int> CsvSplitter::Split(std::string_view piece, const RecordSink& sink) {
  int records = 0;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (in_quotes_) {
      if (c == '"') {
        // The first quote of a pair only sets the flag and is skipped; the second clears it and
        // falls through to be stored, so the pair yields one quote.
        if (pending_quote_) {
          pending_quote_ = false;
        } else if (i + 1 < piece.size() && piece[i + 1] == '"') {
          pending_quote_ = true;
          continue;
        } else {
          in_quotes_ = false;
          continue;
        }
      }
    } else if (c == '"') {
      in_quotes_ = true;
      continue;
    } else if (c == ',') {
      StoreField(false);
      ++separators_;
      if (IsShort(layout_) && separators_ >= 7) {
        return FormatError("a record of the short layout has a seventh separator", i);
      }
      // A CR LF pair must already have been reduced to one LF, because in the short layouts the
      // second line end would complete an extra, empty record.
      continue;
    } else if (c == '\n' || c == '\r') {
      const Ended ended = EndLine();
      if (ended == Ended::kError) {
        return FormatError("a record has " + std::to_string(separators_) + " separators", i);
      }
      if (ended == Ended::kRecord) {
        ++records;
        const bool go_on = sink(record_);
        // The state is cleared even when the sink stops the split; the rest of the piece is then
        // left unread.
        StartRecord();
        if (!go_on) return records;
      }
      continue;
    }
    // Checked before the byte is added, so a field of exactly `field_limit_` bytes still passes.
    // Fields the layout later drops are held to the limit as well.
    if (field_.size() >= field_limit_) {
      return FormatError("a field is longer than " + std::to_string(field_limit_) + " bytes", i);
    }
    field_.push_back(c);
  }
  return records;
}

}  // namespace mfd::bookview
