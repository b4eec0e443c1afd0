// Scroll bar controls, in place of the "ScrollBar" window class and the
// framework's CScrollBar. A user's scroll (automation::Scroll with an SB_*
// code) moves the position by a line (1) or a page and sends WM_HSCROLL or
// WM_VSCROLL (SBS_VERT) to the parent with the code and the bar's handle.
#pragma once

#include <memory>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_ALL = 0x0017;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

class CScrollBar : public CWnd {
 public:
  void SetScrollRange(int min_pos, int max_pos, BOOL redraw = TRUE);
  void GetScrollRange(int* min_pos, int* max_pos) const;
  // Answers the previous position; the position is kept inside the range.
  int SetScrollPos(int position, BOOL redraw = TRUE);
  int GetScrollPos() const;
  BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
  // A user's scroll with an SB_* code (SB_THUMBPOSITION takes `thumb`).
  void UserScroll(int code, int thumb = 0);

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};
