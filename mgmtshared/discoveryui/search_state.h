// What a discovery dialog shows and does while it searches: the animation
// (frames of bitmap 139 at the hidden frame control 307, the small device
// images of bitmap 302 for its lists) and message pumps with a deadline for
// the waits of a search, so that the dialog keeps repainting and answering
// while it waits and never waits without end.
#pragma once

#include <chrono>
#include <functional>

#include "mgmtshared/discoveryui/dialog_ids.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/wnd.h"

namespace mfd::discoveryui {


class SearchAnimation {
 public:
  // Builds both image lists from their bitmaps (masks RGB(255, 0, 255) and
  // RGB(0, 128, 128)) and records the origin of control 307 of `dialog`.
  // FALSE when a bitmap is missing (the lists stay empty).
  BOOL Create(CWnd& dialog);
  CImageList& small_images() { return small_; }

  int frame() const { return frame_; }
  // The next moving frame (2, 3, 4, 5, 6, 2, ...), then repaints its area.
  void Advance();
  // Back to the idle frame 1, then repaints its area.
  void Reset();
  // Draws the current frame (OnPaint).
  void Paint();

 private:
  void Repaint();

  CWnd* dialog_ = nullptr;
  POINT origin_{0, 0};
  int frame_ = 1;
  CImageList frames_;
  CImageList small_;
};

// Waits for a thread (or any waitable handle) while dispatching messages;
// false when it is still running after `limit` or a WM_QUIT came.
bool WaitPumpingMessages(HANDLE handle, std::chrono::milliseconds limit);

// Dispatches messages for `duration` (the pauses of a search).
void PumpMessagesFor(std::chrono::milliseconds duration);

}  // namespace mfd::discoveryui
