// The character set of a CSV file: files saved as UTF-8 by today's editors
// and spreadsheets are told from files in the book's code page, so that
// their accented names are not stored as mojibake.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace mfd::bookview {

struct CsvText {
  std::string bytes;   // in the book's code page
  bool lossy = false;  // a UTF-8 character had no place in that page
};

// True for a file that starts with the UTF-8 byte-order mark, or whose bytes
// are well-formed UTF-8 and not all ASCII.
bool IsUtf8Csv(std::string_view bytes);

// The file's bytes in `code_page`: a UTF-8 file converted (its mark
// dropped), any other file as it stands.
CsvText CsvTextInCodePage(std::string_view bytes, UINT code_page);

}  // namespace mfd::bookview
