// What the toolkit shows of a framework window, read back from the widgets
// on the GUI thread: for the backend's own tests, which compare it with the
// model and drive the widgets from outside the process (xdotool).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace mfd::ui::wx {

struct WidgetView {
  int x = 0, y = 0, width = 0, height = 0;  // on the screen, in pixels
  // A top-level window's client area on the screen.
  int client_x = 0, client_y = 0, client_width = 0, client_height = 0;
  std::string text;  // title, label or value (UTF-8, "\n" line ends)
  int text_width = 0;  // of `text` in the widget's font, in pixels
  bool shown = false;  // shown on the screen (with every parent)
  bool enabled = false;
  bool captured = false;  // holds the pointer (a top-level window: its client area)
  bool focused = false;   // has the keyboard focus of its top-level window
  bool active = false;    // its top-level window is the active one
  bool top_level = false;  // a window of its own (a frame), not a control
  int text_from = 0, text_to = 0;  // an edit box's selection (equal: the caret)
  // Items of lists and combo boxes, list-view rows (first column), tree
  // nodes (walk order), tabs, tool buttons (label; "" for a separator),
  // status panes; an open calendar's first and last days to choose
  // ("YYYY-MM-DD", "" for no limit).
  std::vector<std::string> items;
  // Tabs, tree nodes and tool buttons: the middle of each across the
  // widget; tree nodes: down it too (-1 for a node or button not shown);
  // list-view rows (the first 100): the top left of each in the list's
  // area (an icon view's: of each cell in the widget); list-box rows: the middle of each down the widget (-1: not shown).
  std::vector<int> item_x;
  std::vector<int> item_y;
  // Tree nodes: the middle of each node's expand button across the widget
  // (-1: none shown), at the node's item_y.
  std::vector<int> button_x;
  int selection = -1;  // first selected item
  int drop_target = -1;  // tree nodes: the one drawn as a drag's target
  std::vector<int> selected;  // list views and list boxes: every selected row, in order
  int value = 0;  // check state, gauge, spin and scroll positions, list-view rows,
                  // an animation playing (1) or not (0), a date field's calendar open (1)
  int popup_x = 0, popup_y = 0, popup_width = 0, popup_height = 0;  // an open calendar, on the screen
  int range = 0;  // gauge range
  std::vector<int> checks;  // list-view rows' check boxes (the first 100); tree
                            // nodes' expand buttons (1: shown)
  std::vector<std::uint32_t> row_colours;  // list-view rows' text colours, 0xRRGGBB (the first 100)
  std::vector<int> column_images;  // list-view header items' images as the widget holds them (-1: none)
  std::vector<int> column_aligns;  // wxLIST_FORMAT_* of each header item
  std::vector<int> column_widths;  // of each header item, in pixels
  std::vector<int> column_text_widths;  // of each header item's text in the list's font
  std::string tool_tip;
  std::vector<std::string> tips;  // tool bars: each button's tool tip ("" for a separator or none)
  std::vector<int> tools_enabled;  // tool bars: each button enabled (1) or not (0; a separator: 0)
  int first_row_y = 0, row_height = 0;  // list views: row 0 from the widget's top
  bool icon_grid = false;  // a list view's icons in rows across (item_x, item_y: each cell)
  int pages_top = 0;  // tab controls: where their pages' area starts, from the widget's top
  int scroll_width = 0;  // list boxes: how wide their rows scroll, in pixels
  int least_height = 0;  // the least height the toolkit draws the widget's content in
  int open_menu = -1;  // a top-level window: the position of its menu bar's menu on the screen (-1: none)
};

// Reads the widget of `hwnd` after the GUI thread has run what was posted
// before; nullopt when it has no widget (or no rendering backend runs) or
// the GUI thread did not answer within `timeout`. Not on the GUI thread.
std::optional<WidgetView> ViewWidget(HWND hwnd,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Whether a context menu of the model is on the screen; nullopt as for
// ViewWidget.
std::optional<bool> ContextMenuShown(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// What the toolkit's file or folder chooser on the screen asks for, as GTK
// holds it; kNone when none is shown; nullopt as for ViewWidget.
enum class ShownChooser { kNone, kOpen, kSave, kFolder };
std::optional<ShownChooser> ShownFileChooser(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The text of the tool tip the toolkit shows on the screen ("" when none is
// shown); nullopt as for ViewWidget.
std::optional<std::string> ShownToolTip(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Reads it until `accept` holds; the last view read, or nullopt when
// `accept` never held within `timeout`.
std::optional<WidgetView> WaitForWidget(HWND hwnd, const std::function<bool(const WidgetView&)>& accept,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Every top-level window of the toolkit and its widgets, one per line and
// indented by depth: class, id, label or value, place on the screen, and
// whether hidden, disabled, focused or active; for a test to show what was
// on the screen when it failed. nullopt as for ViewWidget.
std::optional<std::string> DescribeToolkitWindows(
    std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace mfd::ui::wx
