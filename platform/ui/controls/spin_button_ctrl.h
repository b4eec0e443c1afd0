// Spin buttons (up-down controls), in place of "msctls_updown32" and the
// framework's CSpinButtonCtrl. With UDS_SETBUDDYINT the buddy window's text
// follows the position; UDS_WRAP wraps at the ends, otherwise the position
// stops there. A user's click (automation::Spin) sends UDN_DELTAPOS (a
// non-zero answer cancels the step), then moves, then sends WM_VSCROLL
// (SB_THUMBPOSITION) to the parent. Default range 0..100 (counting down, as
// on Windows, when the range is left as it is).
#pragma once

#include <memory>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
inline constexpr UINT UDN_DELTAPOS = 0u - 722u;

struct NMUPDOWN {
  NMHDR hdr;
  int iPos = 0;
  int iDelta = 0;
};

class CSpinButtonCtrl : public CWnd {
 public:
  void SetRange(short lower, short upper) { SetRange32(lower, upper); }
  void SetRange32(int lower, int upper);
  void GetRange32(int& lower, int& upper) const;
  int SetPos(int position) { return SetPos32(position); }
  int GetPos() const { return GetPos32(); }
  int SetPos32(int position);
  int GetPos32() const;
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
  // A user's click on the arrows: `steps` up (positive) or down.
  void UserSpin(int steps);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
