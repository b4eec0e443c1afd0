// Mouse capture, in place of SetCapture, ReleaseCapture and GetCapture.
// Capture is per UI thread: while a window of the thread holds it, the
// pointer actions of automation (automation.h) go to that window, as a
// person's drag keeps reaching the control it began in. The window that
// loses the capture gets WM_CAPTURECHANGED (lParam: the new holder).
#pragma once

#include "platform/ui/ui_types.h"

inline constexpr UINT WM_CAPTURECHANGED = 0x0215;

// Answers the previous holder (null when none); a window of another thread
// or none takes nothing and answers null.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
// The holder on the calling thread, or null.
HWND GetCapture();
