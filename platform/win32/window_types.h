// Window handles and the small value types that name a place on screen or a
// queued message (HWND, HMENU, HDC, POINT, SIZE, RECT, MSG). The dialog
// framework (platform/ui) and the COM layer's control interfaces both speak
// in them, so they live below both.
//
// Differences from Windows: an HWND is an opaque number that names a window
// of this process or, for windows found across processes, of another process
// of the same user; it is never a pointer.
#pragma once

#include "platform/win32/types.h"

struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HDC__;
using HDC = HDC__*;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
