// Hosted COM controls in dialog templates (internal to platform/ui; see
// control_host.h).
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {

// The window class of a hosted control's window (the template slot kind).
inline constexpr char kControlSiteClass[] = "ActiveX";

// Creates the control of an "ActiveX" template slot (`control.clsid`: the
// class id in braces, or a ProgID) as a child of `parent` that `parent`
// owns, and connects its events to the parent's sink map. Null when the
// class cannot be created.
CWnd* HostTemplateControl(CWnd* parent, const ControlResource& control, const RECT& rect);

}  // namespace mfd::ui::internal
