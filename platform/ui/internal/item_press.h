// A left-button press on an item of a list or tree view (internal to
// platform/ui): it ends as a click when the button is released, or as a
// drag when the pointer leaves the drag rectangle with the button held.
#pragma once

#include <cstdlib>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

namespace mfd::ui::internal {

// Half of the drag rectangle's side (SM_CXDRAG and SM_CYDRAG are 4).
inline constexpr int kDragDistance = 2;

struct ItemPress {
  bool active = false;
  POINT at{};            // client point of the press
  bool reselect = false;  // a plain press on a selected row: select it alone on release

  void Start(POINT point, bool reselect_on_release = false) {
    active = true;
    at = point;
    reselect = reselect_on_release;
  }
  // True (once, ending the press) when a move to `point` with the button
  // held leaves the drag rectangle around the press.
  bool BecomesDrag(POINT point, WPARAM keys) {
    if (!active || (keys & MK_LBUTTON) == 0) return false;
    if (std::abs(point.x - at.x) <= kDragDistance && std::abs(point.y - at.y) <= kDragDistance) return false;
    active = false;
    return true;
  }
  // True (once) when a release ends a press that did not become a drag.
  bool EndsAsClick() {
    const bool click = active;
    active = false;
    return click;
  }
};

}  // namespace mfd::ui::internal
