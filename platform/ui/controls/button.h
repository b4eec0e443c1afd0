// Buttons: push buttons, check boxes (two and three states), radio buttons,
// group boxes and bitmap buttons, in place of the "Button" window class and
// the framework's CButton and CBitmapButton.
//
// A click (BM_CLICK, what automation and a backend send) on an enabled button
// toggles an auto check box, checks an auto radio button and clears the
// other radio buttons of its group (siblings from the last WS_GROUP control
// up to the next one), then sends WM_COMMAND BN_CLICKED to the parent. A
// disabled button ignores clicks. BM_SETCHECK never notifies.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_BITMAP = 0x80;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_SETIMAGE = 0x00F7;

inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT BN_DOUBLECLICKED = 5;

inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;
inline constexpr int BST_PUSHED = 4;

class CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

// A push button drawn with bitmaps (up, down, focused, disabled) taken from
// bitmap resources, shown after its text (alone when it has none);
// headless it keeps the ids.
class CBitmapButton : public CButton {
 public:
  BOOL LoadBitmaps(UINT up, UINT down = 0, UINT focus = 0, UINT disabled = 0);
  // Subclasses control `id` of `parent`; the bitmaps are taken by name in
  // the framework, here the caller loads them with LoadBitmaps.
  BOOL AutoLoad(UINT id, CWnd* parent);
  void SizeToContent() {}
  UINT bitmap_id(int which) const { return bitmaps_[which]; }

 private:
  UINT bitmaps_[4] = {0, 0, 0, 0};
};

// The radio buttons of the group that starts at or contains `button`, in
// sibling order.
std::vector<CWnd*> RadioGroupOf(CWnd* button);
bool IsRadioButton(const CWnd* wnd);
bool IsCheckBox(const CWnd* wnd);
