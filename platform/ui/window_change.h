// What changed on a window, as a backend that mirrors windows is told
// (ui_backend.h) and reads back (shown_state.h).
#pragma once

namespace mfd::ui {

enum class WindowChange : int {
  kText,       // the window text: a title, an edit box, a combo box's edit field
  kCheck,      // a button's check; the check boxes of list and tree items
  kSelection,  // the selected item(s) of lists, combo boxes, tabs, trees
  kItems,      // items and columns of lists, trees (expanded or not), tabs, bars
  kValue,      // ranges and positions, date-time values, IP address fields
  kEnabled,
  kShown,
  kPosition,
  kStyle,
  kPixels,     // what a window drew on its surface (a window DC released), an image set
  kCaret,      // the caret of the window: made, moved, shown, hidden, destroyed
  kCapture,    // the window took or lost the mouse capture
  kFocus,      // a top-level window: the focus moved into, within or out of it, or
               // SetForegroundWindow brought it to the front
  kTakenOver,  // another object took the window over (SubclassDlgItem); it may draw
               // and take input itself
};

}  // namespace mfd::ui
