// The Send page's text of a schedule kept in the DEVMODE: the user's short
// date, a blank and the time without seconds, the form the schedule picker
// (whenbox) writes, so that a sheet opened again shows the time it kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::faxui {

// The display text of `machine` ("YYYYMMDD HHMM"); nullopt when it is of
// another form or names no real date and time.
std::optional<std::string> ScheduleDisplayText(std::u16string_view machine);

}  // namespace mfd::faxui
