// Reads the bytes of a CSV file line by line as a text-mode stream of the
// original platform does, from a bounded view it never reads past:
// - a CR LF pair reads as one LF; a lone CR stays a CR;
// - a byte 0x1A ends the input (what follows it is never read);
// - a line longer than the caller's limit arrives in several pieces, each
//   ending at the limit or with its LF (as fgets does).
// The view must outlive the reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mfd::bookview {

inline constexpr char kCsvEndOfInput = 0x1A;

class CsvTextReader {
 public:
  explicit CsvTextReader(std::string_view bytes) : bytes_(bytes) {}

  // The next piece into `piece` (replaced): at most `limit` bytes (>= 1), up
  // to and including the first LF. False, with `piece` empty, at the end.
  bool ReadPiece(std::size_t limit, std::string& piece);

  // How many bytes of the view have been consumed.
  std::size_t offset() const { return offset_; }
  bool at_end() const;

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

}  // namespace mfd::bookview
