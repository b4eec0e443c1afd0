// Threads on pthreads. The thread and every handle to it share one state
// record, so a handle may be closed before or after the thread ends.

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "platform/win32/kernel_object.h"
#include "platform/win32/thread.h"

namespace mfd::win32::internal {
namespace {

class ThreadObject : public KernelObject {
 public:
  ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
      : start_(start), parameter_(parameter), suspended_(suspended) {}

  bool IsSignaled() override { return done_.load(); }

  // Publishes the thread's id, waits while suspended, then runs the start routine with the mutex
  // released, so Resume can still take it meanwhile.
  void Run() {
    {
      std::unique_lock lock(mutex_);
      id_ = CurrentThreadId();
      changed_.notify_all();
      // The predicate is tested before sleeping, so a Resume that came earlier is not missed.
      changed_.wait(lock, [&] { return !suspended_; });
    }
    exit_code_ = start_(parameter_);
    // Set after exit_code_, so whoever reads done_ as true also sees the final code. SignalChange
    // follows, so a check of IsSignaled() made because of it finds true.
    done_.store(true);
    SignalChange();
  }

  // Returns for a suspended thread too, since Run sets the id before it waits to be resumed.
  DWORD WaitForId() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return id_ != 0; });
    return id_;
  }

  // Suspension is a flag, not a count: the first call on a suspended thread returns 1, later ones
  // 0.
  DWORD Resume() {
    std::lock_guard lock(mutex_);
    DWORD previous = suspended_ ? 1 : 0;
    suspended_ = false;
    changed_.notify_all();
    return previous;
  }

  DWORD ExitCode() const { return done_.load() ? exit_code_ : STILL_ACTIVE; }

 private:
  LPTHREAD_START_ROUTINE start_;
  LPVOID parameter_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool suspended_;
  DWORD id_ = 0;
  DWORD exit_code_ = 0;
  std::atomic<bool> done_{false};
};

void* ThreadMain(void* context) {
  auto* holder = static_cast<std::shared_ptr<ThreadObject>*>(context);
  // This local reference keeps the record alive until Run returns, even if every handle is closed
  // by then.
  std::shared_ptr<ThreadObject> thread = std::move(*holder);
  delete holder;
  thread->Run();
  return nullptr;
}

std::shared_ptr<ThreadObject> FindThread(HANDLE handle) {
  auto thread = LookUpAs<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace
}  // namespace mfd::win32::internal

using namespace mfd::win32::internal;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creation_flags, LPDWORD thread_id) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>(
      start, parameter, (creation_flags & CREATE_SUSPENDED) != 0);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nothing joins the thread; its end is seen through done_, and a detached thread frees its own
  // resources.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack_size != 0) {
    // pthread_attr_setstacksize rejects sizes below PTHREAD_STACK_MIN, so smaller requests are
    // raised to it.
    pthread_attr_setstacksize(&attr, std::max<SIZE_T>(stack_size, PTHREAD_STACK_MIN));
  }
  // pthread_create passes a single pointer, so the shared_ptr travels in a heap copy. ThreadMain
  // deletes it once started; if no thread starts, the failure branch must.
  auto* holder = new std::shared_ptr<ThreadObject>(thread);
  pthread_t id;
  int rc = pthread_create(&id, &attr, ThreadMain, holder);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete holder;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Blocks until the new thread has run far enough to store its id.
  DWORD new_id = thread->WaitForId();
  if (thread_id != nullptr) *thread_id = new_id;
  return AddHandle(std::move(thread));
}

std::uintptr_t _beginthreadex(void* security, unsigned stack_size,
                              unsigned (*start)(void*), void* parameter,
                              unsigned init_flags, unsigned* thread_id) {
  DWORD id = 0;
  // unsigned and DWORD are the same 32-bit type here.
  HANDLE handle = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security),
                               stack_size, start,
                               parameter, init_flags, &id);
  // On failure the caller's id becomes 0, whereas CreateThread leaves it untouched.
  if (thread_id != nullptr) *thread_id = id;
  return reinterpret_cast<std::uintptr_t>(handle);
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = FindThread(handle);
  return thread ? thread->Resume() : static_cast<DWORD>(-1);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code) {
  auto thread = FindThread(handle);
  if (!thread || exit_code == nullptr) return FALSE;
  *exit_code = thread->ExitCode();
  return TRUE;
}

BOOL TerminateThread(HANDLE, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// Only the handle counts: an unknown one gives FALSE with ERROR_INVALID_HANDLE from FindThread.
BOOL SetThreadPriority(HANDLE handle, int) { return FindThread(handle) ? TRUE : FALSE; }

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
