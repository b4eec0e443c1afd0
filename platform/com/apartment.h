// Apartments: the thread that owns COM objects and the queue through which
// calls from other threads and processes reach it, in place of COM's
// hidden apartment window and its message-loop dispatch.
//
// A single-threaded apartment (CoInitialize, OleInitialize, or
// CoInitializeEx with COINIT_APARTMENTTHREADED) runs incoming calls on its
// own thread, one at a time, whenever that thread drains its queue:
//
// - a message loop of platform/ui calls ProcessPendingCalls() each time
//   round, and sleeps until either its own messages or the apartment's wake
//   signal arrive: it registers a wake callback (SetWakeCallback; called on
//   the posting thread, must be quick and thread-safe, e.g. post a message
//   or write an eventfd) or polls WakeFd(). A modal dialog's nested loop
//   does the same, so a method that runs a modal dialog still receives
//   calls (they nest, as on Windows).
// - without a UI loop, RunUntilQuit() (a local server's main) and WaitFor()
//   (CoWaitForMultipleHandles-like waits) drain the queue themselves.
//
// Not thread-safe to keep: Apartment::Current() belongs to the calling
// thread; never keep another thread's apartment except to Post to it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/win32/types.h"

namespace mfd::com {

class Apartment {
 public:
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  ~Apartment();

  // The apartment of the calling thread; null before CoInitialize(Ex) or
  // after the last CoUninitialize. A multithreaded-apartment thread has
  // none (its calls run on the caller's thread).
  static Apartment* Current();

  // Queues `call` to run on the apartment's thread (any thread may post).
  // False when the apartment has ended: the call is then destroyed unrun
  // before Post returns. Calls still queued when the apartment ends are
  // destroyed unrun on the thread that ends it. A call that owes someone an
  // answer (a caller in another process) gives it from its destructor.
  bool Post(std::function<void()> call);
  // A handle that posts to this apartment and stays safe to call after the
  // apartment has ended (it then answers false).
  using PostFunction = std::function<bool(std::function<void()>)>;
  PostFunction Poster() const;

  // Runs the calls queued so far, in order, on the calling thread (which must
  // be the apartment's). Returns how many ran. Reentrant: a call may itself
  // drain the queue (a nested modal loop).
  std::size_t ProcessPendingCalls();

  // Called (on the posting thread) whenever a call is queued; replaces any
  // earlier callback; an empty function removes it. A poster that took the
  // old callback just before may still run it once after this returns, so
  // the callback must not rely on what its owner frees (hold a weak handle).
  void SetWakeCallback(std::function<void()> wake);

  // A file descriptor that is readable while calls are queued (for poll or
  // epoll in a UI backend). Owned by the apartment.
  int WakeFd() const;

  // Built-in loop: runs queued calls until Quit() (from any thread, or from
  // a call); returns at once when Quit() came already. Clears the quit
  // request on return.
  void RunUntilQuit();
  void Quit();

  // Runs queued calls until `done()` is true or `timeout` passes; true when
  // done. `done` is checked after every call and wake-up; Notify() wakes the
  // wait after its condition changed on another thread.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  void Notify();

 private:
  friend struct ApartmentAccess;
  Apartment();
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace mfd::com
