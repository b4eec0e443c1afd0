// Helpers of the UI tests: run a modal piece of UI on its own thread while
// the test thread drives it, with a watchdog that ends the UI thread's loops
// if it never finishes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/message_loop.h"

namespace mfd::ui::test {

// Runs `ui` on a new thread (its UI thread) and `driver` on the calling
// thread; answers what `ui` answered. When `ui` has not finished `limit`
// after the driver returned, the test fails and WM_QUIT ends its loops.
template <class T>
T RunUi(std::function<T()> ui, std::function<void()> driver,
        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  std::atomic<DWORD> thread_id{0};
  std::atomic<bool> done{false};
  T result{};
  std::thread thread([&] {
    thread_id = GetCurrentUiThreadId();
    result = ui();
    done = true;
  });
  driver();
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!done) {
    ADD_FAILURE() << "the UI thread did not finish in time";
    while (!done) {
      if (thread_id != 0) PostThreadMessage(thread_id, WM_QUIT, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  thread.join();
  return result;
}

}  // namespace mfd::ui::test
