// Window classes registered by name, in place of RegisterClass,
// GetClassInfo, UnregisterClass and the framework's AfxRegisterWndClass.
// CWnd::CreateEx with a registered name makes a plain window of that class
// (GetClassName answers the name as registered).
//
// Differences from Windows: names are global to the process (the instance
// is recorded, not part of the key); the window procedure is recorded but
// never called, since a window answers through its CWnd; the background
// brush is the colour the window's drawing surface starts in and is erased
// to (gdi.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/gdi.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_SAVEBITS = 0x0800;

inline constexpr UINT IDC_ARROW = 32512;
inline constexpr UINT IDC_IBEAM = 32513;
inline constexpr UINT IDC_HAND = 32649;
inline constexpr UINT IDC_SIZEWE = 32644;  // the west-east sizing arrow
inline constexpr UINT IDC_NO = 32648;      // the slashed circle: no drop here

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};

// A new class atom, or 0 when the name is empty, names a control kind
// ("Button", "Edit", ...) or is registered already (names compare without
// case).
ATOM RegisterClass(const WNDCLASS* window_class);
// Fills `*window_class` (lpszClassName points into the registration and
// lives until the class is unregistered); FALSE when there is no such class.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* window_class);
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
// LoadCursor of the system cursors (IDC_ARROW, IDC_IBEAM, IDC_HAND,
// IDC_SIZEWE, IDC_NO): a token
// handle (null for any other id).
HCURSOR LoadCursor(HINSTANCE instance, UINT id);

// The name of a class with these attributes, registered on first use;
// the same attributes give the same name. The text lives for the process.
LPCSTR AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);

namespace mfd::ui {

// The class styles (CS_*) of a registered class, or nothing.
std::optional<UINT> RegisteredClassStyle(std::string_view class_name);

}  // namespace mfd::ui
