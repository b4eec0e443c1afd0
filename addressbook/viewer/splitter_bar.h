// CSplitterBar: the vertical bar between the viewer's tree and list. A
// person drags it within a range around its template position; on release
// it moves there, stores the offset in the registry and tells its owner the
// distance moved (WM_NOTIFY, code kSplitterMoved, one int after the header).
//
// Coordinates: the bar works in its parent's client coordinates. The
// tracker is a thin window of the parent (id kIdSplitterTracker) made
// after the panes, so that it shows above them on every backend, where a
// line inverted on the screen would be covered by the toolkit's own
// widgets.
#pragma once

#include <memory>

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

  // Shows the tracker centred on x, or hides it when it shows there.
  virtual void DrawTracker(int x);

  int min_x() const { return m_nMinX; }
  int max_x() const { return m_nMaxX; }
  bool dragging() const { return m_bDragging; }

  const MessageMap* GetMessageMap() const override;

 private:
  int CentreX() const;
  LRESULT OnSetCursor(WPARAM wparam, LPARAM lparam);
  LRESULT OnLButtonDown(WPARAM wparam, LPARAM lparam);
  // Moves the tracker to `point` (bar client coordinates), within range.
  void TrackTo(LPARAM point);
  LRESULT OnMouseMove(WPARAM wparam, LPARAM lparam);
  LRESULT OnLButtonUp(WPARAM wparam, LPARAM lparam);
  void OnPaint();

  int m_nTrackX = 0;
  int m_nTrackY = 0;
  int m_nMinX = -1;
  int m_nMaxX = -1;
  int m_nDragStartX = 0;
  int m_nPlacedCentreX = 0;
  int m_nPlacedOffset = 0;
  bool m_bDragging = false;

  std::unique_ptr<CWnd> tracker_;
  int tracker_x_ = -1;  // where the tracker shows; -1: hidden
};

// The stored offset (registry value SplitOffset), clamped for a tree of
// width `tree_width`: 0 when missing, not a number, or outside
// -(w / 2) .. w / 3.
int StoredSplitOffset(int tree_width);
// Stores `offset` as decimal text.
void StoreSplitOffset(int offset);

}  // namespace mfd::bookview
