// Edit boxes, in place of the "Edit" window class and the framework's CEdit:
// plain, password (ES_PASSWORD), numeric (ES_NUMBER), limited length
// (EM_LIMITTEXT) and read-only (ES_READONLY) boxes. EM_SCROLLCARET answers
// TRUE and has the backend bring the caret into view.
//
// Typing (WM_CHAR, as automation and a backend send it) replaces the
// selection; a read-only or disabled box, a non-digit in a numeric box and a
// character beyond the limit are refused with a beep (the limit also sends
// EN_MAXTEXT). Every change, typed or set (WM_SETTEXT, ReplaceSel), sends
// EN_UPDATE then EN_CHANGE to the parent. The limit counts characters (code
// points), not bytes; the default is 30000. GetWindowText of a password box
// answers the real text, as Windows does within its own process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
class ControlState;
}

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_MAXTEXT = 0x0501;

class CEdit : public CWnd {
 public:
  void SetLimitText(UINT max_chars) { SendMessage(EM_LIMITTEXT, max_chars); }
  void LimitText(int max_chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(max_chars)); }
  UINT GetLimitText() const;
  // Character positions; end -1 selects to the end.
  void SetSel(int start, int end, BOOL no_scroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(std::string_view text, BOOL can_undo = FALSE);
  void Clear() { SendMessage(WM_CLEAR); }
  BOOL SetReadOnly(BOOL read_only = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, read_only)); }
  void SetPasswordChar(char c) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(c)); }
  char GetPasswordChar() const;
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }

  static std::unique_ptr<mfd::ui::internal::ControlState> NewState(DWORD style);
};

// Number of characters (UTF-8 code points) in `text`.
std::size_t Utf8Length(std::string_view text);
