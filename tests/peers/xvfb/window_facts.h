// What the X server knows of a shown window, read as a person's desktop
// sees it: where its client area lies on the screen, and which window the
// window manager is told to keep it above (WM_TRANSIENT_FOR).
#pragma once

#include <optional>

namespace mfd::test {

struct ScreenPlace {
  int x = 0, y = 0, width = 0, height = 0;  // the client area, on the screen
};

// Where the X window's client area lies; nullopt when it is no window.
std::optional<ScreenPlace> PlaceOnScreen(unsigned long window);

// The window `window` is transient for; 0 for none (or no such window).
unsigned long TransientFor(unsigned long window);

// Whether the window manager shows the window minimised (its WM_STATE is
// IconicState); nullopt while it has no state (not managed yet, or gone).
std::optional<bool> Minimized(unsigned long window);

// The screen's size.
std::optional<ScreenPlace> RootPlace();

}  // namespace mfd::test
