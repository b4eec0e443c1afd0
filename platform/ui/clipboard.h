// The clipboard (OpenClipboard, EmptyClipboard, SetClipboardData,
// GetClipboardData with CF_TEXT/CF_UNICODETEXT) for text. It is shared by
// the threads of this process; other processes do not see it (the system has
// no clipboard service to reach without a display), which callers learn from
// nothing else: copy and paste within one program work as on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui_types.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

// FALSE while another thread holds the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard must be open. Text is UTF-8 for both formats.
BOOL SetClipboardText(std::string_view text);
std::optional<std::string> GetClipboardText();
BOOL IsClipboardFormatAvailable(UINT format);
