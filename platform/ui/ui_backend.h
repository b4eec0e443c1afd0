// The seam between the dialog framework and whatever shows it. The framework
// keeps every window, control and message queue itself and runs message
// loops for real; a backend decides how a UI thread waits for work and mirrors
// windows onto a real toolkit. The headless backend (ui_backend_headless.cc)
// mirrors nothing and waits on the queue's condition variable. Component code
// never sees which backend runs.
//
// Threading model. Many UI threads may own windows, each with its own queue
// and its own (nested) message loops: a dialog runs on the thread that called
// DoModal (the fax-book progress dialog on its caller's thread, discovery's
// message boxes on a worker). A toolkit, in contrast, draws and reads input
// on one GUI thread. So:
//   - the model (windows, controls, queues) stays the one source of truth;
//     the backend mirrors it and never holds state the model lacks;
//   - window notices (WindowCreated, WindowChanged, WindowDestroyed) come on
//     the window's own thread; the backend reads what it needs there
//     (ReadShownState, shown_state.h: the model is not safe to read from
//     other threads) and hands a copy to the GUI thread with RunOnGuiThread;
//   - a person's input arrives on the GUI thread; the backend turns it into
//     the messages automation sends and posts or sends them to the window's
//     thread, as automation does;
//   - every UI thread waits for work in WaitForWork; whoever gives a thread
//     work (a post, a send, a timer, a task, a call of its apartment, WM_QUIT)
//     calls Wake for it, so a thread waiting inside the toolkit's dispatch
//     (the GUI thread when it owns windows itself) wakes as well as one
//     waiting on the condition variable.
#pragma once

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/base/result.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window_change.h"

class CWnd;

namespace mfd::ui {

// A screen: its size and its work area (the screen less the desktop's
// panels), in pixels.
struct ScreenArea {
  SIZE size;
  RECT work_area;
};

// The screen of a backend that shows nothing (screen_metrics.h).
inline constexpr ScreenArea kHeadlessScreen{{1024, 768}, {0, 0, 1024, 768}};

class UiBackend {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~UiBackend() = default;

  virtual std::string_view Name() const = 0;

  // Blocks the calling UI thread, with `lock` held on entry and exit, until
  // `ready()` is true or `deadline` has passed. Another thread makes
  // `ready()` true under `lock`, then calls `wake.notify_all()` and
  // Wake(this thread); a backend may wait on either, releasing `lock` while
  // it waits. A toolkit backend may dispatch native events meanwhile.
  virtual void WaitForWork(std::unique_lock<std::mutex>& lock,
                           std::condition_variable& wake,
                           Clock::time_point deadline,
                           const std::function<bool()>& ready) = 0;

  // Window lifetime and changes, called on the window's own thread. Every
  // change of what a window shows (shown_state.h) comes as one
  // WindowChanged, from CWnd::NotifyChanged.
  virtual void WindowCreated(CWnd& window) = 0;
  virtual void WindowChanged(CWnd& window, WindowChange change) = 0;
  virtual void WindowDestroyed(CWnd& window) = 0;

  // MessageBeep.
  virtual void Beep(UINT type) = 0;

  // The wait cursor (cursor.h) was shown or ended on some thread; a
  // rendering backend shows what IsWaitCursorShown says by now. Any thread;
  // must not block.
  virtual void WaitCursorChanged() {}

  // The screen windows are placed on (screen_metrics.h). Any thread; a
  // rendering backend asks its display, within a short bound.
  virtual ScreenArea Screen() { return kHeadlessScreen; }

  // Work came for UI thread `thread_id` (its queue's condition variable has
  // been notified). Any thread; called with no framework lock held; must not
  // block.
  virtual void Wake(DWORD thread_id) = 0;

  // Runs `task` on the GUI thread, after the tasks given before it; returns
  // without waiting for it. Any thread. The headless backend has no GUI
  // thread and runs `task` at once on the calling thread.
  virtual void RunOnGuiThread(std::function<void()> task) = 0;
};

// The backend of this process: the headless one unless SetUiBackend installed
// another first.
UiBackend& Backend();

// The backend of this process once it is fixed (Backend or SetUiBackend),
// else null: for notices that must not fix it. Any thread.
UiBackend* FixedBackend();

// Installs the backend of this process. Allowed only before the framework
// first turns to its backend (the first window, message loop, post or
// timer); refused afterwards with kBusy, and a null backend with
// kInvalidArgument, the current backend staying in place.
Result<void> SetUiBackend(std::unique_ptr<UiBackend> backend);

// The backend a process starts with (ui_backend_choice.cc): the rendering
// backend of libplatform_ui_wx.so, loaded only then, when a display is
// reachable (DISPLAY or WAYLAND_DISPLAY set) and the environment variable
// UI_BACKEND is not "headless"; the headless one otherwise, and also when the
// library or the display cannot be opened (one trace line says why).
std::unique_ptr<UiBackend> CreateDefaultUiBackend();

// Windows only in memory (ui_backend_headless.cc).
std::unique_ptr<UiBackend> CreateHeadlessUiBackend();

// The entry point of a rendering backend library: a new backend with its GUI
// thread running, or null with the reason in `error` (terminated, cut to
// `error_size`) when the display cannot be opened.
using CreateRenderingBackendFn = UiBackend* (*)(char* error, std::size_t error_size);
inline constexpr const char kRenderingBackendLibrary[] = "libplatform_ui_wx.so";
inline constexpr const char kRenderingBackendEntry[] = "MfdCreateRenderingBackend";

}  // namespace mfd::ui
