// Combo boxes, in place of the "ComboBox" window class and the framework's
// CComboBox: drop-down lists (CBS_DROPDOWNLIST, the window text is the
// selected item's) and editable ones (CBS_DROPDOWN, CBS_SIMPLE: the window
// text is the edit text, typed with WM_CHAR as in an edit box). CBS_SORT keeps
// items sorted (case-insensitively) as they are added.
//
// SetCurSel never notifies; a selection by the user (automation's Select)
// sends CBN_SELCHANGE, and CBN_SELENDOK, to the parent; typing sends
// CBN_EDITUPDATE and CBN_EDITCHANGE. Indexes out of range answer CB_ERR.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/controls/string_list.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;

inline constexpr int CB_ERR = -1;
inline constexpr UINT CBN_SELCHANGE = 1;
inline constexpr UINT CBN_DBLCLK = 2;
inline constexpr UINT CBN_SETFOCUS = 3;
inline constexpr UINT CBN_KILLFOCUS = 4;
inline constexpr UINT CBN_EDITCHANGE = 5;
inline constexpr UINT CBN_EDITUPDATE = 6;
inline constexpr UINT CBN_DROPDOWN = 7;
inline constexpr UINT CBN_CLOSEUP = 8;
inline constexpr UINT CBN_SELENDOK = 9;

class CComboBox : public CStringListWnd {
 public:
  int SetCurSel(int index);
  int GetLBTextLen(int index) const { return ItemTextLength(index); }
  // Answers CB_ERR and leaves `text` alone when the index is out of range.
  int GetLBText(int index, std::string& text) const { return ItemText(index, text); }
  std::string GetLBText(int index) const;
  int SelectString(int start, std::string_view prefix);
  void LimitText(int max_chars);
  // Showing the list first sends the combo WM_CTLCOLOR with
  // CTLCOLOR_LISTBOX (messages.h).
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  // The least width of the drop-down list in pixels; it is never narrower
  // than the box. Answers the width now in force, CB_ERR for a width above
  // 32767.
  int SetDroppedWidth(UINT width);
  int GetDroppedWidth() const;
  bool IsDropDownList() const { return (GetStyle() & 0x3) == CBS_DROPDOWNLIST; }
  // The closed box's height in pixels: 13 dialog units of its font, as tall
  // as a template's edit box. The window's rectangle is the template's,
  // which also holds the open list.
  int GetClosedHeight() const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
