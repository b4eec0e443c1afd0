/*
 * Tests which thread a ThreadChecker takes as its owner, and what happens when another one uses
 * it. A table of moves is played on the main thread and on one long-lived helper thread, which
 * runs each call to its end before the next move starts. Further tests race several first askers,
 * let a thread join the owner's sequence for a while, and check the failure message. What Check()
 * does depends on kThreadChecksOn, so the tests for a wrong thread skip themselves in the build
 * they don't apply to.
 */
#include "platform/win32/thread_checker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using mfd::win32::ThreadChecker;

// One thread that lives as long as the object and runs each call on it, so
// that "the other thread" is the same thread for every step.
class OtherThread {
 public:
  OtherThread() : thread_([this] { Serve(); }) {}
  // The empty call is the signal to stop. Serve still reports it as done, so Run returns here and
  // the join then waits only for the thread to leave its loop.
  ~OtherThread() {
    Run(nullptr);
    thread_.join();
  }

  // Runs `call` on the other thread and returns when it has run; NULL ends
  // the thread.
  void Run(std::function<void()> call) {
    // Meant for one calling thread at a time: a second Run before pending_ is cleared would
    // overwrite task_.
    std::unique_lock lock(mutex_);
    task_ = std::move(call);
    pending_ = true;
    changed_.notify_all();
    // Waiting for pending_ to clear keeps the moves in order and lets `call` capture the caller's
    // locals by reference, as they outlive it.
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  // The task runs with mutex_ held, so it must not call Run on the same object: that would wait
  // for a lock its own thread holds.
  void Serve() {
    for (;;) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return pending_; });
      std::function<void()> task = std::move(task_);
      if (task) task();
      pending_ = false;
      changed_.notify_all();
      // Tested only after pending_ is cleared and announced; leaving earlier would keep the
      // destructor waiting in Run for ever.
      if (!task) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool pending_ = false;
  // Declared last because members are initialised in this order: the thread enters Serve at once
  // and needs the mutex, the condition and pending_ to exist by then.
  std::thread thread_;
};

enum class On { kMain, kOther };
enum class Step { kAsk, kBind, kBindIfUnbound, kDetach };

// One step of a case: which thread acts, what it does and what it should be told.
struct Move {
  On on;
  Step step;
  bool answer;  // what kAsk and kBindIfUnbound answer; ignored for the others
};

struct Case {
  const char* name;
  std::vector<Move> moves;
};

TEST(ThreadChecker, BindsToTheFirstAskerOrTheBinderUntilDetached) {
  const Case cases[] = {
      {"the first thread that asks owns it",
       {{On::kMain, Step::kAsk, true}, {On::kMain, Step::kAsk, true},
        {On::kOther, Step::kAsk, false}, {On::kMain, Step::kAsk, true}}},
      {"the first asker may be any thread",
       {{On::kOther, Step::kAsk, true}, {On::kMain, Step::kAsk, false}}},
      {"binding moves it to the binder",
       {{On::kMain, Step::kAsk, true}, {On::kOther, Step::kBind, false},
        {On::kOther, Step::kAsk, true}, {On::kMain, Step::kAsk, false}}},
      {"binding before any use",
       {{On::kOther, Step::kBind, false}, {On::kMain, Step::kAsk, false}}},
      {"detached: the next asker owns it",
       {{On::kMain, Step::kAsk, true}, {On::kMain, Step::kDetach, false},
        {On::kOther, Step::kAsk, true}, {On::kMain, Step::kAsk, false}}},
      {"detached on the other thread: the owner may take it again",
       {{On::kMain, Step::kAsk, true}, {On::kOther, Step::kDetach, false},
        {On::kMain, Step::kAsk, true}, {On::kOther, Step::kAsk, false}}},
      {"binding an unbound one only: a free one goes to the binder",
       {{On::kOther, Step::kBindIfUnbound, true}, {On::kMain, Step::kAsk, false},
        {On::kOther, Step::kAsk, true}}},
      {"binding an unbound one only: a bound one stays with its owner",
       {{On::kMain, Step::kAsk, true}, {On::kOther, Step::kBindIfUnbound, false},
        {On::kOther, Step::kAsk, false}, {On::kMain, Step::kAsk, true}}},
      {"binding an unbound one only: the owner's own bind claims nothing",
       {{On::kMain, Step::kAsk, true}, {On::kMain, Step::kBindIfUnbound, false},
        {On::kMain, Step::kAsk, true}}},
  };
  // Shared by all cases, so kOther means the same thread throughout; the checker is made anew for
  // each case and starts unbound.
  OtherThread other;
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    ThreadChecker checker("table object");
    for (std::size_t i = 0; i < one.moves.size(); ++i) {
      SCOPED_TRACE(i);
      const Move& move = one.moves[i];
      bool answer = false;
      // Captures by reference, so the same code works on either thread; Run returns only after it
      // has finished, and `answer` can then be read without a lock.
      auto act = [&] {
        switch (move.step) {
          case Step::kAsk: answer = checker.CalledOnValidThread(); break;
          case Step::kBind: checker.BindToCurrentThread(); break;
          case Step::kBindIfUnbound: answer = checker.BindIfUnbound(); break;
          case Step::kDetach: checker.DetachFromThread(); break;
        }
      };
      if (move.on == On::kMain) {
        act();
      } else {
        other.Run(act);
      }
      // Binding and detaching return nothing, so their effect shows only in the answers to later
      // moves.
      if (move.step == Step::kAsk || move.step == Step::kBindIfUnbound) {
        EXPECT_EQ(answer, move.answer);
      }
    }
  }
}

// Threads that race to be first: exactly one is bound.
TEST(ThreadChecker, OneOfManyFirstAskersWins) {
  ThreadChecker checker("raced object");
  std::atomic<int> owners{0};
  // Holds the askers back until all eight have been started, so that their first questions really
  // compete.
  std::atomic<bool> go{false};
  std::vector<std::thread> askers;
  for (int i = 0; i < 8; ++i) {
    askers.emplace_back([&] {
      while (!go) std::this_thread::yield();
      if (checker.CalledOnValidThread()) ++owners;
    });
  }
  go = true;
  // Joining comes before the count is read, so every asker has had its answer by then.
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(owners, 1);
}

TEST(ThreadCheckerDeathTest, AWrongThreadEndsTheProcessNamingTheObject) {
  if (!mfd::win32::kThreadChecksOn) GTEST_SKIP() << "checks are compiled out with NDEBUG";
  // This style runs the death test in a freshly started copy of the program instead of a plain
  // fork, which suits a statement that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first Check binds the checker to the main thread; the one on the new thread must then end
  // the process with a message holding the object's name and both sequence numbers.
  EXPECT_DEATH(
      {
        ThreadChecker checker("the counted widget");
        checker.Check();
        std::thread([&] { checker.Check(); }).join();
      },
      "thread check failed: the counted widget belongs to sequence [0-9]+ but was used on "
      "sequence [0-9]+");
}

// A thread that runs in the owner's sequence passes, and fails again once
// it left it.
TEST(ThreadChecker, AThreadInTheOwnersSequencePassesWhileItIsThere) {
  ThreadChecker checker("shared turns");
  ASSERT_TRUE(checker.CalledOnValidThread());
  const mfd::win32::SequenceToken owner = mfd::win32::CurrentSequence();
  // Both start as the opposite of what is expected, so a thread that did not run its steps would
  // fail the test.
  bool inside = false, after = true;
  // Ownership goes by sequence and not by thread: the new thread passes while `turns` puts it in
  // the owner's sequence and fails once that scope ends.
  std::thread([&] {
    {
      mfd::win32::ScopedSequence turns(owner);
      inside = checker.CalledOnValidThread();
    }
    after = checker.CalledOnValidThread();
  }).join();
  EXPECT_TRUE(inside);
  EXPECT_FALSE(after);
  EXPECT_TRUE(checker.CalledOnValidThread());
}

TEST(ThreadChecker, TheOwnerPassesTheCheck) {
  ThreadChecker checker("owned object");
  checker.Check();
  checker.Check();
  EXPECT_TRUE(checker.CalledOnValidThread());
}

// With NDEBUG a use on another thread is let through: the check costs
// nothing in a release build.
TEST(ThreadChecker, CompiledOutChecksLetAWrongThreadThrough) {
  if (mfd::win32::kThreadChecksOn) GTEST_SKIP() << "checks are on in this build";
  ThreadChecker checker("release object");
  checker.Check();
  // Set after the Check on the wrong thread, so it shows that the call came back.
  bool returned = false;
  std::thread([&] {
    checker.Check();
    returned = true;
  }).join();
  EXPECT_TRUE(returned);
}

}  // namespace
