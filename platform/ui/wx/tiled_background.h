// A picture file tiled behind what a window draws (GUI thread): a list
// view's background picture. The tiles start at the content's origin, so
// they scroll with the rows; a file that cannot be read leaves the plain
// background.
#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/window.h>

#include <functional>
#include <string>

namespace mfd::ui::wx {

class TiledBackground {
 public:
  // Draws behind `window`'s painting; `origin` gives where the content's
  // top left lies in its client area now (it moves as the window scrolls).
  TiledBackground(wxWindow* window, std::function<wxPoint()> origin);
  TiledBackground(const TiledBackground&) = delete;
  TiledBackground& operator=(const TiledBackground&) = delete;

  // Reads the picture at `path` (empty: none) and repaints the window.
  void Show(const std::string& path);

 private:
  void OnErase(wxEraseEvent& event);

  wxWindow* window_;
  std::function<wxPoint()> origin_;
  wxBitmap picture_;
};

}  // namespace mfd::ui::wx
