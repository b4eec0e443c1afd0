// Accelerator tables, in place of the Windows LoadAccelerators,
// CreateAcceleratorTable, DestroyAcceleratorTable and TranslateAccelerator.
//
// A table maps keys, with the modifiers they need, to command ids. A
// dialog or window applies one in its PreTranslateMessage: a key-down that
// matches becomes WM_COMMAND (HIWORD(wParam) 1, lParam 0) to the window
// named, and the key goes no further. Modifiers must match exactly: an entry
// for Ctrl+A does not answer A, nor Ctrl+Shift+A. Only virtual-key entries
// (FVIRTKEY) exist here; character entries are not supported and answer no
// key. Differences from Windows: no WM_INITMENU or menu checks are made
// before the command is sent, so a disabled menu item does not stop it.
//
// Tables loaded from resources stay for the life of the process (loading the
// same one again answers the same handle); tables made with
// CreateAcceleratorTable live until DestroyAcceleratorTable. Any thread.
#pragma once

#include <string_view>

#include "platform/ui/resources.h"
#include "platform/ui/ui_types.h"

struct HACCEL__;
using HACCEL = HACCEL__*;

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// Table `id` of `module` (searched as resources.h says; null: the resource
// handle, then the registered tables); null when there is none.
HACCEL LoadAccelerators(HINSTANCE module, UINT id);
// A copy of `count` entries; null for a null array or a count below 1.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// FALSE for a table that was not made by CreateAcceleratorTable or is gone.
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to `count` entries into `entries` and answers how many were
// copied; with a null array answers the table's size. 0 for an unknown table.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);

// For WM_KEYDOWN and WM_SYSKEYDOWN messages whose key and modifiers (as
// GetKeyState reports them on the calling thread) match an entry of
// `table`: sends WM_COMMAND(MAKEWPARAM(cmd, 1), 0) to `window` and answers 1.
// 0 for other messages, keys, unknown tables or a window that does not
// exist.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);

namespace mfd::ui {

// Whether an accelerator table that thread `thread_id` loaded, made or
// translated with has an entry for the key with exactly these modifiers (a
// rendering backend hands such keys to the model instead of its own
// widgets). Other threads' tables do not count: their loops never see this
// thread's keys, which stay the widgets' own (Ctrl+A in a text box). Any
// thread.
bool IsAcceleratorKey(DWORD thread_id, UINT virtual_key, bool shift, bool control, bool alt);
// The same for the tables translated with for `window` alone: a modal
// window's keys (its owner's loop, which translates the owner's table,
// waits until it closes). Any thread.
bool IsWindowAcceleratorKey(HWND window, UINT virtual_key, bool shift, bool control, bool alt);

}  // namespace mfd::ui
