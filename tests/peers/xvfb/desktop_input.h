// A person's keyboard and mouse on the virtual display (xdotool through the
// XTEST extension): keys go to whichever window has the focus, as the
// window manager gave it, and clicks to whatever lies under the pointer.
// Nothing here moves the focus by itself; a test waits for the window it
// means to type into to be the active one, as a person looks before typing.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace mfd::test {

// Presses keys one after the other (xdotool key names: "Return", "Tab",
// "shift+Tab", "ctrl+a", "5").
bool PressKeys(const std::vector<std::string>& keys);
// Types text character by character.
bool TypeText(std::string_view text);
// Moves the pointer to a point of the screen and clicks `button` there.
bool ClickAt(int x, int y, int button = 1);
// Moves the pointer to a point of the screen and double-clicks the left
// button there, the clicks as close as a person's.
bool DoubleClickAt(int x, int y);

// The title of the window the window manager shows as active (empty when
// none is).
std::string ActiveWindowTitle();
// Waits until the active window is the one titled `title`.
bool WaitUntilActive(const std::string& title,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace mfd::test
