// The dialog manager's focus and keyboard rules (internal to platform/ui),
// as on Windows:
//   - after WM_INITDIALOG answered TRUE, focus goes to the first tab-stop
//     control unless the handler already put it on a control of the dialog;
//   - Tab and Shift+Tab move focus among the enabled, visible tab stops, in
//     creation order, round the end;
//   - arrow keys move focus within the group (WS_GROUP to the next WS_GROUP)
//     of a focused button, and check an automatic radio button they reach;
//   - Space clicks the focused button or check box;
//   - Return clicks the focused push button, or else the default button
//     (DM_GETDEFID; IDOK when none is set), and leaves a multi-line edit box
//     that wants Return alone;
//   - Escape sends IDCANCEL;
//   - Alt+letter (WM_SYSCHAR, after pre-translation left its WM_SYSKEYDOWN),
//     or a plain letter while a button or nothing has focus
//     (other controls take letters as input), reaches the control
//     whose text marks it with "&": a button is clicked (a radio button
//     focused and clicked), a label passes focus to the next tab stop.
// A disabled target takes nothing (the key is still used up).
// A focused control that is disabled passes the focus to the next tab stop
// (FocusPastDisabled).
// Whenever these rules (or WM_NEXTDLGCTL) move the focus to a control that
// answers WM_GETDLGCODE with DLGC_HASSETSEL (an edit box), its whole text is
// selected first, so typing replaces it; a click, a program's SetFocus and
// the focus put back after a modal window leave the selection alone.
#pragma once

#include "platform/ui/messages.h"

class CWnd;

namespace mfd::ui::internal {

// Focus to `control` as the dialog manager gives it (see above).
void GiveFocus(CWnd& control);

// Called after WM_INITDIALOG with its answer.
void SetInitialFocus(CWnd& dialog, bool default_focus);

// WM_KEYDOWN for a window inside `dialog`; true when the key was used.
bool HandleDialogKey(CWnd& dialog, const MSG& msg);

// WM_SYSCHAR (Alt and a character) for a window inside `dialog`: the "&"
// mnemonic of a letter or digit; true when a control carries it.
bool HandleDialogChar(CWnd& dialog, const MSG& msg);

// Focus to the next (or previous) tab stop after the focused control.
void MoveTabFocus(CWnd& dialog, bool backwards);

// `control`, which holds the focus and has just been disabled, passes it to
// the next tab stop of its dialog (round the end), so the keyboard goes on
// from where the person was (a focused Apply that disables itself). False
// when `control` lies in no dialog or the dialog has no other tab stop.
bool FocusPastDisabled(CWnd& control);

// When the focus no longer lies on a shown, enabled control of `dialog`
// (a modal window it owned has ended, the page it was on was hidden), it
// goes back to `saved` if that still lies on one, else to the first tab
// stop of `area` (a page of `dialog`), else of `dialog`. True when
// a control of `dialog` has the focus afterwards.
bool RestoreFocus(CWnd& dialog, HWND saved, CWnd* area = nullptr);

// As a modal window (a dialog, a message box) ends: its owner, enabled
// again, is the active window with the focus back on `before` (the window
// that held it as the modal one began) when that lies in it, else where
// RestoreFocus puts it. Without an owner, or with one still disabled, the
// top-level window `before` lies in takes it back instead, once enabled
// and shown; when that window (the owner, if any) is shown but still
// disabled, its focus goes back to `before` all the same, for when it is
// enabled again.
void FocusBackAfterModal(CWnd* owner, HWND before);

}  // namespace mfd::ui::internal
