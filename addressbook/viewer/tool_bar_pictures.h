// The pictures of the viewer's tool bar buttons, one per button in the
// bar's order (New Contact, New Group, Copy, Paste, Properties, Delete,
// Find, Refresh, Select Fax, Select E-Mail, Selection), each drawn on the
// buttons' face so that a person tells the buttons apart at a glance.
#pragma once

#include <cstdint>
#include <vector>

namespace mfd::bookview {

// Size of one button's picture, in pixels.
inline constexpr int kToolPictureWidth = 21;
inline constexpr int kToolPictureHeight = 17;
inline constexpr int kToolPictureCount = 11;

// The bar's bitmap: the pictures side by side, rows top first, 0x00RRGGBB.
std::vector<std::uint32_t> ToolBarStrip();

}  // namespace mfd::bookview
