// A window's own scroll bars, kept by window handle; entries of gone
// windows are dropped on the next change.

#include "platform/ui/window_scroll.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/ui/gdi.h"

namespace {

// Stores range, page and position for a window's two bars in a map by handle, guarded by one
// mutex. Setters create the entry on first use and clamp the position; getters do not create one.
// Whether a bar shows is not stored here but lives in the window's style bits, which SetScrollInfo
// and ShowScrollBar change. ScrollWindow works on pixels alone and leaves the stored positions as
// they are.
struct Bar {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int track = 0;
};

struct Bars {
  Bar horz;
  Bar vert;
};

std::mutex& BarsLock() {
  static auto* mu = new std::mutex;
  return *mu;
}

std::map<HWND, Bars>& AllBars() {
  static auto* bars = new std::map<HWND, Bars>;
  return *bars;
}

bool Known(HWND hwnd, int bar) {
  return (bar == SB_HORZ || bar == SB_VERT) && CWnd::FromHandle(hwnd) != nullptr;
}

// The caller holds BarsLock and uses the pointer only while holding it, since a later insertion
// may erase entries of gone windows.
Bar* Find(HWND hwnd, int bar, bool create) {
  auto& all = AllBars();
  auto it = all.find(hwnd);
  if (it == all.end()) {
    if (!create) return nullptr;
    std::erase_if(all, [](const auto& entry) { return !IsWindow(entry.first); });
    it = all.emplace(hwnd, Bars{}).first;
  }
  return bar == SB_HORZ ? &it->second.horz : &it->second.vert;
}

// With 0..99 and a page of 10 the highest position is 99 - 9 = 90, so 95 becomes 90. A page larger
// than the range would put the top below min; the max keeps the bounds in the order std::clamp
// requires.
int Clamp(const Bar& b, int pos) {
  const int page_span = b.page > 0 ? static_cast<int>(b.page) - 1 : 0;
  const int top = std::max(b.min, b.max - page_span);
  return std::clamp(pos, b.min, top);
}

DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

void Show(HWND hwnd, int bar, bool show) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  if (wnd == nullptr) return;
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBit(bar);
  wnd->ModifyStyle(show ? 0 : bits, show ? bits : 0);
}

// The range 0..99 spans 100 positions: a page of 100 fits, one of 99 does not. The sum is done in
// long long because max - min + 1 can exceed an int.
bool Fits(const Bar& b) {
  const long long span = static_cast<long long>(b.max) - b.min + 1;
  return b.page > 0 ? span <= static_cast<long long>(b.page) : b.max <= b.min;
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
  if (info == nullptr || !Known(hwnd, bar)) return 0;
  bool show;
  int pos;
  {
    std::lock_guard lock(BarsLock());
    Bar& b = *Find(hwnd, bar, true);
    if ((info->fMask & SIF_RANGE) != 0) {
      b.min = info->nMin;
      b.max = std::max(info->nMin, info->nMax);
    }
    if ((info->fMask & SIF_PAGE) != 0) b.page = info->nPage;
    if ((info->fMask & SIF_POS) != 0) b.pos = info->nPos;
    // Clamped even when no position was given, since a new range or page can strand the old one:
    // 90 becomes 40 when the range shrinks to 0..49 with a page of 10.
    b.pos = Clamp(b, b.pos);
    pos = b.pos;
    show = (info->fMask & SIF_DISABLENOSCROLL) != 0 || !Fits(b);
  }
  // Runs after the lock is released, so code reached through the style change can call these
  // functions without deadlocking. A position alone does not alter visibility.
  if ((info->fMask & (SIF_RANGE | SIF_PAGE)) != 0) Show(hwnd, bar, show);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (info == nullptr || !Known(hwnd, bar)) return FALSE;
  std::lock_guard lock(BarsLock());
  const Bar* b = Find(hwnd, bar, false);
  if (b == nullptr) return FALSE;
  if ((info->fMask & SIF_RANGE) != 0) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if ((info->fMask & SIF_PAGE) != 0) info->nPage = b->page;
  if ((info->fMask & SIF_POS) != 0) info->nPos = b->pos;
  if ((info->fMask & SIF_TRACKPOS) != 0) info->nTrackPos = b->pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL) {
  if (!Known(hwnd, bar)) return 0;
  std::lock_guard lock(BarsLock());
  Bar& b = *Find(hwnd, bar, true);
  const int previous = b.pos;
  // A bar without a range is 0..0, so any position set on it becomes 0.
  b.pos = Clamp(b, position);
  return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (!Known(hwnd, bar)) return 0;
  std::lock_guard lock(BarsLock());
  const Bar* b = Find(hwnd, bar, false);
  return b != nullptr ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = min_pos;
  info.nMax = max_pos;
  // Checked here because SetScrollInfo's 0 may be a failure or a valid position.
  if (!Known(hwnd, bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  // Known rejects SB_BOTH, so that value passes here and only the window is checked below.
  if (bar != SB_BOTH && !Known(hwnd, bar)) return FALSE;
  if (CWnd::FromHandle(hwnd) == nullptr) return FALSE;
  Show(hwnd, bar, show != FALSE);
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT*) {
  CWnd* wnd = CWnd::FromHandle(hwnd);
  if (wnd == nullptr) return FALSE;
  RECT area;
  wnd->GetClientRect(&area);
  if (rect != nullptr) area = *rect;
  const int width = area.right - area.left, height = area.bottom - area.top;
  HDC window_dc = GetDC(hwnd);
  HDC copy_dc = CreateCompatibleDC(window_dc);
  HBITMAP copy = width > 0 && height > 0 ? CreateCompatibleBitmap(window_dc, width, height)
                                         : nullptr;
  if (copy != nullptr) {
    HGDIOBJ old = SelectObject(copy_dc, copy);
    // Goes through a separate bitmap because source and target overlap for small moves; the second
    // copy then reads pixels the first has already saved.
    BitBlt(copy_dc, 0, 0, width, height, window_dc, area.left, area.top, SRCCOPY);
    BitBlt(window_dc, area.left + dx, area.top + dy, width, height, copy_dc, 0, 0, SRCCOPY);
    // The bitmap is deselected before deletion, since GDI does not delete one still selected into
    // a DC.
    SelectObject(copy_dc, old);
    DeleteObject(copy);
  }
  DeleteDC(copy_dc);
  ReleaseDC(hwnd, window_dc);
  wnd->Invalidate(FALSE);
  return TRUE;
}
