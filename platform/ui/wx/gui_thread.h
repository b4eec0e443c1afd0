// The toolkit's GUI thread: the one thread that makes, changes and reads
// toolkit widgets and receives a person's input. It is the backend's own
// thread (never one of the framework's UI threads, which keep waiting on
// their queues as headless), so no UI thread ever waits inside the toolkit
// and nothing on the GUI thread ever waits for a UI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mfd::ui::wx {

class GuiThread {
 public:
  GuiThread() = default;
  ~GuiThread() { Stop(); }
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;

  // Starts the toolkit on a new thread and runs `on_start` there once it is
  // up; `on_stop` runs there before the toolkit is cleaned up. False with
  // the reason in *error when the toolkit cannot start (no display).
  bool Start(std::function<void()> on_start, std::function<void()> on_stop, std::string* error);

  // Runs `task` on the GUI thread after the tasks posted before it; returns
  // at once. Any thread. Dropped once Stop has begun, even when posted
  // before: the process is ending and shows nothing more.
  void Post(std::function<void()> task);

  // Ends the toolkit's loop, runs `on_stop` and cleans the toolkit up.
  // `leave_loops` runs on the GUI thread first: it ends any loop a task
  // runs inside (a context menu's), which would keep the toolkit's loop
  // from ending. Waits for the thread to end until `limit`; past it the
  // thread is left running and stderr says so, since an exit must not
  // hang. Not from the GUI thread.
  void Stop(std::function<void()> leave_loops = {}, std::chrono::milliseconds limit = kStopLimit);

  // Far longer than the toolkit takes to end on a loaded machine, and
  // shorter than a test's time-out.
  static constexpr std::chrono::milliseconds kStopLimit = std::chrono::seconds(20);

 private:
  std::mutex mu_;
  bool running_ = false;
  std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
  std::future<void> ended_;
  std::thread thread_;
};

}  // namespace mfd::ui::wx
