// What a backend shows of a window: everything a change notice
// (ui_backend.h, WindowChange) stands for, read from the model. A backend
// reads it on the window's thread when told of a change and mirrors it; tests
// compare it with what was last announced to find changes made without a
// notice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_types.h"

class CWnd;

namespace mfd::ui {

struct ShownState {
  std::string text;
  DWORD style = 0;  // enabled (WS_DISABLED) and shown (WS_VISIBLE) included
  LONG left = 0, top = 0, right = 0, bottom = 0;
  // Items of lists (every column of a list-view row), combo boxes, tabs,
  // tree nodes (depth, text, expanded), tool bar buttons, status bar panes.
  std::vector<std::string> items;
  std::vector<int> selection;  // selected item indexes (tree: walk order); an edit
                               // box's selection (start, end; the caret when equal)
  std::vector<int> checks;     // a button's check, each list-view row's check
  std::vector<int> values;     // ranges and positions, date-time, IP fields, an
                               // edit box's limit, a text static's colour, each
                               // tree node's expand button (1: shown)
  int drop_target = -1;        // a tree's node drawn as a drag's target (walk order)

  bool operator==(const ShownState&) const = default;
};

// On the window's thread.
ShownState ReadShownState(CWnd& window);

// The change kind, by name ("text", "check", ...), of the first difference
// between `before` and `after`; empty when they are equal.
std::string_view FirstDifference(const ShownState& before, const ShownState& after);

}  // namespace mfd::ui
