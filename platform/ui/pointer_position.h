// Where the pointer was, in place of GetMessagePos and GetCursorPos.
//
// There is no pointer: the position is the point of the last mouse input
// that automation (automation.h) or a rendering backend delivered on the
// calling thread, in screen coordinates. The model's screen is the client
// area of the top-level windows: a top-level window's client origin is (0, 0)
// and a child's lies at the sum of its and its parents' window positions
// (CWnd::ClientToScreen). (0, 0) until the first input on the thread.
//
// Difference from Windows: GetMessagePos and GetCursorPos answer the same
// point, per thread (a handler of a sent notification, such as NM_RCLICK,
// reads the point of the click that caused it).
#pragma once

#include "platform/ui/ui_types.h"

// MAKELONG(x, y) of the last input's screen point (each coordinate a
// signed 16-bit value; GET_X_LPARAM / GET_Y_LPARAM take them apart).
DWORD GetMessagePos();
// FALSE, with *point untouched, for a null pointer.
BOOL GetCursorPos(POINT* point);

// The window under a screen point: the deepest visible and enabled window
// holding it within the top-level window that the calling thread's last
// mouse input went to (the model's screen is one top-level window's client
// area at a time); among overlapping siblings the first child. Null outside
// that window's client area or before any input.
HWND WindowFromPoint(POINT screen);

constexpr int GET_X_LPARAM(std::uintptr_t v) { return static_cast<short>(LOWORD(v)); }
constexpr int GET_Y_LPARAM(std::uintptr_t v) { return static_cast<short>(HIWORD(v)); }

namespace mfd::ui {

// Records the screen point of the input about to be delivered on the
// calling thread, and the window it goes to (WindowFromPoint searches that
// window's top-level window; null keeps the last one).
void SetPointerPosition(POINT screen, HWND window = nullptr);

}  // namespace mfd::ui
