// Says which one thread may use an object that has no lock, and catches a
// use from any other: the checker binds to the first thread that asks, or
// to the thread that binds it explicitly, and can be detached when the
// object is handed over to another thread.
//
// Strictly it binds to a sequence: each thread runs in a sequence of its
// own unless a ScopedSequence lets it run in another thread's for a while
// (a thread that only takes turns with the one that started it, such as a
// test's UI thread and the test thread that drives it).
//
// Not a lock: a check makes no thread wait, it only tells. The checker
// itself may be asked from any thread. With checks on (builds without
// NDEBUG: the asan and tsan presets) a failed Check ends the process with a
// message naming the object; with NDEBUG Check compiles to nothing, and
// CalledOnValidThread still answers.
#pragma once

#include <atomic>
#include <cstdint>

namespace mfd::win32 {

#ifdef NDEBUG
inline constexpr bool kThreadChecksOn = false;
#else
inline constexpr bool kThreadChecksOn = true;
#endif

// A sequence's number, never 0 and never reused in a process.
using SequenceToken = std::uint64_t;

// The sequence the calling thread runs in now.
SequenceToken CurrentSequence();

// The calling thread runs in `sequence` for the life of this object, then
// in the one it ran in before.
class ScopedSequence {
 public:
  explicit ScopedSequence(SequenceToken sequence);
  ~ScopedSequence();
  ScopedSequence(const ScopedSequence&) = delete;
  ScopedSequence& operator=(const ScopedSequence&) = delete;

 private:
  SequenceToken previous_;
};

class ThreadChecker {
 public:
  // `object` names the checked object in the failure message; it must
  // outlive the checker (a literal).
  explicit ThreadChecker(const char* object) : object_(object) {}
  ThreadChecker(const ThreadChecker&) = delete;
  ThreadChecker& operator=(const ThreadChecker&) = delete;

  // True on the bound thread. An unbound checker binds to the caller and
  // answers true.
  bool CalledOnValidThread() const;

  // With checks on: CalledOnValidThread, or the process ends with a
  // message naming the object. With NDEBUG: nothing.
  void Check() const {
    if constexpr (kThreadChecksOn) {
      if (!CalledOnValidThread()) Fail();
    }
  }

  // Binds to the calling thread, whichever thread was bound before.
  void BindToCurrentThread();
  // Binds an unbound checker to the calling thread and answers true; a
  // bound one stays with its thread, even the caller's, and answers false.
  bool BindIfUnbound();
  // Forgets the bound thread: the next thread that asks is bound.
  void DetachFromThread();

 private:
  [[noreturn]] void Fail() const;

  const char* object_;
  mutable std::atomic<SequenceToken> owner_{0};  // 0: unbound
};

}  // namespace mfd::win32
