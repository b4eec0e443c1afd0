// The widths of the contact list's columns in the report view: each takes
// what its heading and widest text need, within the pane's width.
#pragma once

#include <array>
#include <vector>

#include "platform/ui/controls/list_ctrl.h"

namespace mfd::bookview {

// Shares `room` among columns that need `needs`: all get their need when
// the room holds them, the last one the rest; otherwise the columns that
// need less than an equal share keep their need and the others share what
// is left equally.
std::vector<int> FitColumnWidths(const std::vector<int>& needs, int room);

// The report view's columns as the list first shows them: name, fax
// number, e-mail address and, under code page 932, the reading. While the
// pane holds them all, no column is drawn narrower than this.
inline constexpr std::array<int, 4> kInitialColumnWidths = {153, 107, 130, 100};

// Sizes `list`'s columns to their texts within its client width.
void FitListColumns(CListCtrl& list);

}  // namespace mfd::bookview
