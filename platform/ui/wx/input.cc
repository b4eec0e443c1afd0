#include "platform/ui/wx/input.h"

#include <atomic>

#include "platform/ui/internal/thread_queue.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {

std::uint64_t PostInput(const ControlRef& ref, std::function<void(const ControlRef&)> action) {
  static std::atomic<std::uint64_t> next{1};
  const std::uint64_t input = next++;
  if (auto queue = internal::QueueOf(ref.top)) {
    queue->PostTask([ref, input, action = std::move(action)] {
      action(ref);
      // The action may have ended the window (a dialog's OK).
      WxBackend* backend = InstalledWxBackend();
      if (backend != nullptr && CWnd::FromHandle(ref.hwnd) != nullptr) {
        backend->NoteInputDone(ref.hwnd, input);
      }
    });
  }
  return input;
}

}  // namespace mfd::ui::wx
