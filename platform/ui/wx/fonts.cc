#include "platform/ui/wx/fonts.h"

#include <wx/window.h>

#include <utility>
#include <vector>

#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

wxFont ToWxFont(const FontDetail& font, wxWindow* window) {
  if (font.em_pixels <= 0) return wxNullFont;
  // Made once per font for the process (never freed: the toolkit's fonts
  // must not outlive it at exit).
  static auto* made = new std::vector<std::pair<FontDetail, wxFont>>;
  for (const auto& [detail, known] : *made) {
    if (detail == font) return known;
  }
  // Points at the 96 dots per inch the model measures in; the toolkit's own
  // resolution and rounding are then made up by the sample's width.
  wxFont out(wxFontInfo(font.em_pixels * 72.0 / 96.0)
                 .FaceName(ToWx(font.family))
                 .Weight(font.weight)
                 .Italic(font.italic)
                 .Underlined(font.underline));
  int width = 0, height = 0;
  window->GetTextExtent(kFontSample, &width, &height, nullptr, nullptr, &out);
  if (font.sample_width > 0 && width > 0) {
    out.SetFractionalPointSize(out.GetFractionalPointSize() * font.sample_width / width);
  }
  made->emplace_back(font, out);
  return out;
}

}  // namespace mfd::ui::wx
