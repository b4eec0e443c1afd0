// Key state, in place of the Windows GetKeyState. There is no keyboard: a
// key is down while automation (or a rendering backend, turning a person's
// input into the same messages) presses it on the calling thread.
#pragma once

#include "platform/ui/ui_types.h"

// The state of `virtual_key` for the calling thread: the high bit set while
// it is down (VK_SHIFT, VK_CONTROL, VK_MENU during a key press; the pressed
// key itself during its WM_KEYDOWN; VK_LBUTTON while automation holds the
// pointer pressed).
SHORT GetKeyState(int virtual_key);

namespace mfd::ui {

// Holds the modifier keys of the calling thread down for its lifetime.
class ScopedKeysDown {
 public:
  explicit ScopedKeysDown(bool shift, bool control, bool alt);
  ~ScopedKeysDown();
  ScopedKeysDown(const ScopedKeysDown&) = delete;
  ScopedKeysDown& operator=(const ScopedKeysDown&) = delete;

 private:
  unsigned saved_;
};

// Holds one more key of the calling thread down for its lifetime.
class ScopedKeyDown {
 public:
  explicit ScopedKeyDown(int virtual_key);
  ~ScopedKeyDown();
  ScopedKeyDown(const ScopedKeyDown&) = delete;
  ScopedKeyDown& operator=(const ScopedKeyDown&) = delete;

 private:
  int key_;
};

// Marks a key of the calling thread down or up until changed again.
void SetKeyDown(int virtual_key, bool down);

}  // namespace mfd::ui
