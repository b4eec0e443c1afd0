// A window's own scroll bars (WS_HSCROLL, WS_VSCROLL), in place of
// SetScrollInfo, GetScrollInfo, SetScrollPos, GetScrollPos, SetScrollRange
// and ShowScrollBar on SB_HORZ and SB_VERT, and ScrollWindow. Scroll bar
// controls (SB_CTL) are CScrollBar's (controls/scroll_bar.h).
//
// As on Windows, setting a range shows the bar when the range does not fit
// the page (max - min + 1 > page, or max > min without a page) and hides it
// otherwise; the position stays within min .. max - page + 1. A user's
// scroll reaches the window as WM_VSCROLL/WM_HSCROLL with the SB_* code
// (automation::ScrollWindowBar); the window moves its position itself.
//
// Differences from Windows: the bars take no room from the client area;
// SIF_DISABLENOSCROLL keeps a bar that would hide shown.
#pragma once

#include "platform/ui/controls/scroll_bar.h"

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;

// Answers the new position; 0 for a window of another thread or none, or
// another bar.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// Fills the fields `info->fMask` asks for; FALSE when the bar was never
// set (as Windows answers for a window without the bar).
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// Answer the previous position.
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// Moves the pixels of the client area (or of `rect`) by (dx, dy); the
// area uncovered keeps its old pixels and the window is invalidated, so
// its WM_PAINT redraws it. `clip` is ignored.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);
