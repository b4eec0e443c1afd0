// A person's input, turned into what the automation interface does: each
// input becomes a task posted to the queue of the control's top-level window
// and runs there, on the window's own thread, through the automation call a
// test would make (automation::Click, SetText, Select, PressKey, Close, ...),
// so the handlers see the same messages and notifications either way. The
// GUI thread never waits for it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/automation.h"
#include "platform/ui/ui_types.h"

class wxKeyboardState;

namespace mfd::ui::wx {

struct ControlRef {
  HWND top = nullptr;   // the top-level window the control lies in
  HWND hwnd = nullptr;  // the control (the top-level window for its own input)
  int id = 0;           // the control's id, as automation finds it
};

// GUI thread. Posts `action` to the thread of `ref.top`; once it has run
// there, the control is mirrored again with the input's number (see
// WindowUpdate), so a refused input shows the model's state again. Answers
// that number.
std::uint64_t PostInput(const ControlRef& ref, std::function<void(const ControlRef&)> action);

// The virtual key of a toolkit key code for the keys that type no character
// (arrows, Home, End, Page Up/Down, Insert, Delete, Backspace, F1 to F12,
// the context-menu key); 0 for the others.
UINT VirtualKeyOf(int key_code);
// The Shift, Ctrl and Alt keys held in a toolkit input event.
automation::Modifiers ModifiersOf(const wxKeyboardState& state);

}  // namespace mfd::ui::wx
