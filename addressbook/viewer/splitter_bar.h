// CSplitterBar: the vertical bar between the viewer's tree and list. A
// person drags it within a range around its template position; on release
// it moves there, stores the offset in the registry and tells its owner the
// distance moved (WM_NOTIFY, code kSplitterMoved, one int after the header).
//
// Coordinates: the bar works in its parent's client coordinates, which are
// also what "screen" means for the tracker here: the rendering backend draws
// the XOR tracker; headless a screen DC draws nothing, and the bar records
// where the tracker was last drawn.
#pragma once

#include "platform/ui/controls/static_ctrl.h"

namespace mfd::bookview {

// The notification the bar sends its owner after a drag.
struct SplitterMovedNotice {
  NMHDR header;
  int delta;  // tracker x at release - bar centre when the drag began
};

// Width of the bar in pixels.
inline constexpr int kSplitterWidth = 5;

class CSplitterBar : public CStatic {
 public:
  // Makes the bar at `rect` (parent client coordinates; the width becomes
  // 5 pixels) shifted right by `offset`. FALSE when the bar or its cursor
  // cannot be made.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, int offset);
  // The drag range: `left` pixels left and `right` pixels right of
  // `centre`; a negative centre means the bar's current centre less
  // `offset`.
  void SetRange(int left, int right, int centre = -1, int offset = 0);
  // Moves the bar to `rect` shifted by `offset` and records the placement.
  void PlaceAt(const RECT& rect, int offset);

  // Draws (or, at the same place, erases) the two-line tracker at x.
  virtual void DrawTracker(int x);

  int min_x() const { return m_nMinX; }
  int max_x() const { return m_nMaxX; }
  bool dragging() const { return m_bDragging; }
  // Where the tracker was last drawn and how often it was drawn.
  int last_tracker_x() const { return last_tracker_x_; }
  int tracker_draws() const { return tracker_draws_; }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int CentreX() const;
  void OnLButtonDown(int x);
  void OnMouseMove(int x, int y);
  void OnLButtonUp();
  void OnPaint();

  int m_nTrackX = 0;
  int m_nTrackY = 0;
  int m_nMinX = -1;
  int m_nMaxX = -1;
  int m_nDragStartX = 0;
  int m_nPlacedCentreX = 0;
  int m_nPlacedOffset = 0;
  bool m_bDragging = false;

  int last_tracker_x_ = 0;
  int tracker_draws_ = 0;
};

// The stored offset (registry value SplitOffset), clamped for a tree of
// width `tree_width`: 0 when missing, not a number, or outside
// -(w / 2) .. w / 3.
int StoredSplitOffset(int tree_width);
// Stores `offset` as decimal text.
void StoreSplitOffset(int offset);

}  // namespace mfd::bookview
