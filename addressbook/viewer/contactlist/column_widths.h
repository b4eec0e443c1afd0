// The widths of the contact list's columns in the report view: each takes
// what its heading and widest text need, within the pane's width.
#pragma once

#include <vector>

#include "platform/ui/controls/list_ctrl.h"

namespace mfd::bookview {

// Shares `room` among columns that need `needs`: all get their need when
// the room holds them, the last one the rest; otherwise the columns that
// need less than an equal share keep their need and the others share what
// is left equally.
std::vector<int> FitColumnWidths(const std::vector<int>& needs, int room);

// Sizes `list`'s columns to their texts within its client width.
void FitListColumns(CListCtrl& list);

}  // namespace mfd::bookview
