// The job command line of the hand-off: "printer,submission id,family" as
// the fax driver's user interface writes it behind the entry's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mfd::jobwatch {

inline constexpr std::size_t kFieldCapacity = 260;  // 259 characters and the NUL

struct JobCommand {
  std::string printer;
  std::string submission_id;
  std::int32_t family = 0;
};

// Splits `line` in place at commas: a run of commas is one separator and
// commas at either end are ignored, so no piece is empty. Exactly three
// pieces make a command; fewer or more give nothing, and so does a piece
// longer than 259 characters (each refusal is traced). The family is read
// as a decimal number (blanks, a sign, digits; 0 without digits).
std::optional<JobCommand> SplitJobCommand(char* line);

// The decimal number at the front of `text`, as atoi reads it, saturated
// to the int32 range.
std::int32_t ReadFamily(const std::string& text);

}  // namespace mfd::jobwatch
