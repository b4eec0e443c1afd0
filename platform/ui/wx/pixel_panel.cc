#include "platform/ui/wx/pixel_panel.h"

#include <wx/dcclient.h>

#include "platform/ui/wx/images.h"

namespace mfd::ui::wx {
namespace {

// Half a blink, as the dialogs' home desktop has it by default.
constexpr int kCaretBlinkMs = 530;

}  // namespace

PixelPanel::PixelPanel(wxWindow* parent, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style), blink_(this) {
  Bind(wxEVT_PAINT, &PixelPanel::OnPaint, this);
  Bind(wxEVT_TIMER, &PixelPanel::OnBlink, this);
}

void PixelPanel::ShowPixels(const ImageStrip& pixels) {
  bitmap_ = pixels.images.empty()
                ? wxBitmap()
                : ToWxBitmap(pixels.width, pixels.height, *pixels.images.front(), pixels.mask);
  Refresh();
}

void PixelPanel::ShowCaret(const std::vector<int>& caret) {
  caret_ = caret.size() == 4 ? wxRect(wxPoint(caret[0], caret[1]), wxPoint(caret[2] - 1, caret[3] - 1))
                             : wxRect();
  caret_on_ = !caret_.IsEmpty();
  if (caret_on_) {
    blink_.Start(kCaretBlinkMs);
  } else {
    blink_.Stop();
  }
  Refresh();
}

void PixelPanel::OnBlink(wxTimerEvent&) {
  caret_on_ = !caret_on_;
  RefreshRect(caret_);
}

void PixelPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, /*useMask=*/true);
  if (!caret_on_) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(caret_);
}

}  // namespace mfd::ui::wx
