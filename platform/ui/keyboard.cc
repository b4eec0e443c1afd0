// Key state of each thread, set while a key press is delivered.

#include "platform/ui/keyboard.h"

#include "platform/ui/messages.h"

namespace {

constexpr unsigned kShift = 1, kControl = 2, kAlt = 4;
thread_local unsigned t_modifiers = 0;

}  // namespace

SHORT GetKeyState(int virtual_key) {
  unsigned bit = 0;
  switch (static_cast<UINT>(virtual_key)) {
    case VK_SHIFT: bit = kShift; break;
    case VK_CONTROL: bit = kControl; break;
    case VK_MENU: bit = kAlt; break;
    default: return 0;
  }
  return (t_modifiers & bit) != 0 ? static_cast<SHORT>(0x8000) : 0;
}

namespace mfd::ui {

ScopedKeysDown::ScopedKeysDown(bool shift, bool control, bool alt) : saved_(t_modifiers) {
  t_modifiers |= (shift ? kShift : 0) | (control ? kControl : 0) | (alt ? kAlt : 0);
}

ScopedKeysDown::~ScopedKeysDown() { t_modifiers = saved_; }

}  // namespace mfd::ui
