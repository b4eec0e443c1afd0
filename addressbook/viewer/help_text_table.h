// The help texts of the main window's commands: the tool bar's tips with
// their status-bar help, and the status-bar help of highlighted menu items.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/ui_types.h"

namespace mfd::bookview {

struct ToolTipTexts {
  int tip = 0;     // language text of the tip
  int status = 0;  // language text for pane 0
};

// The texts of a tool bar button's command; nullopt for any other id.
std::optional<ToolTipTexts> ToolTipTextsFor(UINT command);

// The language text for a highlighted menu item, 0 for an empty text.
// The vCard items have help only while the vCard components are there.
int MenuHelpTextFor(UINT command, bool vcard_available);

// `text` cut to fit a buffer of `size` bytes with its terminator, never
// inside a UTF-8 sequence.
std::string CutToFit(const std::string& text, std::size_t size);

}  // namespace mfd::bookview
