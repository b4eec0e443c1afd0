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
// lookup by title, and SetForegroundWindow. A send waits at most 5 seconds
// for the other process. A process that ended leaves a stale socket, which
// the next caller removes.
#pragma once

#include "platform/ui/ui_types.h"

// The first top-level window with this exact title (and class, when
// `class_name` is not null), looked up in this process first, then in the
// user's other UI processes; null when none. A null title matches any title.
HWND FindWindow(const char* class_name, const char* title);
