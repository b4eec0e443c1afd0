// Static texts, pictures, frames and lines, in place of the "Static" window
// class and the framework's CStatic. A static with SS_NOTIFY sends STN_CLICKED
// to its parent when clicked (WM_LBUTTONUP); others only keep their text and
// image. Group boxes are buttons (button.h, BS_GROUPBOX).
#pragma once

#include <memory>

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_ETCHEDFRAME = 0x0012;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_SUNKEN = 0x1000;

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr UINT STN_CLICKED = 0;
inline constexpr UINT STN_DBLCLK = 1;

namespace mfd::ui {

// How a text static was last drawn: what its parent (or, reflected, the
// static itself) answered to WM_CTLCOLORSTATIC. For rendering backends and
// tests; painted stays false until the static was painted.
struct StaticTextLook {
  bool painted = false;
  COLORREF text_color = 0;
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
};
StaticTextLook GetStaticTextLook(HWND hwnd);

}  // namespace mfd::ui

class CStatic : public CWnd {
 public:
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
