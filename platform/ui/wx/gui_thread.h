// The toolkit's GUI thread: the one thread that makes, changes and reads
// toolkit widgets and receives a person's input. It is the backend's own
// thread (never one of the framework's UI threads, which keep waiting on
// their queues as headless), so no UI thread ever waits inside the toolkit
// and nothing on the GUI thread ever waits for a UI thread.
#pragma once

#include <functional>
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
  // at once. Any thread. Dropped once Stop has begun.
  void Post(std::function<void()> task);

  // Ends the toolkit's loop after the tasks posted before, runs `on_stop`,
  // cleans the toolkit up and joins the thread. Not from the GUI thread.
  void Stop();

 private:
  void Run(std::function<void()> on_start, std::function<void()> on_stop);

  std::mutex mu_;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace mfd::ui::wx
