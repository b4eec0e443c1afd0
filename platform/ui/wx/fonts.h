// The model's fonts as toolkit fonts (GUI thread), so that widgets draw
// their texts as wide as the model measures them and layouts in dialog
// units fit.
#pragma once

#include <wx/font.h>

#include "platform/ui/wx/window_details.h"

class wxWindow;

namespace mfd::ui::wx {

// The model's face at its size, scaled so that the sample text is as wide in
// `window` as the model measured it; wxNullFont when the model had no font.
wxFont ToWxFont(const FontDetail& font, wxWindow* window);

}  // namespace mfd::ui::wx
