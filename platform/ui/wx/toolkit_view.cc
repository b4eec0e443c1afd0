/*
 * Reads what the toolkit and GTK show on the screen into plain values. A query posts one task to
 * the GUI thread, where the widgets are read, and waits on a future for the answer. For a window,
 * Read fills the fields common to widgets, then ReadKind picks one reader by class for the rest.
 * Tabs, expand buttons and list-box rows are placed by hit tests pixel after pixel; tool buttons,
 * scroll ranges, choosers and tool tips come from GTK, through functions looked up by name that
 * may be missing.
 */
#include "platform/ui/wx/toolkit_view.h"

#include <wx/checkbox.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/scrolbar.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/ui/wx/clip_player.h"
#include "platform/ui/wx/gtk_toplevels.h"
#include "platform/ui/wx/icon_grid.h"
#include "platform/ui/wx/menus.h"
#include "platform/ui/wx/picker_box.h"
#include "platform/ui/wx/row_source.h"
#include "platform/ui/wx/window_mirrors.h"
#include "platform/ui/wx/wx_backend.h"

namespace mfd::ui::wx {
namespace {

// Column vectors get one entry per column and item texts one per row, but colours, places and
// check states stop at 100 rows: a list of 250 rows gives 250 items and 100 row_colours. An index
// into the shorter vectors must therefore stay below 100.
void ReadList(wxListCtrl& list, const wxRect& screen, WidgetView* v) {
  v->value = list.GetItemCount();
  for (int col = 0; col < list.GetColumnCount(); ++col) {
    wxListItem column;
    column.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_FORMAT | wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
    list.GetColumn(col, column);
    v->column_images.push_back(column.GetImage());
    v->column_aligns.push_back(column.GetAlign());
    v->column_widths.push_back(list.GetColumnWidth(col));
    int text_width = 0, text_height = 0;
    list.GetTextExtent(column.GetText(), &text_width, &text_height);
    v->column_text_widths.push_back(text_width);
  }
  for (long row = 0; row < list.GetItemCount() && row < 100; ++row) {
    auto* rows = dynamic_cast<RowSource*>(&list);
    // A list that is also a RowSource is asked for each row's own colour; for other lists the one
    // text colour is repeated.
    wxColour colour = rows != nullptr ? rows->RowColour(row) : list.GetTextColour();
    // Red 0x12, green 0x34 and blue 0x56 pack to 0x123456.
    v->row_colours.push_back((static_cast<std::uint32_t>(colour.Red()) << 16) |
                             (static_cast<std::uint32_t>(colour.Green()) << 8) | colour.Blue());
    wxPoint at;
    const bool placed = list.GetItemPosition(row, at);
    v->item_x.push_back(placed ? at.x : -1);
    v->item_y.push_back(placed ? at.y : -1);
  }
  // A search from -1 starts at row 0, and -1 comes back when nothing is selected, which is also
  // the field's value for none; the loop below then does not run.
  v->selection = static_cast<int>(list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
  for (long row = v->selection; row != -1; row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    v->selected.push_back(static_cast<int>(row));
  }
  for (long row = 0; row < list.GetItemCount(); ++row) {
    v->items.push_back(FromWx(list.GetItemText(row, 0)));
    // Stays empty for a list without check boxes, so an empty vector does not mean unchecked rows.
    if (row < 100 && list.HasCheckBoxes()) v->checks.push_back(list.IsItemChecked(row) ? 1 : 0);
  }
  wxRect row;
  if (list.GetItemCount() > 0 && list.GetItemRect(0, row)) {
    // The row's rectangle counts from the client area, first_row_y from the widget's outer top;
    // going through screen coordinates takes in the border between them.
    v->first_row_y = list.ClientToScreen(row.GetPosition()).y - screen.y;
    v->row_height = row.height;
  }
}

// Where a node's expand button lies across the widget, found by hit tests
// left of its label; -1 when it has none.
int ButtonMiddle(const wxTreeCtrl& tree, wxTreeItemId item, const wxRect& label) {
  // The scan follows the line through the label's middle, from the client area's left edge up to
  // the label, and keeps the first and last pixel that hit the button: hits from 20 to 30 give 25.
  const int y = label.y + label.height / 2;
  int first = -1, last = -1;
  for (int x = 0; x < label.x; ++x) {
    int flags = 0;
    // Both tests are needed: the point must belong to this very node, and to its button rather
    // than to its indent or icon.
    if (tree.HitTest(wxPoint(x, y), flags) != item || (flags & wxTREE_HITTEST_ONITEMBUTTON) == 0) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0) return -1;
  // Hit tests work in client coordinates, while the view's places count from the widget's left
  // edge.
  return tree.ClientToScreen(wxPoint((first + last) / 2, y)).x - tree.GetScreenPosition().x;
}

// Walks depth first and appends a node before its children, so one index means the same node in
// items, checks, item_x, item_y and button_x. With A holding A1 and followed by B, A is 0, A1 is 1
// and B is 2. The parent passed in is not listed itself, so the tree's root never appears. Nodes
// under a collapsed parent are listed too, with -1 for their places.
void ReadTree(wxTreeCtrl& tree, wxTreeItemId parent, const wxRect& screen, WidgetView* v) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
       item = tree.GetNextChild(parent, cookie)) {
    // The node is not in items yet, so the size is the index it is about to get; this and the drop
    // target's test must stay before the push_back.
    if (tree.GetSelection() == item) v->selection = static_cast<int>(v->items.size());
    // The toolkit paints a drop target in the selection's colour.
    if (tree.GetItemBackgroundColour(item) == wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)) {
      v->drop_target = static_cast<int>(v->items.size());
    }
    v->items.push_back(FromWx(tree.GetItemText(item)));
    v->checks.push_back(tree.ItemHasChildren(item) ? 1 : 0);
    wxRect label;
    // The last argument asks for the label's text alone, without the rest of the row. When the
    // node is not visible the rectangle stays empty, and the middle worked out from it below goes
    // unused.
    const bool shown = tree.IsVisible(item) && tree.GetBoundingRect(item, label, true);
    const wxPoint middle = tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2);
    v->item_x.push_back(shown ? middle.x - screen.x : -1);
    v->item_y.push_back(shown ? middle.y - screen.y : -1);
    v->button_x.push_back(shown ? ButtonMiddle(tree, item, label) : -1);
    ReadTree(tree, item, screen, v);
  }
}

// Where the tabs lie, found by hit tests along the row of tabs.
void ReadTabPlaces(wxNotebook& book, WidgetView* v) {
  // One slot per page, so that a tab no hit test finds still has its entry, -1, and later tabs
  // keep their index.
  std::vector<int> first(book.GetPageCount(), -1), last(book.GetPageCount(), -1);
  for (int x = 0; x < book.GetSize().x; ++x) {
    // The scan runs 10 pixels below the control's top, so the row of tabs has to cover that height
    // for tabs to be found.
    const int tab = book.HitTest(wxPoint(x, 10));
    if (tab < 0 || static_cast<std::size_t>(tab) >= first.size()) continue;
    if (first[static_cast<std::size_t>(tab)] < 0) first[static_cast<std::size_t>(tab)] = x;
    last[static_cast<std::size_t>(tab)] = x;
  }
  // A tab hit from 4 to 63 has its middle at 33, the half pixel dropped.
  for (std::size_t i = 0; i < first.size(); ++i) v->item_x.push_back(first[i] < 0 ? -1 : (first[i] + last[i]) / 2);
}

// A date field's drop-down calendar: value 1, where it lies and the first
// and last days it lets be chosen ("" for no limit) while open.
void ReadCalendar(const PickerBox& box, WidgetView* v) {
  // With no calendar open, value stays 0 and items gets nothing from here.
  if (box.open_calendar == nullptr) return;
  v->value = 1;
  const wxRect popup = box.open_calendar->GetScreenRect();
  v->popup_x = popup.x, v->popup_y = popup.y, v->popup_width = popup.width, v->popup_height = popup.height;
  wxDateTime first, last;
  box.open_calendar->GetDateRange(&first, &last);
  // The toolkit gives an invalid date for a limit that is not set. Two entries go in either way,
  // so the first is always the lower limit and the second the upper one.
  for (const wxDateTime& day : {first, last}) v->items.push_back(day.IsValid() ? FromWx(day.FormatISODate()) : "");
}

// The middle of each tool button across the bar (-1: a tool not shown).
// The toolkit finds no tool at a point on GTK: each tool's GTK item is
// placed within the bar, GTK's calls found at run time as elsewhere here.
void ReadToolPlaces(const wxToolBar& tools, WidgetView* v) {
  // The lookup searches the libraries already loaded into the process and gives null for a name
  // none of them has, so no pointer here may be called before the check below.
  const auto toolbar_type = reinterpret_cast<unsigned long (*)()>(::dlsym(RTLD_DEFAULT, "gtk_toolbar_get_type"));
  const auto is_a =
      reinterpret_cast<int (*)(void*, unsigned long)>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  const auto nth_item = reinterpret_cast<void* (*)(void*, int)>(::dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
  const auto visible = reinterpret_cast<int (*)(void*)>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
  const auto width = reinterpret_cast<int (*)(void*)>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
  const auto translate = reinterpret_cast<int (*)(void*, void*, int, int, int*, int*)>(
      ::dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
  const auto bin_type = reinterpret_cast<unsigned long (*)()>(::dlsym(RTLD_DEFAULT, "gtk_bin_get_type"));
  const auto child = reinterpret_cast<void* (*)(void*)>(::dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
  // All eight functions or none are used: with one missing, the bar stays null and each tool gets
  // -1, which still leaves one entry per tool.
  const bool found = toolbar_type != nullptr && is_a != nullptr && nth_item != nullptr && visible != nullptr &&
                     width != nullptr && translate != nullptr && bin_type != nullptr && child != nullptr;
  // The bar's widget holds GTK's tool bar (in a box of its own).
  void* bar = found ? tools.GetHandle() : nullptr;
  while (bar != nullptr && is_a(bar, toolbar_type()) == 0) bar = is_a(bar, bin_type()) != 0 ? child(bar) : nullptr;
  // The toolkit's tools and GTK's items are matched by position alone, separators counted in both.
  for (int i = 0; i < static_cast<int>(tools.GetToolsCount()); ++i) {
    void* item = bar != nullptr ? nth_item(bar, i) : nullptr;
    int x = 0, y = 0;
    const bool placed = item != nullptr && visible(item) != 0 && translate(item, bar, 0, 0, &x, &y) != 0;
    // The item's left edge is taken relative to GTK's tool bar: a button that starts at 40 and is
    // 24 wide gives 52.
    v->item_x.push_back(placed ? x + width(item) / 2 : -1);
  }
}

// Kinds whose state is not a label, a value or a list of items.
// How far a list box's rows scroll sideways: the upper end of its GTK
// scrolled window's horizontal range.
int ReadScrollWidth(const wxListBox& list) {
  using AdjustmentFn = void* (*)(void*);
  using UpperFn = double (*)(void*);
  const auto adjustment =
      reinterpret_cast<AdjustmentFn>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_hadjustment"));
  const auto upper = reinterpret_cast<UpperFn>(::dlsym(RTLD_DEFAULT, "gtk_adjustment_get_upper"));
  // A missing function, widget handle or range ends in 0 rather than a failure, so 0 may also mean
  // that the width could not be read.
  void* range = adjustment != nullptr && list.GetHandle() != nullptr ? adjustment(list.GetHandle()) : nullptr;
  return range != nullptr && upper != nullptr ? static_cast<int>(upper(range)) : 0;
}

// A list box's selected rows, and the middle of each row down the widget,
// found by hit tests down its left edge.
void ReadListBoxRows(const wxListBox& list, WidgetView* v) {
  wxArrayInt chosen;
  list.GetSelections(chosen);
  v->selected.assign(chosen.begin(), chosen.end());
  // Keeps the rows in ascending order, whatever order the toolkit reports them in.
  std::sort(v->selected.begin(), v->selected.end());
  std::vector<int> first(list.GetCount(), -1), last(list.GetCount(), -1);
  // Only the visible client area is scanned, 8 pixels in from its left edge. Rows scrolled out of
  // it keep -1, and a row cut off at an edge gets the middle of its visible part.
  for (int y = 0; y < list.GetClientSize().y; ++y) {
    const int row = list.HitTest(wxPoint(8, y));
    if (row < 0 || static_cast<std::size_t>(row) >= first.size()) continue;
    if (first[static_cast<std::size_t>(row)] < 0) first[static_cast<std::size_t>(row)] = y;
    last[static_cast<std::size_t>(row)] = y;
  }
  // How far the client area starts below the widget's top, since hit tests count from the former.
  // With an offset of 2, a row hit from 20 to 39 lies at 2 + 29 = 31.
  const int top = list.ClientToScreen(wxPoint(0, 0)).y - list.GetScreenPosition().y;
  for (std::size_t i = 0; i < first.size(); ++i) {
    v->item_y.push_back(first[i] < 0 ? -1 : top + (first[i] + last[i]) / 2);
  }
}

// An icon view's items: labels, the top left of each cell in the widget's
// area, the selection; the cells' height as the rows'.
void ReadIconGrid(const IconGrid& grid, const wxRect& screen, WidgetView* v) {
  v->icon_grid = true;
  v->value = grid.count();
  v->selected = grid.Selection();
  // The test for empty comes first because front() on an empty vector is undefined.
  v->selection = v->selected.empty() ? -1 : v->selected.front();
  for (int row = 0; row < grid.count(); ++row) {
    v->items.push_back(FromWx(grid.label(row)));
    const wxPoint at = grid.ClientToScreen(grid.ItemRect(row).GetTopLeft());
    // Labels are taken for all items, places only for the first 100, as for a list's rows.
    if (row < 100) {
      v->item_x.push_back(at.x - screen.x);
      v->item_y.push_back(at.y - screen.y);
    }
  }
  v->row_height = grid.CellSize().y;
  if (grid.count() > 0) v->first_row_y = grid.ClientToScreen(grid.ItemRect(0).GetTopLeft()).y - screen.y;
}

// Only the first matching class is read, so a class derived from another one in this chain has to
// be tested before it. A widget of none of these classes keeps what Read has already filled in.
void ReadKind(wxWindow* w, const wxRect& screen, WidgetView* v) {
  if (auto* grid = dynamic_cast<IconGrid*>(w)) {
    ReadIconGrid(*grid, screen, v);
  } else if (auto* list = dynamic_cast<wxListCtrl*>(w)) {
    ReadList(*list, screen, v);
  } else if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) {
    // An empty tree has no root, and its children may not be asked for without a valid item.
    if (tree->GetRootItem().IsOk()) ReadTree(*tree, tree->GetRootItem(), screen, v);
  } else if (auto* book = dynamic_cast<wxNotebook*>(w)) {
    for (std::size_t i = 0; i < book->GetPageCount(); ++i) v->items.push_back(FromWx(book->GetPageText(i)));
    v->selection = book->GetSelection();
    ReadTabPlaces(*book, v);
    // Without a current page there is nothing to measure, and pages_top stays 0.
    if (wxWindow* page = book->GetCurrentPage()) v->pages_top = page->GetScreenPosition().y - screen.y;
  } else if (auto* spin = dynamic_cast<wxSpinButton*>(w)) {
    v->value = spin->GetValue();
  } else if (auto* bar = dynamic_cast<wxScrollBar*>(w)) {
    v->value = bar->GetThumbPosition();
  } else if (auto* box = dynamic_cast<PickerBox*>(w)) {
    ReadCalendar(*box, v);
  } else if (auto* tools = dynamic_cast<wxToolBar*>(w)) {
    // A separator gets an entry in each vector too, as in ReadToolPlaces, so one index means the
    // same tool in items, tips, tools_enabled and item_x.
    for (int i = 0; i < static_cast<int>(tools->GetToolsCount()); ++i) {
      const wxToolBarToolBase* tool = tools->GetToolByPos(i);
      v->items.push_back(tool->IsSeparator() ? std::string() : FromWx(tool->GetLabel()));
      v->tips.push_back(tool->IsSeparator() ? std::string() : FromWx(tool->GetShortHelp()));
      v->tools_enabled.push_back(!tool->IsSeparator() && tool->IsEnabled() ? 1 : 0);
    }
    ReadToolPlaces(*tools, v);
  } else if (auto* clip = dynamic_cast<ClipPlayer*>(w)) {
    v->value = clip->playing() ? 1 : 0;
    v->range = clip->frame_count();
  } else if (auto* status = dynamic_cast<wxStatusBar*>(w)) {
    for (int i = 0; i < status->GetFieldsCount(); ++i) v->items.push_back(FromWx(status->GetStatusText(i)));
  } else if (auto* frame = dynamic_cast<wxFrame*>(w)) {
    // A frame without a menu bar keeps -1, the same as one whose bar has no menu open.
    if (const wxMenuBar* menus = frame->GetMenuBar()) v->open_menu = ShownMenuOfBar(*menus);
  }
}

// Must run on the GUI thread. Later steps replace what earlier ones set: the text begins as the
// label and gives way to a window's title, an edit box's value or a combo box's value. What
// depends on the final text comes at the end.
WidgetView Read(wxWindow* w) {
  WidgetView v;
  const wxRect screen = w->GetScreenRect();
  v.x = screen.x, v.y = screen.y, v.width = screen.width, v.height = screen.height;
  const wxPoint client = w->ClientToScreen(wxPoint(0, 0));
  const wxSize client_size = w->GetClientSize();
  v.client_x = client.x, v.client_y = client.y;
  v.client_width = client_size.x, v.client_height = client_size.y;
  v.shown = w->IsShownOnScreen();
  v.enabled = w->IsEnabled();
  v.captured = w->HasCapture();
  v.focused = wxWindow::FindFocus() == w;
  // A control reports the state of the window it sits in, so each widget of the active window
  // counts as active.
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w))) v.active = top->IsActive();
  v.text = FromWx(w->GetLabel());
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(w)) {
    v.text = FromWx(top->GetTitle());
    v.top_level = true;
  }
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
    v.text = FromWx(edit->GetValue());
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    v.text_from = static_cast<int>(from), v.text_to = static_cast<int>(to);
  }
  if (auto* combo = dynamic_cast<wxComboBox*>(w)) v.text = FromWx(combo->GetValue());
  // The item container is a second base class beside the window, not a window itself, so this
  // casts across; one loop then serves list boxes and combo boxes alike.
  if (auto* items = dynamic_cast<wxItemContainer*>(w)) {
    for (unsigned i = 0; i < items->GetCount(); ++i) v.items.push_back(FromWx(items->GetString(i)));
    v.selection = items->GetSelection();
  }
  if (auto* list = dynamic_cast<wxListBox*>(w)) {
    v.scroll_width = ReadScrollWidth(*list);
    ReadListBoxRows(*list, &v);
  }
  // Gives 0 for unchecked, 1 for checked and 2 for the undetermined state.
  if (auto* box = dynamic_cast<wxCheckBox*>(w)) v.value = static_cast<int>(box->Get3StateValue());
  if (auto* radio = dynamic_cast<wxRadioButton*>(w)) v.value = radio->GetValue() ? 1 : 0;
  if (auto* gauge = dynamic_cast<wxGauge*>(w)) {
    v.value = gauge->GetValue();
    v.range = gauge->GetRange();
  }
  v.tool_tip = FromWx(w->GetToolTipText());
  // The toolkit remembers the best size it last worked out; dropping that makes the next line
  // measure the widget's present content.
  w->InvalidateBestSize();
  v.least_height = w->GetBestSize().y;
  ReadKind(w, screen, &v);
  // Measured only now that the text is final; an empty one leaves the width at 0. The height is
  // taken because the call gives both, and is not kept.
  if (!v.text.empty()) {
    int height = 0;
    w->GetTextExtent(ToWx(v.text), &v.text_width, &height);
  }
  return v;
}

// The toolkit's choosers are GTK's own dialogs, outside its list of
// windows: the GTK windows are searched for a shown file chooser, and its
// action read (GtkFileChooserAction: open, save, folder).
ShownChooser GtkChooserShown() {
  const auto chooser_type = GtkFunction<unsigned long (*)()>("gtk_file_chooser_get_type");
  const auto is_a = GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  const auto visible = GtkFunction<int (*)(void*)>("gtk_widget_get_visible");
  const auto action = GtkFunction<int (*)(void*)>("gtk_file_chooser_get_action");
  // The answer is also kNone when one of GTK's functions cannot be found.
  if (chooser_type == nullptr || is_a == nullptr || visible == nullptr || action == nullptr) {
    return ShownChooser::kNone;
  }
  ShownChooser found = ShownChooser::kNone;
  ForEachGtkToplevel([&](void* window) {
    // The type is tested first, since the action may only be asked of a file chooser. Were several
    // shown, the last one visited would decide.
    if (is_a(window, chooser_type()) == 0 || visible(window) == 0) return false;
    switch (action(window)) {
      case 0: found = ShownChooser::kOpen; break;
      case 1: found = ShownChooser::kSave; break;
      // GTK has separate actions for choosing and for creating a folder; both end here.
      default: found = ShownChooser::kFolder; break;
    }
    return false;
  });
  return found;
}

// GTK's tool tip is a window of its own outside the toolkit's list: the
// shown one is found among GTK's windows, and the text of its label read.
std::string GtkToolTipShown() {
  const auto free_list = GtkFunction<void (*)(GtkList*)>("g_list_free");
  const auto visible = GtkFunction<int (*)(void*)>("gtk_widget_get_visible");
  const auto is_a = GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  const auto container_type = GtkFunction<unsigned long (*)()>("gtk_container_get_type");
  const auto label_type = GtkFunction<unsigned long (*)()>("gtk_label_get_type");
  const auto children = GtkFunction<GtkList* (*)(void*)>("gtk_container_get_children");
  const auto label_text = GtkFunction<const char* (*)(void*)>("gtk_label_get_text");
  // A missing function gives the same empty text as no tool tip.
  if (free_list == nullptr || visible == nullptr || is_a == nullptr || container_type == nullptr ||
      label_type == nullptr || children == nullptr || label_text == nullptr) {
    return {};
  }
  // Searches depth first for the first label with a text. It is a std::function because the lambda
  // has to call itself, through the reference it captures.
  std::function<std::string(void*)> find_label = [&](void* widget) -> std::string {
    // The label test comes before the container test, so a label ends the descent, and a null text
    // becomes an empty string instead of reaching the string's constructor.
    if (is_a(widget, label_type()) != 0) return label_text(widget) != nullptr ? label_text(widget) : "";
    if (is_a(widget, container_type()) == 0) return {};
    std::string text;
    GtkList* inner = children(widget);
    for (GtkList* at = inner; at != nullptr && text.empty(); at = at->next) text = find_label(at->data);
    // GTK makes a new list for each call, which the caller frees; the widgets in it still belong
    // to their container.
    free_list(inner);
    return text;
  };
  std::string shown;
  ForEachGtkToplevel([&](void* window) {
    // The window is recognised by its type's name, and one that exists but is hidden is passed
    // over, so an old tip's text is not reported.
    if (GtkTypeName(window) != "GtkTooltipWindow" || visible(window) == 0) return false;
    shown = find_label(window);
    return !shown.empty();
  });
  return shown;
}

}  // namespace

std::optional<std::string> ShownToolTip(std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  // Held jointly with the posted task: after a timeout this function returns, and the task may
  // still set its value later without touching a dead promise.
  auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> shown = answer->get_future();
  backend->RunOnGuiThread([answer] { answer->set_value(GtkToolTipShown()); });
  // get() would wait without limit, so it is called only once the answer is known to be there.
  if (shown.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return shown.get();
}

std::optional<WidgetView> ViewWidget(HWND hwnd, std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  // The inner optional is empty when the window has no widget; a timeout gives an empty one below
  // without reading the future. The caller sees both as nullopt.
  auto answer = std::make_shared<std::promise<std::optional<WidgetView>>>();
  std::future<std::optional<WidgetView>> view = answer->get_future();
  backend->RunOnGuiThread([backend, hwnd, answer] {
    // Looked up inside the task rather than before posting it, so that a widget made by an earlier
    // task is found.
    Mirror* mirror = backend->mirrors().Find(hwnd);
    if (mirror == nullptr) {
      // Answered at once, so that a window without a widget does not cost the caller the whole
      // timeout.
      answer->set_value(std::nullopt);
      return;
    }
    WidgetView view = Read(mirror->widget());
    // The client area can be a widget of its own, as a top-level window's panel is inside its
    // frame, and the pointer is then held by the panel while Read looked at the frame.
    view.captured = view.captured || mirror->client()->HasCapture();
    answer->set_value(view);
  });
  if (view.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return view.get();
}

std::optional<bool> ContextMenuShown(std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> shown = answer->get_future();
  // Asks the mirrors, not GTK, so this covers the menus they keep track of.
  backend->RunOnGuiThread([backend, answer] { answer->set_value(backend->mirrors().context_menu_open()); });
  if (shown.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return shown.get();
}

std::optional<ShownChooser> ShownFileChooser(std::chrono::milliseconds timeout) {
  WxBackend* backend = InstalledWxBackend();
  if (backend == nullptr) return std::nullopt;
  auto answer = std::make_shared<std::promise<ShownChooser>>();
  std::future<ShownChooser> shown = answer->get_future();
  backend->RunOnGuiThread([answer] { answer->set_value(GtkChooserShown()); });
  if (shown.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return shown.get();
}

std::optional<WidgetView> WaitForWidget(HWND hwnd, const std::function<bool(const WidgetView&)>& accept,
                                        std::chrono::milliseconds timeout) {
  // The deadline is looked at after a read, never during one. Each read has the whole timeout for
  // itself, so one begun just before the deadline can end well after it.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::optional<WidgetView> view = ViewWidget(hwnd, timeout);
    // A view that is missing does not end the wait: the widget may not have been made yet. The
    // condition runs on the caller's thread, on a copy of the values, so it must not touch the
    // widgets.
    if (view && accept(*view)) return view;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    // The pause leaves the GUI thread time for its own work between two reads.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace mfd::ui::wx
