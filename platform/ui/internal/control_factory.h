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

}  // namespace mfd::ui::internal

namespace mfd::ui::internal {

// Makes the control of an "ActiveX" template slot (control_host.cc installs
// it); null when the control cannot be made.
using ActiveXSlotFactory = CWnd* (*)(CWnd* parent, const struct ControlResource& control,
                                     const RECT& rect);
void SetActiveXSlotFactory(ActiveXSlotFactory factory);
ActiveXSlotFactory GetActiveXSlotFactory();

}  // namespace mfd::ui::internal
