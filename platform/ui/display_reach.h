// Whether a window program's windows reach a person: the process's backend
// falls back to windows in memory when no display opens (ui_backend.h), and
// a program that then waits for a person's answer waits forever.
#pragma once

#include <optional>
#include <string>

namespace mfd::ui {

// Why no window of this process can be seen ("DISPLAY is not set",
// "DISPLAY=:5"), or nullopt when the windows show on a display or
// UI_BACKEND=headless asked for windows in memory. Fixes the process's
// backend (ui_backend.h) when it was not fixed yet.
std::optional<std::string> NoDisplayReason();

}  // namespace mfd::ui
