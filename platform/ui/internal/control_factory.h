// Control kinds by window class name (internal to platform/ui).
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {

// The wrapper object for a control kind ("Button" -> CButton, ...); a plain
// CWnd for other class names.
std::unique_ptr<CWnd> MakeControlObject(std::string_view class_name, DWORD style);
// The state of a control kind, or null for a plain window.
std::unique_ptr<ControlState> MakeControlState(std::string_view class_name, DWORD style);
// Whether a control kind answers to `class_name` (case-insensitive).
bool IsControlClass(std::string_view class_name);

}  // namespace mfd::ui::internal
