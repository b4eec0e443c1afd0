// Mirrors of top-level windows (top_window.cc) and of plain child windows
// (plain_child.cc).
#pragma once

#include <memory>

#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

std::unique_ptr<Mirror> MakeTopWindow(const WindowInfo& info);
// `framed`: a hosted control's empty framed area.
std::unique_ptr<Mirror> MakePlainChild(const WindowInfo& info, wxWindow* parent, bool framed);

}  // namespace mfd::ui::wx
