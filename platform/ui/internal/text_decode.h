// Narrow text of the GDI calls as characters (internal to platform/ui).
#pragma once

#include <string>
#include <string_view>

namespace mfd::ui::internal {

// Characters of UTF-8 text; a byte that does not start a valid sequence is
// the Latin-1 character of that value.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace mfd::ui::internal
