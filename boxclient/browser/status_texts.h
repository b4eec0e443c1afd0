// The help texts that status pane 0 shows for a highlighted menu item or a
// tool-bar button under the pointer, and the buttons' tool tips.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/win32/types.h"

// The QXLang text pane 0 shows while menu item `id` is highlighted (a
// pop-up's position, a separator or the closing menu: the ready text).
UINT MenuHighlightText(UINT id, int mode, int browser_level);

struct ToolTipTexts {
  UINT tip;   // the tool tip
  UINT pane;  // status pane 0
};
// The texts of tool-bar button `command`; none for a separator or an id
// that is not a button's.
std::optional<ToolTipTexts> ToolTipTextsOf(UINT command);

// Copies `text` into `buffer` of `size` bytes with its terminating zero,
// cut at the last whole character that fits (the texts are UTF-8).
void CopyCutAtCharacter(std::string_view text, char* buffer, std::size_t size);
