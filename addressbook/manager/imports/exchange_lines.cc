// Reading an exchange file line by line, each line whole; a line's fields
// split at "/*/", and a field's number.

#include "addressbook/manager/imports/exchange_lines.h"

#include <cstdlib>

#include "common/abfiles/device_book_files.h"
#include "platform/win32/trace.h"

namespace mfd::bookmgr {

// Reads a file byte by byte into whole lines, cuts a line into fields and turns a field into a
// number. The file is opened in binary mode, so line ends arrive unchanged and Next strips them
// itself. Test the object before calling Next, which uses the handle unchecked.
ExchangeLines::ExchangeLines(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

bool ExchangeLines::Next(std::string* line) {
  while (true) {
    line->clear();
    bool overlong = false;
    bool any = false;
    int c;
    while ((c = std::fgetc(file_.get())) != EOF) {
      any = true;
      if (c == '\n') break;
      if (line->size() < kExchangeLineLimit) line->push_back(static_cast<char>(c));
      else overlong = true;
    }
    // A last line without a line feed still counts; only reaching the end before any byte ends the
    // reading.
    if (!any) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    if (!overlong) return true;
    Trace("bookmgr: an exchange-file line longer than %zu bytes was skipped\n",
          kExchangeLineLimit);
  }
}

std::vector<std::string_view> SplitExchangeFields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  const std::string_view separator = abfiles::kDeviceFieldSeparator;
  std::size_t start = 0;
  while (fields.size() < count) {
    std::size_t end = line.find(separator, start);
    if (end == std::string_view::npos) break;
    fields.push_back(line.substr(start, end - start));
    start = end + separator.size();
  }
  return fields;
}

long ExchangeNumber(std::string_view text) {
  // strtol needs a terminated string, which a view does not promise.
  std::string digits(text.substr(0, 20));
  return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace mfd::bookmgr
