/*
 * Serves file bytes as lines or parts of lines, with a single offset that only moves forward.
 */
#include "addressbook/viewer/bookfiles/csv_text_reader.h"

namespace mfd::bookview {

bool CsvTextReader::at_end() const {
  return offset_ >= bytes_.size() || bytes_[offset_] == kCsvEndOfInput;
}

bool CsvTextReader::ReadPiece(std::size_t limit, std::string& piece) {
  piece.clear();
  while (piece.size() < limit && !at_end()) {
    char c = bytes_[offset_++];
    // The pair counts as one byte towards `limit`, so the offset may advance further than the
    // piece is long.
    if (c == '\r' && offset_ < bytes_.size() && bytes_[offset_] == '\n') {
      c = '\n';
      ++offset_;
    }
    piece.push_back(c);
    if (c == '\n') break;
  }
  return !piece.empty();
}

}  // namespace mfd::bookview
