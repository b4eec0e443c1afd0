// Lines of an exchange file (device or bridge export), read whole: a contact
// line with every field at its width passes 1,300 bytes, so no fixed piece
// size may split it. A line longer than 64 KiB is not a record; it is skipped
// with a trace. Fields are the texts before each "/*/".
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mfd::bookmgr {

inline constexpr std::size_t kExchangeLineLimit = 64 * 1024;

class ExchangeLines {
 public:
  // Opens `path` for reading; check with operator bool.
  explicit ExchangeLines(const std::string& path);

  explicit operator bool() const { return file_ != nullptr; }

  // The next line without its line end (LF or CRLF); false at the end.
  bool Next(std::string* line);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

// The fields of `line` that a separator ends, at most `count` of them; fewer
// when the line holds fewer separators.
std::vector<std::string_view> SplitExchangeFields(std::string_view line, std::size_t count);

// Decimal text as the import reads it: leading digits with an optional sign,
// 0 when there are none.
long ExchangeNumber(std::string_view text);

}  // namespace mfd::bookmgr
