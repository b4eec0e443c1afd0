// CWnd::CenterWindow and the first place of a dialog, as the framework and
// the dialog manager place windows: on the owner (or the parent, for a
// child), else on the screen's work area, and never outside that area.

#include "platform/ui/internal/window_placement.h"

#include "platform/ui/internal/window_core.h"
#include "platform/ui/screen_metrics.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
namespace {

RECT WorkArea() {
  RECT area;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

LONG Fit(LONG at, LONG length, LONG low, LONG high) {
  if (at + length > high) at = high - length;
  return at < low ? low : at;
}

// A window's rectangle on the model's screen: a top-level window's own,
// a child's offset by its parents' places up to its top-level window.
RECT ScreenRect(const CWnd& window) {
  RECT rect;
  window.GetWindowRect(&rect);
  for (const CWnd* p = window.GetParent(); p != nullptr; p = p->GetParent()) {
    RECT at;
    p->GetWindowRect(&at);
    rect.left += at.left;
    rect.right += at.left;
    rect.top += at.top;
    rect.bottom += at.top;
  }
  return rect;
}

// No window is made that large.
constexpr LONG kLargestTrack = 0x7FFF;

}  // namespace

POINT CentredInside(const RECT& centre, SIZE size, const RECT& area) {
  const LONG x = (centre.left + centre.right) / 2 - size.cx / 2;
  const LONG y = (centre.top + centre.bottom) / 2 - size.cy / 2;
  return POINT{Fit(x, size.cx, area.left, area.right), Fit(y, size.cy, area.top, area.bottom)};
}

RECT FirstDialogPlace(const RECT& rect, DWORD style, const CWnd* owner) {
  const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
  const RECT area = WorkArea();
  POINT at{rect.left, rect.top};
  if ((style & DS_CENTER) != 0) {
    at = CentredInside(area, size, area);
  } else {
    if (const CWnd* top = owner != nullptr ? owner->GetTopLevelParent() : nullptr) {
      RECT origin;
      top->GetWindowRect(&origin);
      at.x += origin.left;
      at.y += origin.top;
    }
    at = POINT{Fit(at.x, size.cx, area.left, area.right), Fit(at.y, size.cy, area.top, area.bottom)};
  }
  return RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
}

bool KeepsTrackLimits(DWORD style) {
  if ((style & WS_CHILD) != 0) return false;
  return (style & WS_THICKFRAME) != 0 || (style & WS_POPUP) == 0;
}

MINMAXINFO TrackLimits(CWnd& window) {
  MINMAXINFO limits;
  limits.ptMaxSize = POINT{kLargestTrack, kLargestTrack};
  limits.ptMaxTrackSize = POINT{kLargestTrack, kLargestTrack};
  window.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  return limits;
}

SIZE WithinTrackLimits(SIZE size, const MINMAXINFO& limits) {
  const auto hold = [](LONG value, LONG low, LONG high) {
    return value > high ? high : value < low ? low : value;
  };
  return SIZE{hold(size.cx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x),
              hold(size.cy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y)};
}

}  // namespace mfd::ui::internal

void CWnd::CenterWindow(CWnd* alternate_owner) {
  if (core_ == nullptr) return;
  using mfd::ui::internal::CentredInside;
  const bool child = core_->child;
  CWnd* centre_on = alternate_owner;
  if (centre_on == nullptr) centre_on = child ? GetParent() : GetOwner();
  RECT centre, area;
  if (child) {
    CWnd* parent = GetParent();
    if (parent == nullptr || centre_on == nullptr) return;
    parent->GetClientRect(&area);
    centre_on->GetClientRect(&centre);
    // The centre's client area in the parent's client coordinates.
    POINT offset;
    centre_on->ClientToScreen(&offset);
    parent->ScreenToClient(&offset);
    centre = RECT{centre.left + offset.x, centre.top + offset.y, centre.right + offset.x,
                  centre.bottom + offset.y};
  } else {
    // A hidden or minimised owner is no place to look for a window.
    if (centre_on != nullptr) {
      const DWORD style = centre_on->GetTopLevelParent()->GetStyle();
      if ((style & WS_VISIBLE) == 0 || (style & WS_MINIMIZE) != 0) centre_on = nullptr;
    }
    area = mfd::ui::internal::WorkArea();
    centre = centre_on != nullptr ? mfd::ui::internal::ScreenRect(*centre_on) : area;
  }
  RECT& own = core_->rect;
  const SIZE size{own.right - own.left, own.bottom - own.top};
  const POINT at = CentredInside(centre, size, area);
  if (at.x == own.left && at.y == own.top) return;
  // A move alone: the window keeps its size, so no WM_SIZE.
  own = RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
  NotifyChanged(mfd::ui::WindowChange::kPosition);
}
