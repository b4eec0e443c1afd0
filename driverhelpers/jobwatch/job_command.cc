/*
 * Parses the job command line into a JobCommand, or into nothing when the count or length of its
 * pieces is wrong. SplitJobCommand writes NULs into the caller's buffer, so the line cannot be
 * split a second time; the result holds copies.
 */
#include "driverhelpers/jobwatch/job_command.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/win32/trace.h"

namespace mfd::jobwatch {

std::int32_t ReadFamily(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  // One above the int32 maximum, so that -2147483648 can be reached. Clamping at every digit keeps
  // the 64-bit product from overflowing: "99999999999" stops at 2147483648 and is returned as
  // 2147483647, or as -2147483648 with a minus sign.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min(value * 10 + (text[at] - '0'), kLimit);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

std::optional<JobCommand> SplitJobCommand(char* line) {
  if (line == nullptr) return std::nullopt;
  std::vector<char*> pieces;
  char* saved = nullptr;
  for (char* piece = strtok_r(line, ",", &saved); piece != nullptr;
       piece = strtok_r(nullptr, ",", &saved)) {
    pieces.push_back(piece);
  }
  if (pieces.size() != 3) {
    // A printer name holding a comma arrives here as four pieces.
    Trace("jobwatch: job command line of %zu pieces refused (printer, id, family wanted)",
          pieces.size());
    return std::nullopt;
  }
  for (char* piece : pieces) {
    if (std::strlen(piece) >= kFieldCapacity) {
      Trace("jobwatch: job command line refused: a field of %zu characters (at most %zu)",
            std::strlen(piece), kFieldCapacity - 1);
      return std::nullopt;
    }
  }
  return JobCommand{pieces[0], pieces[1], ReadFamily(pieces[2])};
}

}  // namespace mfd::jobwatch
