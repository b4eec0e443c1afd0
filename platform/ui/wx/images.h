// Image lists of the model as toolkit image lists (GUI thread).
#pragma once

#include <memory>

#include <wx/imaglist.h>

#include "platform/ui/wx/window_details.h"

namespace mfd::ui::wx {

// Null for an empty strip. The mask colour (a COLORREF) becomes transparent.
std::unique_ptr<wxImageList> ToWxImages(const ImageStrip& strip);

// One image of pixels 0x00RRGGBB, rows from the top.
wxBitmap ToWxBitmap(int width, int height, const std::vector<std::uint32_t>& pixels,
                    COLORREF mask = 0xFFFFFFFF);

}  // namespace mfd::ui::wx
