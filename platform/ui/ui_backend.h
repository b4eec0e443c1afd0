// The seam between the dialog framework and whatever shows it. The framework
// keeps every window, control and message queue itself and runs message
// loops for real; a backend decides how a UI thread waits for work and mirrors
// windows onto a real toolkit. The headless backend (ui_backend_headless.cc)
// mirrors nothing and waits on the queue's condition variable; a rendering
// backend (wxWidgets) would create a peer per window, forward user input as
// the same messages and notifications the headless automation produces, and
// wait in the toolkit's own event dispatch. Component code never sees which
// backend runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/ui/ui_types.h"

class CWnd;

namespace mfd::ui {

// What changed on a window, for a backend that mirrors windows.
enum class WindowChange : int {
  kText,
  kStyle,
  kVisibility,
  kEnabled,
  kPosition,
  kContent,  // control state: items, checks, selection, ranges
};

class UiBackend {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~UiBackend() = default;

  virtual std::string_view Name() const = 0;

  // Blocks the calling UI thread, with `lock` held on entry and exit, until
  // `ready()` is true or `deadline` has passed. Another thread calls
  // `wake.notify_all()` after making `ready()` true. A toolkit backend may
  // dispatch native events while it waits.
  virtual void WaitForWork(std::unique_lock<std::mutex>& lock,
                           std::condition_variable& wake,
                           Clock::time_point deadline,
                           const std::function<bool()>& ready) = 0;

  // Window lifetime and changes, called on the window's own thread.
  virtual void WindowCreated(CWnd& window) = 0;
  virtual void WindowChanged(CWnd& window, WindowChange change) = 0;
  virtual void WindowDestroyed(CWnd& window) = 0;

  // MessageBeep.
  virtual void Beep(UINT type) = 0;
};

// The backend of this process: the headless one unless SetUiBackend installed
// another before the first window was made.
UiBackend& Backend();
void SetUiBackend(std::unique_ptr<UiBackend> backend);

// The backend this build was linked with (picked by CMake).
std::unique_ptr<UiBackend> CreateDefaultUiBackend();

}  // namespace mfd::ui
