// A person's left button on a list view: a press selects as a click does
// (Control toggles a row, Shift selects a range from the focused row, a
// plain press on a selected row keeps the selection until the release, so
// that every selected row can be dragged), a move with the button held out
// of the drag rectangle sends LVN_BEGINDRAG, and a release that ends no drag
// sends NM_CLICK.

#include <algorithm>

#include "platform/ui/controls/list_view_state.h"

namespace mfd::ui::internal {
namespace {

ListViewState* State(CListCtrl& view) { return dynamic_cast<ListViewState*>(view.control_state()); }

void ClearSelection(CListCtrl& view) {
  for (int i = view.GetNextItem(-1, LVNI_SELECTED); i != -1; i = view.GetNextItem(i, LVNI_SELECTED)) {
    view.SetItemState(i, 0, LVIS_SELECTED);
  }
}

void SelectRange(CListCtrl& view, int row) {
  int anchor = view.GetNextItem(-1, LVNI_FOCUSED);
  if (anchor < 0) anchor = row;
  const int first = std::min(anchor, row), last = std::max(anchor, row);
  for (int i = 0; i < view.GetItemCount(); ++i) {
    const bool inside = i >= first && i <= last;
    if ((view.GetItemState(i, LVIS_SELECTED) != 0) != inside) {
      view.SetItemState(i, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  }
  view.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void Press(CListCtrl& view, WPARAM keys, POINT at) {
  view.SetFocus();
  const int row = view.HitTest(at);
  const bool single = (view.GetStyle() & LVS_SINGLESEL) != 0;
  bool reselect = false;
  if (row < 0) {
    if ((keys & (MK_CONTROL | MK_SHIFT)) == 0) ClearSelection(view);
  } else if ((keys & MK_CONTROL) != 0 && !single) {
    const bool selected = view.GetItemState(row, LVIS_SELECTED) != 0;
    view.SetItemState(row, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if ((keys & MK_SHIFT) != 0 && !single) {
    SelectRange(view, row);
  } else if (view.GetItemState(row, LVIS_SELECTED) != 0) {
    view.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    reselect = view.GetSelectedCount() > 1;
  } else {
    SelectOnlyRow(view, row);
  }
  // Handlers of the changes may have changed or destroyed the view.
  if (ListViewState* s = State(view)) {
    s->press.Start(at, reselect);
    s->press_row = row;
  }
}

void Move(CListCtrl& view, WPARAM keys, POINT at) {
  ListViewState* s = State(view);
  if (s == nullptr || !s->press.BecomesDrag(at, keys)) return;
  if (s->press_row < 0 || s->press_row >= view.GetItemCount()) return;
  NMLISTVIEW nm;
  nm.iItem = s->press_row;
  nm.ptAction = s->press.at;
  nm.lParam = static_cast<LPARAM>(view.GetItemData(s->press_row));
  view.NotifyParent(&nm.hdr, LVN_BEGINDRAG);
}

void Release(CListCtrl& view, WPARAM keys, POINT at) {
  ListViewState* s = State(view);
  if (s == nullptr || !s->press.EndsAsClick()) return;
  const int row = s->press_row;
  if (s->press.reselect && (keys & (MK_CONTROL | MK_SHIFT)) == 0 && row < view.GetItemCount()) {
    SelectOnlyRow(view, row);
  }
  NMITEMACTIVATE nm;
  nm.iItem = row < view.GetItemCount() ? row : -1;
  nm.ptAction = at;
  view.NotifyParent(&nm.hdr, NM_CLICK);
}

}  // namespace

void SelectOnlyRow(CListCtrl& view, int index) {
  if ((view.GetStyle() & LVS_SINGLESEL) == 0) {
    for (int i = 0; i < view.GetItemCount(); ++i) {
      if (i != index && view.GetItemState(i, LVIS_SELECTED) != 0) view.SetItemState(i, 0, LVIS_SELECTED);
    }
  }
  view.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListPointer(CListCtrl& view, UINT message, WPARAM keys, POINT at) {
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(view, keys, at);
      break;
    case WM_MOUSEMOVE:
      Move(view, keys, at);
      break;
    case WM_LBUTTONUP:
      Release(view, keys, at);
      break;
    default:
      break;
  }
}

}  // namespace mfd::ui::internal
