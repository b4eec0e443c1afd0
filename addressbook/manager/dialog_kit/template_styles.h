// Window styles the manager's dialog templates share.
#pragma once

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static_ctrl.h"

namespace mfd::bookmgr::styles {

// Combines Win32 style bits into ready sets for controls, tab pages and dialogs. The control sets
// build on kVisible, and kOff is a separate bit to add to a control that starts disabled.
inline constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kLabel = kVisible | SS_LEFT;
inline constexpr DWORD kEdit = kVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
inline constexpr DWORD kReadOnly = kEdit | ES_READONLY;
inline constexpr DWORD kDropList = kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kDropCombo = kVisible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN;
inline constexpr DWORD kCheck = kVisible | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD kGroupBox = kVisible | BS_GROUPBOX;
// WS_GROUP opens a new radio group; the kRadio buttons after it belong to the same group until the
// next control with WS_GROUP.
inline constexpr DWORD kRadioFirst = kVisible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
inline constexpr DWORD kRadio = kVisible | BS_AUTORADIOBUTTON;
inline constexpr DWORD kButton = kVisible | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kDefaultButton = kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON;
inline constexpr DWORD kOff = WS_DISABLED;
// Has no WS_VISIBLE, so a page stays hidden until it is shown and several pages can share one
// area.
inline constexpr DWORD kPageStyle = WS_CHILD | DS_SETFONT;
inline constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

}  // namespace mfd::bookmgr::styles
