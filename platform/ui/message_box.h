// Message boxes, in place of MessageBox, AfxMessageBox and MessageBeep.
//
// A message box is a modal dialog of this layer (class "#32770", kind
// "message box" for automation): a static text (id 0xFFFF) and the buttons of
// its type, with ids IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE.
// It runs a nested message loop until a button is pressed, and answers that
// button's id. The close box and Escape answer IDCANCEL when there is a
// Cancel button, IDOK for a box with only OK, and are ignored otherwise (as on
// Windows); Return presses the focused button, at first the default one
// (MB_DEFBUTTONn; the first when there is no such button). MB_TASKMODAL
// disables every top-level window of the thread while it shows; an owner is
// disabled likewise.
//
// Look, as on Windows: the type's icon (id kMessageBoxIconId) at the upper
// left, the text beside it, wrapped once a line is longer than about 70
// characters (or the screen), the buttons in a row at the lower right in
// the order of the type (OK; OK Cancel; Abort Retry Ignore; Yes No Cancel;
// Yes No; Retry Cancel); the box as large as its text, buttons and caption
// need, centred on its owner, else on the screen's work area. MB_TOPMOST
// and MB_SETFOREGROUND are kept in the box's type for automation to read.
#pragma once

#include <string_view>

#include "platform/ui/ui_types.h"

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONSTOP = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Ids of the text and the icon of a message box.
inline constexpr int kMessageBoxTextId = 0xFFFF;
inline constexpr int kMessageBoxIconId = 20;

// `caption` null gives "Error", as on Windows; "" gives an empty caption.
// Answers the pressed button's id, or 0 when the box could not be shown.
int MessageBox(HWND owner, std::string_view text, const char* caption, UINT type);

// The application's message box: owner is the application's main window,
// caption the application's name (CWinApp::m_pszAppName).
int AfxMessageBox(std::string_view text, UINT type = MB_OK, UINT help_id = 0);

// Makes the sound of `type` through the backend (none when headless) and
// counts it (BeepCount) so that tests can see it.
BOOL MessageBeep(UINT type);
int BeepCount();
