// Helpers of the UI tests: run a modal piece of UI on its own thread while
// the test thread drives it, with a watchdog that ends the UI thread's loops
// if it never finishes.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/message_loop.h"
#include "platform/win32/thread_checker.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace mfd::ui::test {

// Runs `ui` on a new thread (its UI thread) and `driver` on the calling
// thread; answers what `ui` answered. When `ui` has not finished `limit`
// after the driver returned, the test fails and WM_QUIT ends its loops.
// The UI thread runs in the calling thread's sequence: state of one thread
// (win32::ThreadChecker) that the test sets up, the UI uses and the test
// reads afterwards passes the checks.
template <class T>
T RunUi(std::function<T()> ui, std::function<void()> driver,
        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  std::atomic<DWORD> thread_id{0};
  std::atomic<bool> done{false};
  T result{};
  const win32::SequenceToken test_sequence = win32::CurrentSequence();
  std::thread thread([&] {
    const win32::ScopedSequence turns(test_sequence);
    thread_id = GetCurrentUiThreadId();
    result = ui();
    done = true;
  });
  driver();
  if (!mfd::test::WaitUntil([&] { return done.load(); }, limit, std::chrono::milliseconds(2))) {
    ADD_FAILURE() << "the UI thread did not finish in time";
    while (!done) {
      if (thread_id != 0) PostThreadMessage(thread_id, WM_QUIT, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  thread.join();
  return result;
}

// Runs the peer program ui_test_peer with `args` and answers its exit code;
// -1 when it did not exit normally, or did not exit within `limit` (it is
// then killed and the test fails).
inline int RunPeer(const std::vector<std::string>& args,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const std::string program = (mfd::test::ProgramDir() / "ui_test_peer").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  const std::optional<int> status = mfd::test::WaitForChildExit(pid, limit);
  if (!status) {
    ADD_FAILURE() << "ui_test_peer did not finish in time";
    return -1;
  }
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace mfd::ui::test
