// Windows across the user's processes: FindWindow, and the cross-process
// side of PostMessage/SendMessage/HWND_BROADCAST/SetForegroundWindow.
//
// Each process that makes a top-level window listens on a Unix-domain
// socket "<pid>.sock" in the folder "ui" of the user's private runtime folder
// (win32/runtime_dir.h), which no other user can make or enter; a listener
// also refuses peers of another user (SO_PEERCRED). Test sandboxes set
// XDG_RUNTIME_DIR per test, so parallel tests do not see each other.
//
// What crosses: posted and sent messages with integer parameters (lParam
// pointers are not carried over: only numbers), registered messages by name
// (so they keep their meaning whatever their id in each process), window
// lookup by title, enumeration of top-level windows, SetForegroundWindow,
// ShowWindow and IsIconic. A send (SendMessageTimeout) gives up at its
// time-out, and waits at most 5 seconds for the other process whatever it
// asks; other calls wait at most 2 seconds for an answer. A process that ended leaves a stale socket, which
// the next caller removes.
#pragma once

#include "platform/ui/ui_types.h"
#include "platform/ui/window_kind.h"

// The first top-level window with this exact title (and class, when
// `class_name` is not null), looked up in this process first, then in the
// user's other UI processes; null when none. A null title matches any title.
HWND FindWindow(const char* class_name, const char* title);

// FindWindow narrowed to one kind of top-level window (a message box, a
// dialog...): it tells apart the windows of a program that share a title,
// such as a question box and a wait window. Null when none.
HWND FindWindowOfKind(mfd::ui::WindowKind kind, const char* title);

// Calls `callback` for every top-level window of the user's UI processes,
// this process's first, until it answers FALSE (EnumWindows then answers
// FALSE); TRUE when every window was visited. Hidden windows are included,
// open context menus are not. The windows of other processes are listed as
// they are when reached; one that goes meanwhile gives a handle that no
// longer answers.
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lparam);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lparam);
