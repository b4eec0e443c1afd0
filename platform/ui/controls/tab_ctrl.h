// Tab controls, in place of "SysTabControl32" and the framework's CTabCtrl.
// SetCurSel does not notify; a user's choice (automation::Select) sends
// TCN_SELCHANGING (a non-zero answer keeps the current tab) and
// TCN_SELCHANGE. Indexes out of range answer -1 or FALSE.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr UINT TCN_SELCHANGE = 0u - 551u;
inline constexpr UINT TCN_SELCHANGING = 0u - 552u;

class CTabCtrl : public CWnd {
 public:
  int InsertItem(int index, std::string_view text, LPARAM data = 0);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  std::string GetItemText(int index) const;
  BOOL SetItemText(int index, std::string_view text);
  LPARAM GetItemData(int index) const;
  int GetCurSel() const;
  // Answers the previous selection, -1 when none or `index` is invalid.
  int SetCurSel(int index);
  BOOL UserSelect(int index);
  // Where tab `index` lies in the control's client area: the tabs sit in
  // one row at the top, 20 pixels high, each as wide as its text needs.
  // FALSE for an index out of range.
  BOOL GetItemRect(int index, RECT* rect) const;

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
