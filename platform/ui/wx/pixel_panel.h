// A panel that shows the pixels the model holds for a window (a self-drawn
// window's surface, a static's bitmap or icon) at its top left, the panel's
// background showing where the image is transparent or does not reach.
// GUI thread.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <vector>

#include "platform/ui/wx/window_details.h"

namespace mfd::ui::wx {

// The part of a window's pixels that was drawn over its ground (the
// strip's mask colour): the smallest rectangle that holds every other
// pixel, in the window's client area, and its pixels 1:1 (no mask, so the
// ground inside the rectangle shows as the model holds it). An empty area
// when nothing was drawn.
struct DrawnPart {
  wxRect area;
  ImageStrip pixels;
};
DrawnPart CropToDrawn(const ImageStrip& pixels);

class PixelPanel final : public wxPanel {
 public:
  PixelPanel(wxWindow* parent, long style);

  // Shows the strip's first image; an empty strip shows none.
  void ShowPixels(const ImageStrip& pixels);
  // Shows the model's caret over the image (left, top, right, bottom;
  // empty: none), blinking; it shows at once where it moved to.
  void ShowCaret(const std::vector<int>& caret);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnBlink(wxTimerEvent& event);

  wxBitmap bitmap_;
  wxRect caret_;
  bool caret_on_ = false;
  wxTimer blink_;
};

}  // namespace mfd::ui::wx
