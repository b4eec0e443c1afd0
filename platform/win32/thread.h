// Threads in place of CreateThread/_beginthreadex: a thread handle is
// signalled when the thread ends and gives its exit code (the start
// routine's return value).
//
// Differences from Windows: TerminateThread and ExitThread are not supported
// (a thread cannot be killed safely here; TerminateThread fails with
// ERROR_NOT_SUPPORTED, so callers must ask their threads to end); thread
// priorities are accepted and ignored.
#pragma once

#include "platform/win32/sync.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;
inline constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;

// Starts `start(parameter)` on a new thread (held back until ResumeThread
// with CREATE_SUSPENDED). `stack_size` 0: the default. `*thread_id`
// (optional) gets its id. NULL on failure.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creation_flags, LPDWORD thread_id);

// The C runtime form: returns the handle as an integer, 0 on failure.
std::uintptr_t _beginthreadex(void* security, unsigned stack_size,
                              unsigned (*start)(void*), void* parameter,
                              unsigned init_flags, unsigned* thread_id);

// Lets a suspended thread run. Returns the previous suspend count (1 or 0),
// or (DWORD)-1 with ERROR_INVALID_HANDLE.
DWORD ResumeThread(HANDLE thread);

// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);

BOOL TerminateThread(HANDLE thread, DWORD exit_code);
BOOL SetThreadPriority(HANDLE thread, int priority);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
