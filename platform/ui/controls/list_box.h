// List boxes, in place of the "ListBox" window class and the framework's
// CListBox: single selection, or several with LBS_MULTIPLESEL or
// LBS_EXTENDEDSEL; LBS_SORT keeps items sorted (case-insensitively).
// Programmatic selection never notifies; a selection by the user
// (automation) sends LBN_SELCHANGE to a parent when LBS_NOTIFY is set, and a
// double-click LBN_DBLCLK. Indexes out of range answer LB_ERR. With
// WS_HSCROLL the items scroll sideways as far as the horizontal extent
// (LB_SETHORIZONTALEXTENT; 0, the default, scrolls nothing).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/string_list.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;

inline constexpr int LB_ERR = -1;
inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;
inline constexpr UINT LBN_SELCANCEL = 3;
inline constexpr UINT LBN_SETFOCUS = 4;
inline constexpr UINT LBN_KILLFOCUS = 5;

inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;

// GetCurSel: with single selection the selected index or LB_ERR; with
// several the caret item.
class CListBox : public CStringListWnd {
 public:
  int SetCurSel(int index);
  int GetText(int index, std::string& text) const { return ItemText(index, text); }
  std::string GetText(int index) const;
  int GetTextLen(int index) const { return ItemTextLength(index); }
  int SelectString(int start, std::string_view prefix);
  // Several selection: select or clear one item (-1: all).
  int SetSel(int index, BOOL select = TRUE);
  int GetSel(int index) const;
  int GetSelCount() const;
  std::vector<int> GetSelItems() const;
  int SetTopIndex(int index);
  int GetTopIndex() const;
  // The width in pixels the items span; a negative one counts as 0.
  void SetHorizontalExtent(int extent);
  int GetHorizontalExtent() const;
  bool IsMultiSelect() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
