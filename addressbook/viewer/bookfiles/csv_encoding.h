// The character set of a CSV file: files saved as UTF-8 by today's editors
// and spreadsheets are told from files in the book's code page, so that
// their accented names are not stored as mojibake. A UTF-8 file is split
// into records as it stands (its separators are ASCII) and each record's
// values are converted on their own, so that a record whose characters the
// book's code page lacks is known by its name as the file spells it.
#pragma once

#include <string>
#include <string_view>

#include "addressbook/viewer/bookfiles/csv_splitter.h"
#include "platform/win32/types.h"

namespace mfd::bookview {

struct CsvText {
  std::string bytes;  // the file's bytes, a UTF-8 file's without its mark
  bool utf8 = false;  // the values are UTF-8, for CsvRecordInCodePage
};

// True for a file that starts with the UTF-8 byte-order mark, or whose bytes
// are well-formed UTF-8 and not all ASCII.
bool IsUtf8Csv(std::string_view bytes);

// The file's text, told UTF-8 or not.
CsvText ReadCsvText(std::string_view bytes);

// A UTF-8 record's values in `code_page`; `*lossy` is set when a character
// had no place in that page (it became "?").
CsvRecord CsvRecordInCodePage(const CsvRecord& record, UINT code_page, bool* lossy);

}  // namespace mfd::bookview
