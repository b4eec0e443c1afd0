#include "platform/ui/wx/pixel_panel.h"

#include <wx/dcclient.h>

#include "platform/ui/wx/images.h"

namespace mfd::ui::wx {

PixelPanel::PixelPanel(wxWindow* parent, long style)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {
  Bind(wxEVT_PAINT, &PixelPanel::OnPaint, this);
}

void PixelPanel::ShowPixels(const ImageStrip& pixels) {
  bitmap_ = pixels.images.empty()
                ? wxBitmap()
                : ToWxBitmap(pixels.width, pixels.height, pixels.images.front(), pixels.mask);
  Refresh();
}

void PixelPanel::ShowCaret(const std::vector<int>& caret) {
  caret_ = caret.size() == 4 ? wxRect(wxPoint(caret[0], caret[1]), wxPoint(caret[2] - 1, caret[3] - 1))
                             : wxRect();
  Refresh();
}

void PixelPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, /*useMask=*/true);
  if (caret_.IsEmpty()) return;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(caret_);
}

}  // namespace mfd::ui::wx
