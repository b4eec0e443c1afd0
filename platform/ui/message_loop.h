// Messages and message loops, in place of the Windows functions of the same
// names: a queue per UI thread, PostMessage, SendMessage (also across
// threads), PostThreadMessage, GetMessage/PeekMessage/DispatchMessage,
// PostQuitMessage, timers and RegisterWindowMessage.
//
// Rules, as on Windows:
// - A thread's queue is made the first time it makes a window, sends, posts
//   to itself or pumps. Only that thread pumps it.
// - SendMessage to a window of the calling thread calls its WindowProc at
//   once. To a window of another thread it waits until that thread runs it
//   (in GetMessage, PeekMessage or its own SendMessage), answering messages
//   sent to the caller meanwhile. A send to a thread that has ended answers 0.
//   lParam pointers are passed as they are (same process).
// - Sent messages run before posted ones; WM_QUIT comes when the posted ones
//   are drained; WM_TIMER when nothing else is queued.
// - Each modal dialog runs its own nested loop on the calling thread
//   (dialog.h); a WM_QUIT taken by a nested loop ends it and is posted again
//   so that the outer loop ends too. Nothing keeps a pointer to "the current
//   loop".
// - A thread with a single-threaded COM apartment (CoInitialize, OleInitialize;
//   platform/com/apartment.h) runs the calls queued to its apartment from
//   other threads and processes inside GetMessage and PeekMessage, one at a
//   time, also in the nested loop of a modal dialog or message box (calls
//   then nest, as on Windows); such a call wakes a waiting GetMessage.
// - Windows of other processes of the same user (found with FindWindow or
//   reached through HWND_BROADCAST) take posted and sent messages with
//   integer parameters only; registered messages keep their meaning by name.
//   See cross_process.h.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// FALSE when the window does not exist or its thread ended. HWND_BROADCAST
// posts to every top-level window of this process and of the user's other
// UI processes.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
// 0 when the window does not exist.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// As SendMessage, but gives up after `timeout_ms` when the receiving thread
// does not start on it (the answer is then FALSE and *result untouched).
// The flags are kept for shape and not read: every send waits at most its
// time-out, as SMTO_ABORTIFHUNG would for a hung receiver.
LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wparam,
                           LPARAM lparam, UINT flags, UINT timeout_ms,
                           DWORD_PTR* result);
inline constexpr UINT SMTO_NORMAL = 0;
inline constexpr UINT SMTO_BLOCK = 1;
inline constexpr UINT SMTO_ABORTIFHUNG = 2;

// Waits for a message; FALSE when it is WM_QUIT (msg then holds it), -1 on
// a bad window filter.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
// Takes or looks at a message without waiting; FALSE when none.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Keys become WM_CHAR messages in this layer's key handling; kept for shape.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exit_code);
// Waits until a message is queued for this thread or `timeout_ms` passes.
// Returns TRUE when one is queued.
BOOL WaitMessageTimeout(UINT timeout_ms);

// Walks PreTranslateMessage from msg->hwnd up to its top-level window; TRUE
// when one of them consumed the message.
BOOL WalkPreTranslateTree(MSG* msg);

// Runs the thread's message loop until WM_QUIT; answers its exit code.
int RunMessageLoop();

namespace mfd::ui {

// The nested loops of this layer follow the modal loop's rules: every
// message goes through pre-translation (dialog keys, accelerators, F1)
// before it is dispatched, and a WM_QUIT is posted again for the outer loop.

// Dispatches the thread's messages while work runs elsewhere, until `done`
// holds; it is asked at least every 20 ms. A WM_QUIT met meanwhile is kept
// and posted again at the end, so the wait itself always ends by `done`
// (the work's result is still needed).
void PumpMessagesUntil(const std::function<bool()>& done);

// Dispatches the thread's messages until `done` holds (true) or `limit`
// passes (false). A WM_QUIT ends the wait (false), as it ends a modal loop.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Dispatches the messages queued now, without waiting, for work that polls
// on the window's thread. False when a WM_QUIT was met: the work should end.
bool DispatchQueuedMessages();

}  // namespace mfd::ui

// Timers on a window of this thread (or, with a null window, on the thread;
// the id is then made up and answered).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The id of a message named `name` in this process, in [0xC000, 0xFFFF]: the
// same name always gives the same id, different names different ids. Ids may
// differ between processes; messages crossing processes carry the name.
// 0 for an empty name or when the range is used up.
UINT RegisterWindowMessage(const std::string& name);
// The name of a registered message of this process; empty when unknown.
std::string RegisteredMessageName(UINT message);

// The thread that owns a window (0 when none); *process_id gets its process.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);
// The calling thread's id as PostThreadMessage takes it (the same number as
// platform/win32's GetCurrentThreadId).
DWORD GetCurrentUiThreadId();
