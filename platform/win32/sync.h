// Kernel objects and waits in place of the Windows synchronisation API:
// events (manual and auto reset, named ones shared between processes),
// mutexes, waits with time-outs on one or several objects (events, mutexes,
// threads, processes), CloseHandle, critical sections, Sleep and tick counts.
//
// Named objects: a named event or mutex is a small memory-mapped file in the
// folder "objects" of the user's private runtime folder (runtime_dir.h, read
// once per process), so processes that share that folder share the object, as
// processes of one Windows session do. The object lives while some process
// holds a handle to it (a shared file lock marks each holder; the last one
// to close removes the file), so OpenEvent of an object whose creators have
// all exited fails as on Windows, even after a crash. Names are
// case-sensitive; any character is allowed.
//
// Waiting: every signal (SetEvent, ReleaseMutex, a thread or process ending)
// advances one wake-up counter shared by all processes of the folder and
// wakes its waiters (a futex); each waiter then checks its own objects. A
// wait therefore never misses a signal and never spins, at the cost of
// waking other waiters briefly.
//
// Abandoned mutexes: a named mutex records the process that owns it (its id
// and start time, so a reused id does not pass for the owner). A waiter that
// finds that process ended (exited, killed, a zombie) takes the mutex, and
// its wait returns WAIT_ABANDONED (+ index); it is checked at least every
// 100 ms while a wait includes a named mutex. A live owner keeps its mutex.
// A mutex (named or not) whose owning thread ends while its process runs on
// is given up as abandoned at the thread's end, as on Windows: the next
// wait that takes it returns WAIT_ABANDONED (+ index), a wait for all
// handles too.
//
// Differences from Windows: no security attributes or access checks, no
// PulseEvent; handles are not inherited by child processes.
#pragma once

#include "platform/win32/error.h"
#include "platform/win32/types.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// WAIT_TIMEOUT (258) is in types.h.

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
inline constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;

// Creates an event, or opens the existing named one (then GetLastError is
// ERROR_ALREADY_EXISTS and `manual_reset`/`initial_state` are ignored;
// otherwise it is ERROR_SUCCESS). NULL on failure (ERROR_INVALID_HANDLE when
// the name belongs to a mutex, ERROR_ACCESS_DENIED/ERROR_PATH_NOT_FOUND when
// the objects folder cannot be used).
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                   BOOL initial_state, LPCSTR name);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                    BOOL initial_state, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                    BOOL initial_state, LPCWSTR name);
// Opens an existing named event; NULL with ERROR_FILE_NOT_FOUND when no
// process holds it. `access` and `inherit` are ignored.
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A mutex, recursive for its owning thread; named ones work across
// processes. ERROR_ALREADY_EXISTS as for events.
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner,
                   LPCSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner,
                    LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner,
                    LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Waits until `handle` is signalled (an auto-reset event is reset, a mutex
// taken by the waiter) or `milliseconds` pass (INFINITE: no limit; 0: test
// only). WAIT_OBJECT_0, WAIT_ABANDONED (a mutex taken from an owning thread
// or process that had ended; the waiter owns it now), WAIT_TIMEOUT, or
// WAIT_FAILED with ERROR_INVALID_HANDLE for a closed or non-waitable handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Waits for any (WAIT_OBJECT_0 + the lowest signalled index) or, with
// `wait_all`, all of `count` handles (1..MAXIMUM_WAIT_OBJECTS). A mutex taken
// from an ended owner gives WAIT_ABANDONED + its index instead (with
// `wait_all`, the lowest such index; every handle is taken all the same).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds);

// Closes a handle of any kind this layer hands out (events, mutexes,
// threads, processes). FALSE with ERROR_INVALID_HANDLE for anything else.
BOOL CloseHandle(HANDLE handle);

// Critical sections: recursive locks within one process.
struct CRITICAL_SECTION {
  void* impl;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section,
                                           DWORD spin_count);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start (monotonic); the DWORD form wraps
// after 49.7 days like Windows'.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

namespace mfd::win32 {

// Owns a HANDLE and closes it. Move-only.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~ScopedHandle() { reset(); }

  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace mfd::win32
