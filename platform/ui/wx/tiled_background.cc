/*
 * Show loads a picture and requests a repaint; the erase handler then covers the client area with
 * copies of it, or leaves erasing to the default handling when there is none.
 */
#include "platform/ui/wx/tiled_background.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace mfd::ui::wx {

TiledBackground::TiledBackground(wxWindow* window, std::function<wxPoint()> origin)
    : window_(window), origin_(std::move(origin)) {
  window_->SetBackgroundStyle(wxBG_STYLE_ERASE);
  // The binding holds a plain pointer, so this object must outlive the window's erase events.
  window_->Bind(wxEVT_ERASE_BACKGROUND, &TiledBackground::OnErase, this);
}

void TiledBackground::Show(const std::string& path) {
  // Cleared first, so an empty path or failed load doesn't leave the old picture.
  picture_ = wxBitmap();
  std::error_code error;
  if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
    const wxLogNull quiet;  // an unreadable file is no box for the user
    wxImage image;
    if (image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY) && image.IsOk()) {
      picture_ = wxBitmap(image);
    }
  }
  window_->Refresh();
}

void TiledBackground::OnErase(wxEraseEvent& event) {
  if (!picture_.IsOk() || picture_.GetWidth() <= 0 || picture_.GetHeight() <= 0) {
    event.Skip();
    return;
  }
  std::optional<wxClientDC> own;
  wxDC* dc = event.GetDC();
  if (dc == nullptr) dc = &own.emplace(window_);
  const wxSize size = window_->GetClientSize();
  const int w = picture_.GetWidth(), h = picture_.GetHeight();
  const wxPoint origin = origin_();
  // The first column and row of tiles at or above the client's top left.
  const int left = origin.x % w - (origin.x % w > 0 ? w : 0);
  // With h 20, origin.y 30 gives 10 - 20 = -10, and -30 gives -10 directly, as % keeps the sign.
  const int top = origin.y % h - (origin.y % h > 0 ? h : 0);
  for (int y = top; y < size.y; y += h) {
    for (int x = left; x < size.x; x += w) dc->DrawBitmap(picture_, x, y, false);
  }
}

}  // namespace mfd::ui::wx
