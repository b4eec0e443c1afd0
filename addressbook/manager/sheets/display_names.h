// The display names the personal page offers for a contact's name parts
// (list of control 1111). Texts are ANSI bytes, or UTF-8 while a part holds
// characters the code page lacks (typed text the sheet refuses when it is
// confirmed, shown meanwhile as typed); entries are cut to 70 bytes on
// character boundaries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace mfd::bookmgr {

inline constexpr std::size_t kDisplayNameLimit = 70;

struct NameParts {
  std::string_view prefix;
  std::string_view suffix;
  std::string_view name1;  // control 1005
  std::string_view name2;  // control 1008
  bool utf8 = false;       // the texts are UTF-8, not ANSI
};

struct DisplayNameChoices {
  std::vector<std::string> entries;
  int selected = -1;
  bool retained = false;  // `current` was kept as the first entry
};

// The entries for `parts`; `current` (the display name shown now) is
// selected when it is one of them, else kept as the first entry and
// selected, unless it is `composed` (the text the page itself put there
// last), which a new composition replaces.
DisplayNameChoices ComposeDisplayNames(UINT code_page, const NameParts& parts,
                                       std::string_view current, std::string_view composed);

// The display text written when a name changes: the prefix, the names and
// the suffix joined by spaces and trimmed.
std::string JoinDisplayName(UINT code_page, std::string_view prefix, std::string_view name1,
                            std::string_view name2, std::string_view suffix, bool utf8 = false);

}  // namespace mfd::bookmgr
