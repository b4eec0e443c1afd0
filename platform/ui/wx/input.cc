/*
 * Carries a person's input from the GUI thread to the window's own thread and translates toolkit
 * keys and modifiers to the model's.
 */
#include "platform/ui/wx/input.h"

#include <wx/defs.h>
#include <wx/kbdstate.h>

#include <atomic>

#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {

std::uint64_t PostInput(const ControlRef& ref, std::function<void(const ControlRef&)> action) {
  // Starts at 1, so 0 is never an input's number.
  static std::atomic<std::uint64_t> next{1};
  const std::uint64_t input = next++;
  // With no queue for the window the action is dropped, yet the caller still gets a number.
  if (auto queue = internal::QueueOf(ref.top)) {
    // Captures copies, since PostInput returns without waiting for the task.
    queue->PostTask([ref, input, action = std::move(action)] {
      action(ref);
      // The action may have ended the window (a dialog's OK).
      WxBackend* backend = InstalledWxBackend();
      // Both are looked up after the action, as either may have gone by then.
      if (backend != nullptr && CWnd::FromHandle(ref.hwnd) != nullptr) {
        backend->NoteInputDone(ref.hwnd, input);
      }
    });
  }
  return input;
}

UINT VirtualKeyOf(int key_code) {
  switch (key_code) {
    case WXK_LEFT: return VK_LEFT;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_UP: return VK_UP;
    case WXK_DOWN: return VK_DOWN;
    case WXK_HOME: return VK_HOME;
    case WXK_END: return VK_END;
    case WXK_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN: return VK_NEXT;
    case WXK_INSERT: return VK_INSERT;
    case WXK_DELETE: return VK_DELETE;
    case WXK_BACK: return VK_BACK;
    case WXK_MENU:  // the context-menu key where the toolkit names it so
    case WXK_WINDOWS_MENU: return VK_APPS;
    default: break;
  }
  // Both sets of function keys run in sequence, so the offset carries over: WXK_F5 is 4 past
  // WXK_F1 and gives VK_F5.
  if (key_code >= WXK_F1 && key_code <= WXK_F12) return VK_F1 + static_cast<UINT>(key_code - WXK_F1);
  return 0;
}

automation::Modifiers ModifiersOf(const wxKeyboardState& state) {
  // Collected as bits, so keys held together combine; none held gives 0.
  unsigned held = 0;
  if (state.ShiftDown()) held |= static_cast<unsigned>(automation::Modifiers::kShift);
  if (state.ControlDown()) held |= static_cast<unsigned>(automation::Modifiers::kControl);
  if (state.AltDown()) held |= static_cast<unsigned>(automation::Modifiers::kAlt);
  return static_cast<automation::Modifiers>(held);
}

}  // namespace mfd::ui::wx
