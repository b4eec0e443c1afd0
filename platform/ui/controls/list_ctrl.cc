// List views.

#include "platform/ui/controls/list_ctrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_view_state.h"
#include "platform/ui/pointer_position.h"

using mfd::ui::internal::ListItem;
using mfd::ui::internal::ListViewState;
using mfd::ui::WindowChange;

namespace {

// A missing state counts as an invalid index, so callers can make this one test before they use
// the pointer.
bool Valid(const ListViewState* s, int index) {
  return s != nullptr && index >= 0 && index < static_cast<int>(s->items.size());
}

// Null when the view has no control state or one of another type. Code that has notified the
// parent calls this again instead of keeping its old pointer.
ListViewState* StateOf(CWnd& view) { return dynamic_cast<ListViewState*>(view.control_state()); }

// An invalidation of the view other than its rows' own: every row is drawn
// and read again.
void TakeInvalidations(CWnd& view, ListViewState& s) {
  // invalidations_seen is the view's invalidation count at the last look. A different count means
  // that something besides the rows' own changes invalidated the view, and nothing tells which
  // rows it touched, so the whole list becomes due.
  if (view.invalidation_count() == s.invalidations_seen) return;
  for (ListItem& item : s.items) item.paint_due = item.read_due = true;
  s.invalidations_seen = view.invalidation_count();
}

// Rows `first` to `last` show something new (`texts`: their texts too, to be
// read again): the backend is told and the view paints them again (custom
// draw may colour them anew). An empty range changes no row's look.
void RowsChanged(CWnd& view, int first, int last, bool texts, WindowChange change = WindowChange::kItems) {
  if (ListViewState* s = StateOf(view)) {
    // Invalidations from elsewhere have to be taken in before this method adds its own, or the
    // comparison at the end could not tell them apart.
    TakeInvalidations(view, *s);
    // The range is clipped to the rows that exist. Callers pass 0 and -1 to mark no row and still
    // notify and invalidate.
    for (int row = std::max(first, 0); row <= last && row < static_cast<int>(s->items.size()); ++row) {
      ListItem& item = s->items[static_cast<std::size_t>(row)];
      item.paint_due = true;
      if (texts) item.read_due = true;
    }
  }
  view.NotifyChanged(change);
  view.Invalidate();
  // This invalidation is the rows' own; one from elsewhere in between is kept.
  ListViewState* s = StateOf(view);
  // With 4 seen and a count of 5 after Invalidate, the one new invalidation is ours and is marked
  // as seen, so just the rows flagged above are due. With a count of 6 another one came in
  // between; seen stays at 4 and the next TakeInvalidations flags the whole list.
  if (s != nullptr && s->invalidations_seen + 1 == view.invalidation_count()) {
    s->invalidations_seen = view.invalidation_count();
  }
}

void AllRowsChanged(CWnd& view) {
  const ListViewState* s = StateOf(view);
  // Without a state the range is 0 to -1, which leaves just the notification and the invalidation.
  RowsChanged(view, 0, s == nullptr ? -1 : static_cast<int>(s->items.size()) - 1, true);
}


}  // namespace

std::unique_ptr<mfd::ui::internal::ControlState> CListCtrl::NewState(DWORD) {
  return std::make_unique<ListViewState>();
}

int CListCtrl::InsertColumn(int column, std::string_view heading, int format, int width, int) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || column < 0) return -1;
  // A position past the end appends: with two columns, column 9 is inserted at 2, and 2 is the
  // answer.
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(column), s->columns.size());
  // A negative width is replaced by 100.
  s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at),
                    mfd::ui::internal::Column{std::string(heading), format, width < 0 ? 100 : width, 0, 0});
  for (ListItem& item : s->items) {
    // Texts move right in step with the columns. A column inserted at 0 moves none of them:
    // texts[0] stays the item's label and appears under the new heading. Rows with fewer texts
    // than the position are not padded, since GetItemText reads a missing text as empty.
    if (at > 0 && at <= item.texts.size()) {
      item.texts.insert(item.texts.begin() + static_cast<std::ptrdiff_t>(at), std::string());
    }
  }
  mfd::ui::internal::ColumnsChanged(*this);
  return static_cast<int>(at);
}

BOOL CListCtrl::DeleteColumn(int column) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
  s->columns.erase(s->columns.begin() + column);
  for (ListItem& item : s->items) {
    // A row may hold fewer texts than there are columns, so a row without a text for this column
    // has nothing to remove.
    if (column < static_cast<int>(item.texts.size())) item.texts.erase(item.texts.begin() + column);
  }
  mfd::ui::internal::ColumnsChanged(*this);
  return TRUE;
}

int CListCtrl::GetColumnCount() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? 0 : static_cast<int>(s->columns.size());
}

std::string CListCtrl::GetColumnText(int column) const {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || column < 0 || column >= static_cast<int>(s->columns.size())) return {};
  return s->columns[static_cast<std::size_t>(column)].heading;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  auto* s = StateAs<ListViewState>();
  if (s != nullptr && width == LVSCW_AUTOSIZE_USEHEADER && column >= 0 &&
      column < static_cast<int>(s->columns.size())) {
    // The width is estimated from the heading's length: "Name" gives 12 + 6 * 4 = 36. The last
    // column also takes what the others leave of the client area: after widths of 100 and 50 in a
    // client 300 wide it gets max(36, 150) = 150.
    width = 12 + 6 * static_cast<int>(s->columns[static_cast<std::size_t>(column)].heading.size());
    if (column + 1 == static_cast<int>(s->columns.size())) {
      RECT client{};
      GetClientRect(&client);
      int rest = static_cast<int>(client.right - client.left);
      for (int i = 0; i < column; ++i) rest -= s->columns[static_cast<std::size_t>(i)].width;
      width = std::max(width, rest);
    }
  }
  // SetColumn checks the index and notifies. With just LVCF_WIDTH in the mask, the heading, format
  // and image stay as they are.
  LVCOLUMN in;
  in.mask = LVCF_WIDTH;
  in.cx = width;
  return SetColumn(column, &in);
}

int CListCtrl::GetColumnWidth(int column) const {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || column < 0 || column >= static_cast<int>(s->columns.size())) return 0;
  return s->columns[static_cast<std::size_t>(column)].width;
}

int CListCtrl::InsertItem(int index, std::string_view text, int image) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  // A string_view need not end in a null character, while pszText is read as a C string. The copy
  // has to live until InsertItem has stored the text.
  std::string copy(text);
  item.pszText = copy.data();
  item.iImage = image;
  return InsertItem(&item);
}

int CListCtrl::InsertCallbackItem(int index, LPARAM data, int image) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = index;
  // This is a marker compared by address, not a text. It makes InsertItem flag the row, and
  // GetItemText then asks the parent for the texts, passing the row's data along.
  item.pszText = LPSTR_TEXTCALLBACK;
  item.iImage = image;
  item.lParam = data;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* in) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || in == nullptr || in->iItem < 0) return -1;
  ListItem item;
  // At least one text even in a list without columns, because the label is stored in texts[0] and
  // the sorted insert reads it.
  item.texts.resize(std::max<std::size_t>(1, s->columns.size()));
  if ((in->mask & LVIF_TEXT) != 0) {
    if (in->pszText == LPSTR_TEXTCALLBACK) {
      item.callback = true;
    } else if (in->pszText != nullptr) {
      item.texts[0] = in->pszText;
    }
  }
  if ((in->mask & LVIF_IMAGE) != 0) item.image = in->iImage;
  if ((in->mask & LVIF_PARAM) != 0) item.data = in->lParam;
  if ((in->mask & LVIF_STATE) != 0) item.state = in->state & in->stateMask;
  // State image 1 is the unchecked box and 2 the checked one, as GetCheck reads them. A row that
  // brings its own state image keeps it.
  if ((s->ex_style & LVS_EX_CHECKBOXES) != 0 && (item.state & LVIS_STATEIMAGEMASK) == 0) {
    item.state |= INDEXTOSTATEIMAGEMASK(1);
  }
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(in->iItem), s->items.size());
  DWORD sort = GetStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  // A sort style overrides the requested index, except for a callback row, which has no stored
  // text to compare and goes where the caller asked.
  if (sort != 0 && !item.callback) {
    at = 0;
    while (at < s->items.size()) {
      int c = s->items[at].texts[0].compare(item.texts[0]);
      // The search passes equal texts, so a new row lands after its equals: "b" put into "b", "b",
      // "d" in ascending order stops at "d" and gets index 2. The comparison is case-sensitive.
      if (sort == LVS_SORTASCENDING ? c > 0 : c < 0) break;
      ++at;
    }
  }
  s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  // Just the new row is marked; the due flags of the rows it pushes down are part of their items
  // and move with them.
  RowsChanged(*this, static_cast<int>(at), static_cast<int>(at), true);
  NMLISTVIEW nm;
  nm.iItem = static_cast<int>(at);
  NotifyParent(&nm.hdr, LVN_INSERTITEM);
  return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int index, int sub_item, std::string_view text) {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index) || sub_item < 0) return FALSE;
  ListItem& item = s->items[static_cast<std::size_t>(index)];
  if (static_cast<std::size_t>(sub_item) >= item.texts.size()) {
    // A short row grows on demand, up to the number of columns. With three columns and one stored
    // text, sub-item 2 extends the row to three texts, while sub-item 3 is refused.
    if (static_cast<std::size_t>(sub_item) >= std::max<std::size_t>(1, s->columns.size())) return FALSE;
    item.texts.resize(static_cast<std::size_t>(sub_item) + 1);
  }
  // The callback flag covers the whole row, so giving the label a text makes the row's other cells
  // come from the stored texts as well.
  if (sub_item == 0) item.callback = false;
  item.texts[static_cast<std::size_t>(sub_item)] = std::string(text);
  RowsChanged(*this, index, index, true);
  return TRUE;
}

std::string CListCtrl::GetItemText(int index, int sub_item) const {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index) || sub_item < 0) return {};
  const ListItem& item = s->items[static_cast<std::size_t>(index)];
  // A callback row keeps no text of its own, so each call asks the parent. The handler may fill
  // the buffer or point pszText at its own string; a null pointer reads as empty, and either
  // source is cut at 260 characters. The item reference must not be used after the notification,
  // since the handler may change the list.
  if (item.callback) {
    char buffer[260] = {};
    NMLVDISPINFO info;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = index;
    info.item.iSubItem = sub_item;
    info.item.pszText = buffer;
    info.item.cchTextMax = sizeof(buffer);
    info.item.lParam = item.data;
    const_cast<CListCtrl*>(this)->NotifyParent(&info.hdr, LVN_GETDISPINFO);
    const char* text = info.item.pszText != nullptr ? info.item.pszText : "";
    return std::string(text, strnlen(text, sizeof(buffer)));
  }
  if (static_cast<std::size_t>(sub_item) >= item.texts.size()) return {};
  return item.texts[static_cast<std::size_t>(sub_item)];
}

BOOL CListCtrl::SetItem(const LVITEM* in) {
  auto* s = StateAs<ListViewState>();
  if (in == nullptr || !Valid(s, in->iItem)) return FALSE;
  // The callback marker is passed over here, so this call does not turn a row into a callback row.
  if ((in->mask & LVIF_TEXT) != 0 && in->pszText != nullptr && in->pszText != LPSTR_TEXTCALLBACK) {
    if (!SetItemText(in->iItem, in->iSubItem, in->pszText)) return FALSE;
  }
  ListItem& item = s->items[static_cast<std::size_t>(in->iItem)];
  if ((in->mask & LVIF_IMAGE) != 0) item.image = in->iImage;
  if ((in->mask & LVIF_PARAM) != 0) item.data = in->lParam;
  // The state comes last because SetItemState notifies the parent, whose handler may change the
  // list; the item reference is not used after this.
  if ((in->mask & LVIF_STATE) != 0) SetItemState(in->iItem, in->state, in->stateMask);
  RowsChanged(*this, in->iItem, in->iItem, true);
  return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* out) const {
  auto* s = StateAs<ListViewState>();
  if (out == nullptr || !Valid(s, out->iItem)) return FALSE;
  const ListItem& item = s->items[static_cast<std::size_t>(out->iItem)];
  if ((out->mask & LVIF_TEXT) != 0 && out->pszText != nullptr && out->cchTextMax > 0) {
    std::string text = GetItemText(out->iItem, out->iSubItem);
    // One place is kept for the terminating null: with cchTextMax 5, "Folder" is copied as "Fold".
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(out->cchTextMax - 1));
    std::memcpy(out->pszText, text.data(), n);
    out->pszText[n] = '\0';
  }
  if ((out->mask & LVIF_IMAGE) != 0) out->iImage = item.image;
  if ((out->mask & LVIF_PARAM) != 0) out->lParam = item.data;
  if ((out->mask & LVIF_STATE) != 0) out->state = item.state & out->stateMask;
  return TRUE;
}

BOOL CListCtrl::DeleteItem(int index) {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index)) return FALSE;
  NMLISTVIEW nm;
  nm.iItem = index;
  nm.lParam = s->items[static_cast<std::size_t>(index)].data;
  // The parent is told while the row still exists, so its handler can read the item and release
  // what lParam refers to. The handler may also change the list, hence the second lookup and index
  // check before the erase.
  NotifyParent(&nm.hdr, LVN_DELETEITEM);
  s = StateAs<ListViewState>();
  if (!Valid(s, index)) return FALSE;
  s->items.erase(s->items.begin() + index);
  RowsChanged(*this, 0, -1, false);  // the rows below keep what they show
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr) return FALSE;
  NMLISTVIEW nm;
  // One notification with index -1 stands for the whole list. No LVN_DELETEITEM follows for the
  // single rows, so a parent that owns data behind them has to release it here.
  nm.iItem = -1;
  NotifyParent(&nm.hdr, LVN_DELETEALLITEMS);
  s = StateAs<ListViewState>();
  if (s == nullptr) return FALSE;
  s->items.clear();
  RowsChanged(*this, 0, -1, false);
  return TRUE;
}

// Marks the texts as well, which makes ShownRowLine ask the parent again for callback rows. The
// answer is TRUE even when the range holds no row.
BOOL CListCtrl::RedrawItems(int first, int last) {
  RowsChanged(*this, first, last, true);
  return TRUE;
}

int CListCtrl::GetItemCount() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? 0 : static_cast<int>(s->items.size());
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index)) return FALSE;
  // Neither marks the row nor notifies. A callback row whose text depends on this value is asked
  // again after RedrawItems.
  s->items[static_cast<std::size_t>(index)].data = static_cast<LPARAM>(data);
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index)) return 0;
  return static_cast<DWORD_PTR>(s->items[static_cast<std::size_t>(index)].data);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  auto* s = StateAs<ListViewState>();
  // Index -1 addresses the whole list, so on an empty list it succeeds without a change.
  if (s == nullptr || index < -1 || index >= static_cast<int>(s->items.size())) return FALSE;
  // Work out every change first, then notify, since handlers may change the list.
  struct Change {
    int index;
    UINT old_state;
    UINT new_state;
  };
  std::vector<Change> changes;
  auto apply = [&](int i, UINT st, UINT m) {
    ListItem& item = s->items[static_cast<std::size_t>(i)];
    // Bits outside the mask are kept: a focused and selected row (3) given state 0 with mask
    // LVIS_SELECTED (2) becomes 1, still focused. An unchanged result is not recorded and so sends
    // no notification.
    UINT updated = (item.state & ~m) | (st & m);
    if (updated != item.state) {
      changes.push_back(Change{i, item.state, updated});
      item.state = updated;
      item.paint_due = true;  // custom draw tells a selected row
    }
  };
  bool single = (GetStyle() & LVS_SINGLESEL) != 0;
  for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
    if (index == -1 || i == index) {
      apply(i, state, mask);
    } else {
      // Only one item is selected in a single-selection list, and only one
      // has the focus in any list.
      UINT clear = 0;
      if (single && (mask & state & LVIS_SELECTED) != 0) clear |= LVIS_SELECTED;
      if ((mask & state & LVIS_FOCUSED) != 0) clear |= LVIS_FOCUSED;
      if (clear != 0) apply(i, 0, clear);
    }
  }
  // The empty range is enough, since apply has already marked the changed rows, and a selection
  // does not alter their texts.
  if (!changes.empty()) RowsChanged(*this, 0, -1, false, WindowChange::kSelection);
  // Losses first, then gains, as a user's click reports them.
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    // The selected bit of the new state is the key, and the stable sort keeps index order among
    // equals. Moving the selection from row 5 to row 2 records 2 before 5, but the loss at 5 is
    // reported first.
    return (a.new_state & LVIS_SELECTED) < (b.new_state & LVIS_SELECTED);
  });
  for (const Change& c : changes) {
    NMLISTVIEW nm;
    nm.iItem = c.index;
    nm.uChanged = LVIF_STATE;
    nm.uOldState = c.old_state;
    nm.uNewState = c.new_state;
    // An earlier handler in this loop may have removed rows, so the state is fetched for each
    // notification and lParam is filled in just for an index that still exists.
    auto* now = StateAs<ListViewState>();
    if (Valid(now, c.index)) nm.lParam = now->items[static_cast<std::size_t>(c.index)].data;
    NotifyParent(&nm.hdr, LVN_ITEMCHANGED);
  }
  return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index)) return 0;
  return s->items[static_cast<std::size_t>(index)].state & mask;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr) return -1;
  // The search starts after `start`, so -1 begins at row 0. When both flags are given a row must
  // meet both; with no flags the next row matches.
  for (int i = start + 1; i < static_cast<int>(s->items.size()); ++i) {
    UINT state = s->items[static_cast<std::size_t>(i)].state;
    if ((flags & LVNI_SELECTED) != 0 && (state & LVIS_SELECTED) == 0) continue;
    if ((flags & LVNI_FOCUSED) != 0 && (state & LVIS_FOCUSED) == 0) continue;
    return i;
  }
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  UINT count = 0;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i != -1; i = GetNextItem(i, LVNI_SELECTED)) ++count;
  return count;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int first = GetNextItem(-1, LVNI_SELECTED);
  // A position is the row index plus one, so that row 0 does not become the null pointer that
  // means the end.
  return first == -1 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  int current = static_cast<int>(reinterpret_cast<std::intptr_t>(position)) - 1;
  // The following row is looked up now, so selection changes made during a walk are seen. With
  // rows 0 and 3 selected, position 1 answers 0 and becomes 4; the next call answers 3 and sets
  // null. A null position answers -1 and moves to the first selected row.
  int next = GetNextItem(current, LVNI_SELECTED);
  position = next == -1 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next + 1));
  return current;
}

BOOL CListCtrl::SetCheck(int index, BOOL check) {
  // Going through SetItemState means that a check that really changes sends LVN_ITEMCHANGED, like
  // a selection does.
  return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

BOOL CListCtrl::GetCheck(int index) const {
  // The state image index sits from bit 12 upwards: the checked value 0x2000 shifted right by 12
  // is 2.
  return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL) {
  // Rows are laid out without a scroll offset, so the answer just tells whether the row exists.
  return index >= 0 && index < GetItemCount() ? TRUE : FALSE;
}

namespace {

// The header has the same height as a row. GetItemRect, HitTest and GetCountPerPage share this
// value and must agree on it.
constexpr int kRowHeight = 16;
constexpr int kIconWidth = 16;

int HeaderHeight(const CListCtrl& view) {
  const DWORD style = view.GetStyle();
  const bool header = (style & LVS_TYPEMASK) == LVS_REPORT && (style & LVS_NOCOLUMNHEADER) == 0;
  return header ? kRowHeight : 0;
}

// Right edge of a row's label.
LONG LabelRight(const CListCtrl& view, const ListViewState& s) {
  RECT client{};
  view.GetClientRect(&client);
  if ((view.GetStyle() & LVS_TYPEMASK) != LVS_REPORT) return client.right;
  LONG right = 0;
  // With column widths of 100, 50 and 30, the label ends at 100, or at 180 when full-row selection
  // makes the whole row count as label.
  for (const auto& column : s.columns) {
    right += column.width;
    if ((s.ex_style & LVS_EX_FULLROWSELECT) == 0) break;
  }
  return right;
}

}  // namespace

int CListCtrl::GetCountPerPage() const {
  RECT r{};
  GetClientRect(&r);
  // Counts whole rows below the header: a client 100 high with a header gives (100 - 16) / 16 = 5.
  // A client too small for one row still answers 1, so callers can page by it.
  return std::max(1, static_cast<int>(r.bottom - r.top - HeaderHeight(*this)) / kRowHeight);
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index) || rect == nullptr) return FALSE;
  RECT row;
  // With a header, row 2 runs from 16 + 2 * 16 = 48 to 64.
  row.top = HeaderHeight(*this) + index * kRowHeight;
  row.bottom = row.top + kRowHeight;
  row.right = LabelRight(*this, *s);
  const bool icon = s->images[LVSIL_SMALL] != nullptr;
  // Without a small image list the icon rectangle has no width, so HitTest finds no icon there.
  // The minimum keeps the parts inside a narrow row: at a width of 10 the icon takes it all and
  // the label is empty.
  if (code == LVIR_ICON) row.right = icon ? std::min<LONG>(kIconWidth, row.right) : 0;
  if (code == LVIR_LABEL && icon) row.left = std::min<LONG>(kIconWidth, row.right);
  *rect = row;
  return TRUE;
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  const int hit = HitTest(&info);
  if (flags != nullptr) *flags = info.flags;
  return hit;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  if (info == nullptr) return -1;
  info->iItem = -1;
  info->iSubItem = 0;
  RECT client{};
  GetClientRect(&client);
  const POINT p = info->pt;
  // The flags add up, so a point beyond a corner reports both of its sides.
  UINT outside = 0;
  if (p.x < client.left) outside |= LVHT_TOLEFT;
  if (p.x >= client.right) outside |= LVHT_TORIGHT;
  if (p.y < client.top) outside |= LVHT_ABOVE;
  if (p.y >= client.bottom) outside |= LVHT_BELOW;
  if (outside != 0) {
    info->flags = outside;
    return -1;
  }
  info->flags = LVHT_NOWHERE;
  const int top = HeaderHeight(*this);
  if (p.y < top) return -1;
  // With a header, y = 40 gives (40 - 16) / 16 = 1. An index below the last row is turned down by
  // GetItemRect, and the flags stay LVHT_NOWHERE.
  const int index = (p.y - top) / kRowHeight;
  RECT icon{}, label{};
  if (!GetItemRect(index, &icon, LVIR_ICON) || !GetItemRect(index, &label, LVIR_LABEL)) return -1;
  if (p.x < icon.right) {
    info->flags = LVHT_ONITEMICON;
  } else if (p.x >= label.left && p.x < label.right) {
    info->flags = LVHT_ONITEMLABEL;
  } else {
    return -1;
  }
  info->iItem = index;
  return index;
}

int CListCtrl::FindItemText(std::string_view text, int start) const {
  int count = GetItemCount();
  for (int i = start + 1; i < count; ++i) {
    // An exact, case-sensitive match that does not wrap round to the top. Each callback row passed
    // on the way costs a question to the parent.
    if (GetItemText(i, 0) == text) return i;
  }
  return -1;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR sort_data) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || compare == nullptr) return FALSE;
  std::stable_sort(s->items.begin(), s->items.end(), [&](const ListItem& a, const ListItem& b) {
    // The callback compares the rows' data values, not their indexes or texts, so the data has to
    // identify the row. Rows that compare equal keep their order, and state and checks move with
    // the items.
    return compare(a.data, b.data, static_cast<LPARAM>(sort_data)) < 0;
  });
  AllRowsChanged(*this);
  return TRUE;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || kind < 0 || kind > 2) return nullptr;
  CImageList* old = s->images[kind];
  // A plain pointer is stored and nothing here deletes it; the previous one goes back to the
  // caller.
  s->images[kind] = list;
  return old;
}

CImageList* CListCtrl::GetImageList(int kind) const {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || kind < 0 || kind > 2) return nullptr;
  return s->images[kind];
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr) return 0;
  DWORD old = s->ex_style;
  s->ex_style = style;
  // Just the switch from off to on fills in unchecked boxes. Switching off leaves the state images
  // in place, so earlier checks are there again when the style returns.
  if ((style & LVS_EX_CHECKBOXES) != 0 && (old & LVS_EX_CHECKBOXES) == 0) {
    for (ListItem& item : s->items) {
      if ((item.state & LVIS_STATEIMAGEMASK) == 0) item.state |= INDEXTOSTATEIMAGEMASK(1);
    }
  }
  NotifyChanged(mfd::ui::WindowChange::kStyle);
  return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? 0 : s->ex_style;
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* in) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || in == nullptr || column < 0 || column >= static_cast<int>(s->columns.size())) {
    return FALSE;
  }
  mfd::ui::internal::Column& c = s->columns[static_cast<std::size_t>(column)];
  // Fields outside the mask keep their value.
  if ((in->mask & LVCF_FMT) != 0) c.format = in->fmt;
  if ((in->mask & LVCF_WIDTH) != 0) c.width = in->cx;
  if ((in->mask & LVCF_TEXT) != 0 && in->pszText != nullptr) c.heading = in->pszText;
  if ((in->mask & LVCF_IMAGE) != 0) c.image = in->iImage;
  mfd::ui::internal::ColumnsChanged(*this);
  return TRUE;
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* out) const {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || out == nullptr || column < 0 || column >= static_cast<int>(s->columns.size())) {
    return FALSE;
  }
  const mfd::ui::internal::Column& c = s->columns[static_cast<std::size_t>(column)];
  if ((out->mask & LVCF_FMT) != 0) out->fmt = c.format;
  if ((out->mask & LVCF_WIDTH) != 0) out->cx = c.width;
  if ((out->mask & LVCF_IMAGE) != 0) out->iImage = c.image;
  if ((out->mask & LVCF_TEXT) != 0 && out->pszText != nullptr && out->cchTextMax > 0) {
    const std::size_t n = std::min<std::size_t>(c.heading.size(), static_cast<std::size_t>(out->cchTextMax - 1));
    std::memcpy(out->pszText, c.heading.data(), n);
    out->pszText[n] = '\0';
  }
  return TRUE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  // The message creates the header window on first use, so even this const query may add a child
  // window.
  auto hwnd = reinterpret_cast<HWND>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETHEADER));
  return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(hwnd));
}

BOOL CListCtrl::Arrange(UINT code) { return static_cast<BOOL>(SendMessage(LVM_ARRANGE, code)); }

int CListCtrl::arrange_count() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? 0 : s->arrangements;
}

DWORD CListCtrl::SetIconSpacing(int cx, int cy) {
  return static_cast<DWORD>(SendMessage(LVM_SETICONSPACING, 0,
                                        MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy))));
}

SIZE CListCtrl::GetIconSpacing() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? SIZE{} : s->icon_spacing;
}

BOOL CListCtrl::SetWorkAreas(int count, const RECT* areas) {
  // A negative count survives the trip through WPARAM, because the handler casts it back to int
  // and refuses it.
  return static_cast<BOOL>(SendMessage(LVM_SETWORKAREAS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(areas)));
}

int CListCtrl::GetNumberOfWorkAreas() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? 0 : static_cast<int>(s->work_areas.size());
}

void CListCtrl::GetWorkAreas(int count, RECT* areas) const {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr || areas == nullptr) return;
  // Stops at the smaller of the two counts; entries beyond the stored areas are left untouched.
  for (int i = 0; i < count && i < static_cast<int>(s->work_areas.size()); ++i) {
    areas[i] = s->work_areas[static_cast<std::size_t>(i)];
  }
}

BOOL CListCtrl::SetBkImage(std::string_view path) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr) return FALSE;
  if (s->background != path) {
    // Just the path is kept here; the file is not opened.
    s->background = std::string(path);
    NotifyChanged(WindowChange::kValue);
    Invalidate();
  }
  return TRUE;
}

std::string CListCtrl::GetBkImage() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? std::string() : s->background;
}

BOOL CListCtrl::SetTextColor(COLORREF color) {
  auto* s = StateAs<ListViewState>();
  if (s == nullptr) return FALSE;
  if (s->text_color != color) {
    s->text_color = color;
    NotifyChanged(WindowChange::kValue);  // rows the parent does not colour
    Invalidate();
  }
  return TRUE;
}

COLORREF CListCtrl::GetTextColor() const {
  auto* s = StateAs<ListViewState>();
  return s == nullptr ? CLR_DEFAULT : s->text_color;
}

COLORREF CListCtrl::GetItemTextColor(int index) const {
  auto* s = StateAs<ListViewState>();
  if (!Valid(s, index)) return CLR_DEFAULT;
  const COLORREF c = s->items[static_cast<std::size_t>(index)].text_color;
  // CLR_DEFAULT in a row means the view's own colour, so a later SetTextColor reaches such rows
  // without touching them.
  return c == CLR_DEFAULT ? s->text_color : c;
}

namespace mfd::ui::internal {
namespace {

// One custom-draw cycle: the colour of every row due to be drawn, as the
// parent draws it. Handlers may change the list, so the state is looked up
// again after each.
void PaintRows(CListCtrl& view) {
  if (ListViewState* s = StateOf(view)) TakeInvalidations(view, *s);
  NMLVCUSTOMDRAW paint;
  paint.nmcd.dwDrawStage = CDDS_PREPAINT;
  const LRESULT asked = view.NotifyParent(&paint.nmcd.hdr, NM_CUSTOMDRAW);
  // The parent's answer to the first stage decides whether it is asked about single rows. Without
  // CDRF_NOTIFYITEMDRAW the due rows fall back to CLR_DEFAULT.
  const bool per_item = (asked & CDRF_NOTIFYITEMDRAW) != 0;
  if (ListViewState* s = StateOf(view); s != nullptr && s->item_draw_asked != per_item) {
    s->item_draw_asked = per_item;  // the parent colours rows now, or no longer
    for (ListItem& item : s->items) item.paint_due = true;
  }
  bool changed = false;
  for (int row = 0; row < view.GetItemCount(); ++row) {
    auto* s = dynamic_cast<ListViewState*>(view.control_state());
    if (s == nullptr || row >= static_cast<int>(s->items.size())) break;
    if (!s->items[static_cast<std::size_t>(row)].paint_due) continue;
    COLORREF color = CLR_DEFAULT;
    if (per_item) {
      NMLVCUSTOMDRAW item;
      item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      item.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
      item.nmcd.lItemlParam = s->items[static_cast<std::size_t>(row)].data;
      item.nmcd.uItemState = (s->items[static_cast<std::size_t>(row)].state & LVIS_SELECTED) != 0 ? CDIS_SELECTED : 0;
      // The parent starts from the view's colour. A row left at that colour is stored as
      // CLR_DEFAULT rather than as a fixed value, so it goes on following the view.
      item.clrText = s->text_color;
      view.NotifyParent(&item.nmcd.hdr, NM_CUSTOMDRAW);
      color = item.clrText == s->text_color ? CLR_DEFAULT : item.clrText;
      s = dynamic_cast<ListViewState*>(view.control_state());
      if (s == nullptr || row >= static_cast<int>(s->items.size())) break;
    }
    s->items[static_cast<std::size_t>(row)].paint_due = false;
    COLORREF& kept = s->items[static_cast<std::size_t>(row)].text_color;
    if (kept != color) {
      kept = color;
      changed = true;
    }
  }
  // One notification covers the whole cycle, and none is sent when the colours stayed the same.
  // RowsChanged would be wrong here, as it invalidates the view while it is being painted.
  if (changed) view.NotifyChanged(WindowChange::kValue);
}

}  // namespace

std::string ShownRowLine(CListCtrl& view, int row) {
  ListViewState* s = StateOf(view);
  if (!Valid(s, row)) return {};
  TakeInvalidations(view, *s);
  // A list without columns still shows its label, hence at least one.
  const auto columns = static_cast<std::size_t>(std::max(1, view.GetColumnCount()));
  std::vector<std::string> texts;
  const ListItem& item = s->items[static_cast<std::size_t>(row)];
  // Texts read earlier from the parent are reused until the row is marked again. The size check
  // also drops them when the number of columns has changed.
  if (item.callback && !item.read_due && item.shown.size() == columns) {
    texts = item.shown;
  } else {
    for (std::size_t col = 0; col < columns; ++col) texts.push_back(view.GetItemText(row, static_cast<int>(col)));
    s = StateOf(view);  // the parent answered: the list may have changed
    // Just callback rows are cached, and just if the row still exists. The line below is built
    // from the local copy, so it does not depend on that.
    if (Valid(s, row) && s->items[static_cast<std::size_t>(row)].callback) {
      ListItem& read = s->items[static_cast<std::size_t>(row)];
      read.shown = texts;
      read.read_due = false;
    }
  }
  std::string line;
  // Empty cells keep their place: "a", "" and "c" become "a", two tabs and "c".
  for (std::size_t col = 0; col < texts.size(); ++col) line += (col > 0 ? "\t" : "") + texts[col];
  return line;
}

bool ListViewState::DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_PAINT:
      // Painting here means running the custom-draw cycle, which brings the row colours up to
      // date.
      if (auto* view = dynamic_cast<CListCtrl*>(&self)) PaintRows(*view);
      *result = 0;
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      NMHDR nm;
      self.NotifyParent(&nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      // The parent is told, but the message counts as not handled, so focus processing goes on.
      return false;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (auto* view = dynamic_cast<CListCtrl*>(&self)) {
        const auto where = static_cast<std::uintptr_t>(lparam);
        ListPointer(*view, message, wparam, POINT{GET_X_LPARAM(where), GET_Y_LPARAM(where)});
      }
      *result = 0;
      return true;
    case LVM_GETHEADER:
      // The header is made on demand and again if its window has gone. When creation fails the
      // handle stays null, and the next request tries once more.
      if (header == nullptr || !IsWindow(header)) {
        RECT r{};
        CWnd* made = CreateOwnedChild(&self, "SysHeader32", "", WS_CHILD | WS_VISIBLE, r, 0);
        header = made == nullptr ? nullptr : made->m_hWnd;
      }
      *result = reinterpret_cast<LRESULT>(header);
      return true;
    case LVM_ARRANGE:
      // No icon is moved: the request is counted for arrange_count and passed on as a style
      // change.
      ++arrangements;
      self.NotifyChanged(WindowChange::kStyle);
      *result = TRUE;
      return true;
    case LVM_SETICONSPACING: {
      // The cast to short restores the sign lost in packing: -1 travels as 0xFFFF and would
      // otherwise be read as 65535 instead of being raised to 0 below.
      const auto cx = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lparam)));
      const auto cy = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lparam)));
      *result = static_cast<LRESULT>(
          MAKELPARAM(static_cast<WORD>(icon_spacing.cx), static_cast<WORD>(icon_spacing.cy)));
      // The answer is the old spacing, so it has to be packed before this line overwrites it.
      icon_spacing = SIZE{cx < 0 ? 0 : cx, cy < 0 ? 0 : cy};
      self.NotifyChanged(WindowChange::kStyle);
      return true;
    }
    case LVM_SETWORKAREAS: {
      const auto count = static_cast<int>(wparam);
      const auto* areas = reinterpret_cast<const RECT*>(lparam);
      // A null array is accepted with a count of 0, which removes the work areas. A refused call
      // leaves the stored ones unchanged.
      if (count < 0 || count > LV_MAX_WORKAREAS || (count > 0 && areas == nullptr)) {
        *result = FALSE;
        return true;
      }
      work_areas.assign(areas, areas + count);
      self.NotifyChanged(WindowChange::kStyle);
      *result = TRUE;
      return true;
    }
    case LVM_GETNUMBEROFWORKAREAS:
      // The count goes out through the pointer in lparam, which may be null; the result is TRUE
      // either way.
      if (lparam != 0) *reinterpret_cast<UINT*>(lparam) = static_cast<UINT>(work_areas.size());
      *result = TRUE;
      return true;
    default:
      return false;
  }
}

}  // namespace mfd::ui::internal
