// Progress bars, spin buttons and scroll bars: a position within a range.

#include <algorithm>
#include <string>

#include "platform/ui/internal/window_core.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/spin_button_ctrl.h"

namespace mfd::ui::internal {
namespace {

// Holds the bounds and position shared by three kinds of control, each of whose NewState picks the
// starting bounds. The controls' methods fetch this state with StateAs and, when there is none,
// change nothing and answer 0, null or FALSE where they answer at all. Position setters go through
// the clamp here and then call NotifyChanged. UserSpin and UserScroll carry a person's action
// through those same setters before messaging the parent. The step serves progress bars, the page
// scroll bars and the buddy spin buttons.
class RangeState final : public ControlState {
 public:
  RangeState(int lower_bound, int upper_bound) : lower(lower_bound), upper(upper_bound) {}
  int lower;
  int upper;
  int pos = 0;
  int step = 10;
  UINT page = 0;
  HWND buddy = nullptr;

  void SetRange(int lower_bound, int upper_bound) {
    lower = lower_bound;
    upper = upper_bound;
    // The old position may lie outside the new bounds: 80 becomes 50 when the range turns into
    // 0..50.
    pos = Clamp(pos);
  }
  // Gives the bounds in the order they were set, not sorted; a null pointer skips that bound.
  void GetRange(int* lower_bound, int* upper_bound) const {
    if (lower_bound != nullptr) *lower_bound = lower;
    if (upper_bound != nullptr) *upper_bound = upper;
  }
  // Moves inside the range; answers the previous position.
  int MoveTo(int position) {
    int old = pos;
    pos = Clamp(position);
    return old;
  }
  // The bounds may run backwards (100 to 0 for a new spin button), while std::clamp needs its low
  // limit not above its high one, so Clamp and the wrapping code use Low and High instead of the
  // raw fields.
  int Low() const { return std::min(lower, upper); }
  int High() const { return std::max(lower, upper); }
  int Clamp(int v) const { return std::clamp(v, Low(), High()); }
};


}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::RangeState;

// Progress bars.

std::unique_ptr<mfd::ui::internal::ControlState> CProgressCtrl::NewState(DWORD) {
  return std::make_unique<RangeState>(0, 100);
}

void CProgressCtrl::SetRange32(int lower, int upper) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return;
  s->SetRange(lower, upper);
  NotifyChanged(mfd::ui::WindowChange::kValue);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  if (auto* s = StateAs<RangeState>()) s->GetRange(&lower, &upper);
}

int CProgressCtrl::SetPos(int position) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return 0;
  int old = s->MoveTo(position);
  NotifyChanged(mfd::ui::WindowChange::kValue);
  return old;
}

int CProgressCtrl::GetPos() const {
  auto* s = StateAs<RangeState>();
  return s == nullptr ? 0 : s->pos;
}

// The sum is clamped by SetPos, and the answer is the position before the move.
int CProgressCtrl::OffsetPos(int delta) { return SetPos(GetPos() + delta); }

int CProgressCtrl::SetStep(int step) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return 0;
  int old = s->step;
  s->step = step;
  return old;
}

int CProgressCtrl::StepIt() {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return 0;
  int old = s->pos;
  int next = s->pos + s->step;
  // Only the upper end wraps, and the overshoot carries over: in 0..100, 95 plus a step of 10
  // gives 105, hence 5. A negative step stops at the low end. The max with 1 avoids a division by
  // zero when both bounds are equal.
  s->pos = next > s->High() ? s->Low() + (next - s->High()) % std::max(1, s->High() - s->Low())
                            : s->Clamp(next);
  NotifyChanged(mfd::ui::WindowChange::kValue);
  return old;
}

// Spin buttons.

std::unique_ptr<mfd::ui::internal::ControlState> CSpinButtonCtrl::NewState(DWORD) {
  return std::make_unique<RangeState>(100, 0);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
  if (auto* s = StateAs<RangeState>()) s->SetRange(lower, upper);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
  if (auto* s = StateAs<RangeState>()) s->GetRange(&lower, &upper);
}

int CSpinButtonCtrl::SetPos32(int position) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return 0;
  int old = s->MoveTo(position);
  // The buddy's text comes from the clamped position, so asking for 150 in 0..100 writes "100".
  if ((GetStyle() & UDS_SETBUDDYINT) != 0) {
    if (CWnd* buddy = GetBuddy()) buddy->SetWindowText(std::to_string(s->pos));
  }
  NotifyChanged(mfd::ui::WindowChange::kValue);
  return old;
}

int CSpinButtonCtrl::GetPos32() const {
  auto* s = StateAs<RangeState>();
  return s == nullptr ? 0 : s->pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return nullptr;
  CWnd* old = GetBuddy();
  // Keeps the window handle, not the CWnd pointer; GetBuddy looks the object up again at each
  // call.
  s->buddy = buddy == nullptr ? nullptr : buddy->m_hWnd;
  return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  auto* s = StateAs<RangeState>();
  return s == nullptr || s->buddy == nullptr ? nullptr : CWnd::FromHandle(s->buddy);
}

void CSpinButtonCtrl::UserSpin(int steps) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr || steps == 0) return;
  // "Up" moves from lower towards upper, whichever way the range runs.
  int direction = s->upper >= s->lower ? 1 : -1;
  NMUPDOWN nm;
  nm.iPos = s->pos;
  nm.iDelta = steps * direction;
  // The parent hears of the move before it happens: a nonzero answer cancels it, and a changed
  // iDelta is what gets applied below.
  if (NotifyParent(&nm.hdr, UDN_DELTAPOS) != 0) return;
  // The parent's handler may have ended this control or moved its position, so the state is
  // fetched anew.
  s = StateAs<RangeState>();
  if (s == nullptr) return;
  int next = s->pos + nm.iDelta;
  if ((GetStyle() & UDS_WRAP) != 0 && (next < s->Low() || next > s->High())) {
    // The overshoot is dropped here, unlike in StepIt: with 0..100, both 101 and 105 go to 0, and
    // -3 goes to 100.
    next = next > s->High() ? s->Low() : s->High();
  }
  SetPos32(next);
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(GetPos32())),
                        reinterpret_cast<LPARAM>(m_hWnd));
  }
}

// Scroll bars.

std::unique_ptr<mfd::ui::internal::ControlState> CScrollBar::NewState(DWORD) {
  return std::make_unique<RangeState>(0, 100);
}

void CScrollBar::SetScrollRange(int min_pos, int max_pos, BOOL) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return;
  s->SetRange(min_pos, max_pos);
  NotifyChanged(mfd::ui::WindowChange::kValue);
}

void CScrollBar::GetScrollRange(int* min_pos, int* max_pos) const {
  if (auto* s = StateAs<RangeState>()) s->GetRange(min_pos, max_pos);
}

int CScrollBar::SetScrollPos(int position, BOOL) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return 0;
  int old = s->MoveTo(position);
  NotifyChanged(mfd::ui::WindowChange::kValue);
  return old;
}

int CScrollBar::GetScrollPos() const {
  auto* s = StateAs<RangeState>();
  return s == nullptr ? 0 : s->pos;
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr || info == nullptr) return FALSE;
  if ((info->fMask & SIF_RANGE) != 0) {
    s->lower = info->nMin;
    s->upper = info->nMax;
  }
  if ((info->fMask & SIF_PAGE) != 0) s->page = info->nPage;
  if ((info->fMask & SIF_POS) != 0) s->pos = info->nPos;
  // Clamped last, so a position given together with a range is held to the new range, and a range
  // given alone still pulls the old position inside.
  s->pos = s->Clamp(s->pos);
  NotifyChanged(mfd::ui::WindowChange::kValue);
  return TRUE;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
  auto* s = StateAs<RangeState>();
  if (s == nullptr || info == nullptr) return FALSE;
  if ((mask & SIF_RANGE) != 0) {
    info->nMin = s->lower;
    info->nMax = s->upper;
  }
  if ((mask & SIF_PAGE) != 0) info->nPage = s->page;
  if ((mask & SIF_POS) != 0) info->nPos = info->nTrackPos = s->pos;
  return TRUE;
}

void CScrollBar::UserScroll(int code, int thumb) {
  auto* s = StateAs<RangeState>();
  if (s == nullptr) return;
  // With no page size set, a page move covers 10 positions.
  int page = s->page > 0 ? static_cast<int>(s->page) : 10;
  int pos = s->pos;
  switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_TOP: pos = s->Low(); break;
    case SB_BOTTOM: pos = s->High(); break;
    default: break;
  }
  // SetScrollPos clamps, so the cases above need no bounds checks. A code not listed leaves the
  // position as it was, yet the parent is still told.
  SetScrollPos(pos);
  if (CWnd* parent = GetParent()) {
    UINT message = (GetStyle() & SBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    parent->SendMessage(message, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(GetScrollPos())),
                        reinterpret_cast<LPARAM>(m_hWnd));
  }
}
