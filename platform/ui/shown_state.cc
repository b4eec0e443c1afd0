// Reading what a backend shows of a window, kind by kind.

#include "platform/ui/shown_state.h"

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/spin_button_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/controls/list_view_state.h"
#include "platform/ui/wnd.h"

namespace mfd::ui {
namespace {

// Flattens what a window shows into one ShownState and names the first difference between two of
// them. ReadShownState takes text, style and rectangle, then uses As to pick readers by the
// window's dynamic type. The readers fill shared vectors whose meaning depends on the kind of
// control, so two states compare usefully only when they come from the same kind. FirstDifference
// checks the fields in a fixed order and reports a single change.
template <class C>
C* As(CWnd& w) {
  return dynamic_cast<C*>(&w);
}

void ReadList(CListBox& list, ShownState* s) {
  for (int i = 0; i < list.GetCount(); ++i) {
    s->items.push_back(list.GetText(i));
    // GetSel is negative on error, so only a positive answer counts. With single selection and
    // nothing selected, GetCurSel is -1, matches no index and leaves the selection empty.
    if (list.IsMultiSelect() ? list.GetSel(i) > 0 : list.GetCurSel() == i) s->selection.push_back(i);
  }
}

void ReadCombo(CComboBox& combo, ShownState* s) {
  for (int i = 0; i < combo.GetCount(); ++i) s->items.push_back(combo.GetLBText(i));
  // Pushed even when nothing is selected, so unlike a list box, a combo box has exactly one
  // selection entry, possibly -1.
  s->selection.push_back(combo.GetCurSel());
}

void ReadListView(CListCtrl& view, ShownState* s) {
  // Column titles come first in items, while selection, checks and values count rows from 0. With
  // three columns, row 0 is items[3] but values[0].
  for (int col = 0; col < view.GetColumnCount(); ++col) s->items.push_back(view.GetColumnText(col));
  const bool checks = (view.GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
  for (int row = 0; row < view.GetItemCount(); ++row) {
    s->items.push_back(internal::ShownRowLine(view, row));
    if (view.GetItemState(row, LVIS_SELECTED) != 0) s->selection.push_back(row);
    // Left empty without the check box style, so turning that style on for a list with rows counts
    // as a check change.
    if (checks) s->checks.push_back(view.GetCheck(row) ? 1 : 0);
    s->values.push_back(static_cast<int>(view.GetItemTextColor(row)));
  }
}

void ReadHeader(CHeaderCtrl& header, ShownState* s) {
  for (int i = 0; i < header.GetItemCount(); ++i) {
    // Zero-filled so that the string built below is terminated even if no text is written.
    char text[260] = {};
    HDITEM item;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    header.GetItem(i, &item);
    // A column "Name" with format 0 and image 2 becomes "Name/0/2". The width goes to values
    // instead, so resizing a column is reported as a value change.
    s->items.push_back(std::string(text) + "/" + std::to_string(item.fmt) + "/" + std::to_string(item.iImage));
    s->values.push_back(item.cxy);
  }
}

// Walks the tree depth first, parent before children, and recurses into collapsed nodes too, so
// walk-order indexes also count nodes that are out of sight. An expanded root "A" with a collapsed
// child "B" gives "0-A", "1+B".
void ReadTree(CTreeCtrl& tree, HTREEITEM parent, int depth, ShownState* s) {
  for (HTREEITEM h = tree.GetChildItem(parent); h != nullptr; h = tree.GetNextSiblingItem(h)) {
    const bool expanded = (tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    // The size before the push below is this node's own index, so the selection and drop target
    // must be recorded before the node's item is added.
    if (tree.GetSelectedItem() == h) s->selection.push_back(static_cast<int>(s->items.size()));
    if ((tree.GetItemState(h, TVIS_DROPHILITED) & TVIS_DROPHILITED) != 0) {
      s->drop_target = static_cast<int>(s->items.size());
    }
    s->items.push_back(std::to_string(depth) + (expanded ? "-" : "+") + tree.GetItemText(h));
    // The expand button, which an announced child count gives before the
    // children exist.
    s->values.push_back(tree.ItemHasChildren(h) ? 1 : 0);
    ReadTree(tree, h, depth + 1, s);
  }
}

void ReadBars(CWnd& c, ShownState* s) {
  if (auto* tabs = As<CTabCtrl>(c)) {
    for (int i = 0; i < tabs->GetItemCount(); ++i) s->items.push_back(tabs->GetItemText(i));
    s->selection.push_back(tabs->GetCurSel());
  } else if (auto* bar = As<CToolBarCtrl>(c)) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      TBBUTTON b;
      bar->GetButton(i, &b);
      s->items.push_back(std::to_string(b.idCommand) + "/" + std::to_string(b.fsState) + "/" +
                         std::to_string(b.fsStyle));
    }
  } else if (auto* status = As<CStatusBarCtrl>(c)) {
    // With no array to fill, GetParts just returns the number of panes.
    const int panes = status->GetParts(0, nullptr);
    for (int i = 0; i < panes; ++i) {
      StatusPaneInfo pane;
      status->GetPaneInfoEx(i, &pane);
      s->items.push_back(status->GetText(i));
      // Three values per pane, so pane 2 starts at values[6]. Only the presence of a picture is
      // recorded; swapping one picture for another does not show.
      s->values.insert(s->values.end(), {pane.width, static_cast<int>(pane.style), pane.bitmap != nullptr ? 1 : 0});
    }
  } else if (auto* header = As<CHeaderCtrl>(c)) {
    ReadHeader(*header, s);
  }
}

// Assigns whole vectors where ReadBars appends, so it has to run after ReadBars on a fresh state
// and would replace anything already in the same vector.
void ReadValues(CWnd& c, ShownState* s) {
  int low = 0, high = 0;
  if (auto* progress = As<CProgressCtrl>(c)) {
    progress->GetRange(low, high);
    s->values = {low, high, progress->GetPos()};
  } else if (auto* spin = As<CSpinButtonCtrl>(c)) {
    spin->GetRange32(low, high);
    s->values = {low, high, spin->GetPos32()};
  } else if (auto* bar = As<CScrollBar>(c)) {
    bar->GetScrollRange(&low, &high);
    s->values = {low, high, bar->GetScrollPos()};
  } else if (auto* date = As<CDateTimeCtrl>(c)) {
    SYSTEMTIME t;
    const DWORD got = date->GetTime(&t);
    s->values = {static_cast<int>(got), t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    // The allowed range: GDTR_ flags, then the first and the last day.
    SYSTEMTIME first{}, last{};
    // Both days are zeroed first, so a bound that GetRange leaves unset reads the same each time.
    // The flags land at values[7], after the seven values of the current time.
    const DWORD range = date->GetRange(&first, &last);
    s->values.insert(s->values.end(), {static_cast<int>(range), first.wYear, first.wMonth, first.wDay, last.wYear,
                                       last.wMonth, last.wDay});
    // The picture and the time markers the value is shown with.
    s->items = {date->ShownPicture(), date->TimeMarker(false), date->TimeMarker(true)};
  } else if (auto* clip = As<CAnimateCtrl>(c)) {
    s->values = {static_cast<int>(clip->clip()), clip->IsPlaying() ? 1 : 0, static_cast<int>(clip->first_frame()),
                 static_cast<int>(clip->last_frame()), clip->repeat()};
  } else if (auto* edit = As<CEdit>(c)) {
    // The caret or selection, and the limit: a backend keeps both on screen.
    int start = 0, end = 0;
    edit->GetSel(start, end);
    s->selection = {start, end};
    s->values = {static_cast<int>(edit->GetLimitText())};
  } else if (auto* ip = As<CIPAddressCtrl>(c)) {
    BYTE f[4] = {};
    const int filled = ip->GetAddress(f[0], f[1], f[2], f[3]);
    s->values = {filled, f[0], f[1], f[2], f[3]};
  } else if (As<CStatic>(c) != nullptr) {
    // The colour its owner gives its text (a visited link's, say).
    const StaticTextLook look = GetStaticTextLook(c.m_hWnd);
    // Values stay empty for a static without its own colour, so gaining or losing one is itself a
    // value change.
    if (look.painted) s->values = {static_cast<int>(look.text_color)};
  }
}

}  // namespace

ShownState ReadShownState(CWnd& window) {
  ShownState s;
  s.text = window.GetWindowText();
  s.style = window.GetStyle();
  RECT r{};
  // These are screen coordinates, so moving a parent window changes the position of its children
  // too.
  window.GetWindowRect(&r);
  s.left = r.left, s.top = r.top, s.right = r.right, s.bottom = r.bottom;
  // Check boxes and radio buttons are recognised by these predicates, not by class, and add just
  // their check state.
  if (IsCheckBox(&window) || IsRadioButton(&window)) {
    s.checks.push_back(static_cast<int>(window.SendMessage(BM_GETCHECK)));
  } else if (auto* list = As<CListBox>(window)) {
    ReadList(*list, &s);
  } else if (auto* combo = As<CComboBox>(window)) {
    ReadCombo(*combo, &s);
  } else if (auto* view = As<CListCtrl>(window)) {
    ReadListView(*view, &s);
  } else if (auto* tree = As<CTreeCtrl>(window)) {
    ReadTree(*tree, TVI_ROOT, 0, &s);
  } else {
    ReadBars(window, &s);
    ReadValues(window, &s);
  }
  return s;
}

// The order decides which kind is reported when several fields differ: adding an item that is also
// selected gives "items", not "selection". The names are string literals, so the result outlives
// both states.
std::string_view FirstDifference(const ShownState& before, const ShownState& after) {
  if (before.text != after.text) return "text";
  if (before.checks != after.checks) return "check";
  if (before.items != after.items) return "items";
  if (before.selection != after.selection || before.drop_target != after.drop_target) return "selection";
  if (before.values != after.values) return "value";
  // XOR keeps just the style bits that differ. If a window is both disabled and hidden between the
  // states, "enabled" is reported.
  const DWORD flipped = before.style ^ after.style;
  if ((flipped & WS_DISABLED) != 0) return "enabled";
  if ((flipped & WS_VISIBLE) != 0) return "shown";
  if (flipped != 0) return "style";
  if (before.left != after.left || before.top != after.top || before.right != after.right ||
      before.bottom != after.bottom) {
    return "position";
  }
  // Every field of ShownState has been compared by now. A new field needs a test here as well, or
  // two states could be unequal under operator== and still give an empty name.
  return {};
}

}  // namespace mfd::ui
