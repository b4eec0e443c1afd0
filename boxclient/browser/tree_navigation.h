// The tree's navigation rules that need no window: when selecting a
// protected box asks for its password, and whether a document changed on
// the device since it was listed.
#pragma once

#include "boxclient/browser/item_data.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/win32/types.h"

namespace tree_navigation {

// A tree item already open and selected, and one opened once, collapsed
// since and selected, as full item states.
inline constexpr UINT kOpenSelected = TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
inline constexpr UINT kCollapsedSelected = TVIS_SELECTED | TVIS_EXPANDEDONCE;

// The browser's marks of where the tree's navigation has been.
struct TreeMarks {
  HTREEITEM last_tree_item = nullptr;  // the box or root loaded last
  HTREEITEM last_box_item = nullptr;   // the box item expanded or collapsed last
  bool skip_password_prompt = false;   // a collapse came before this selection
};

// What the password rule reads when protected box `box` becomes selected.
struct PasswordCase {
  UINT new_state = 0;      // the box item's full state in the notification
  ItemData box = 0;        // the box item's data
  ItemData last_item = 0;  // the data of the item last loaded (0: none)
  ItemData lost_box = 0;   // the box of the item that lost the selection
  bool password_retry = false;
  bool skip_prompt = false;  // set by a collapse since the last selection
};

// Whether the box password dialog is shown: never for a box already open
// and selected; for a box other than the one last loaded unless a retry is
// pending (and, after a collapse, only when coming from another box); for
// the box last loaded only when coming from another box.
bool AsksBoxPassword(const PasswordCase& c);

// Whether two time stamps name the same moment (the day of the week
// follows from the date); unlike formatted texts, no locale or
// unformattable date can hide a change.
bool SameSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

}  // namespace tree_navigation
