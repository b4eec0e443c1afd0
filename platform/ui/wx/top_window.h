// Mirrors of top-level windows and of plain child windows (top_window.cc).
#pragma once

#include <memory>

#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

std::unique_ptr<Mirror> MakeTopWindow(const WindowInfo& info);
// `framed`: a hosted control's empty framed area.
std::unique_ptr<Mirror> MakePlainChild(const WindowInfo& info, wxWindow* parent, bool framed);

}  // namespace mfd::ui::wx
