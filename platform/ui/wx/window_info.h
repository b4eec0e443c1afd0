// What the GUI thread knows of a framework window: copies made on the
// window's own thread (the model is not safe to read from other threads).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/shown_state.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/wx/window_details.h"

namespace mfd::ui::wx {

struct WindowInfo {
  HWND hwnd = nullptr;
  HWND parent = nullptr;  // a child's parent; null for a top-level window
  HWND top = nullptr;     // its top-level window (itself for one)
  HWND owner = nullptr;   // a top-level window's owner's top-level window
  std::string class_name;
  int id = 0;
  DWORD ex_style = 0;
  // Its object paints it (handles WM_PAINT), whatever its class: shown as
  // what it draws, taking input itself.
  bool paints_itself = false;
  ShownState shown;
  WindowDetails details;
};

// What a window shows now, and the last input from the GUI thread that its
// thread has handled (0: none), so that a mirror does not undo what the
// person typed meanwhile.
struct WindowUpdate {
  HWND hwnd = nullptr;
  ShownState shown;
  WindowDetails details;
  std::uint64_t input_done = 0;
};

}  // namespace mfd::ui::wx
