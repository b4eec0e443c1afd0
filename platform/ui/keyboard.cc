// Key state of each thread, set while a key press is delivered.

#include "platform/ui/keyboard.h"

#include "platform/ui/messages.h"

#include <set>

namespace {

// Answers whether a key is down from two thread-local records, a modifier bit mask and a multiset
// of other keys, which scoped objects or SetKeyDown change on the same thread.
constexpr unsigned kShift = 1, kControl = 2, kAlt = 4;
thread_local unsigned t_modifiers = 0;
thread_local std::multiset<int> t_keys;  // other keys held down

}  // namespace

SHORT GetKeyState(int virtual_key) {
  unsigned bit = 0;
  switch (static_cast<UINT>(virtual_key)) {
    case VK_SHIFT: bit = kShift; break;
    case VK_CONTROL: bit = kControl; break;
    case VK_MENU: bit = kAlt; break;
    default: return t_keys.contains(virtual_key) ? static_cast<SHORT>(0x8000) : 0;
  }
  return (t_modifiers & bit) != 0 ? static_cast<SHORT>(0x8000) : 0;
}

namespace mfd::ui {

ScopedKeysDown::ScopedKeysDown(bool shift, bool control, bool alt) : saved_(t_modifiers) {
  t_modifiers |= (shift ? kShift : 0) | (control ? kControl : 0) | (alt ? kAlt : 0);
}

// Puts back the whole saved mask, so nested scopes must end in reverse order.
ScopedKeysDown::~ScopedKeysDown() { t_modifiers = saved_; }

ScopedKeyDown::ScopedKeyDown(int virtual_key) : key_(virtual_key) { t_keys.insert(key_); }

ScopedKeyDown::~ScopedKeyDown() {
  // Erases one entry through the iterator, so another hold on the same key stays; SetKeyDown may
  // have cleared them already.
  if (auto it = t_keys.find(key_); it != t_keys.end()) t_keys.erase(it);
}

void SetKeyDown(int virtual_key, bool down) {
  if (down) {
    t_keys.insert(virtual_key);
  } else {
    t_keys.erase(virtual_key);
  }
}

}  // namespace mfd::ui
