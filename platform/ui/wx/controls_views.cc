// List views and tree views. A list view in report mode is the toolkit's
// virtual list: it asks for the texts of the rows it shows, so thousands of
// rows open at once. A person's click, double click, right click, check,
// column click, selection and expansion become automation's calls (NM_CLICK,
// LVN_ITEMCHANGED, TVN_SELCHANGED, ... as the model sends them) or, for a
// column header, HDN_ITEMCLICK and LVN_COLUMNCLICK; the widgets then show the
// model's state: rows in the colours custom draw gave them, header items with
// their alignment and image. A drag out of either view is the model's own
// (view_drag.h).

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ui/automation.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tree_ctrl.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/images.h"
#include "platform/ui/wx/row_source.h"
#include "platform/ui/wx/tiled_background.h"
#include "platform/ui/wx/view_drag.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    cells.push_back(line.substr(start, tab - start));
  }
  cells.push_back(line.substr(start));
  return cells;
}

// The value at `i`, -1 past the end (no image, no check).
int At(const std::vector<int>& list, std::size_t i) { return i < list.size() ? list[i] : -1; }

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The header's images go after the rows' in one list, the toolkit's header
// drawing from the rows' small images; each is centred in the rows' size.
std::unique_ptr<wxImageList> RowAndHeaderImages(const ImageStrip& rows, const ImageStrip& header) {
  const ImageStrip& sized = rows.images.empty() ? header : rows;
  if (sized.images.empty() || sized.width <= 0 || sized.height <= 0) return nullptr;
  auto list = std::make_unique<wxImageList>(sized.width, sized.height, true,
                                            static_cast<int>(rows.images.size() + header.images.size()));
  for (const auto& pixels : rows.images) list->Add(ToWxBitmap(rows.width, rows.height, *pixels, rows.mask));
  for (const auto& pixels : header.images) {
    wxImage image = ToWxBitmap(header.width, header.height, *pixels, header.mask).ConvertToImage();
    if (!image.IsOk()) continue;
    image.Resize(wxSize(sized.width, sized.height),
                 wxPoint((sized.width - header.width) / 2, (sized.height - header.height) / 2));
    list->Add(wxBitmap(image));
  }
  return list;
}

int WxFormat(int format) {
  switch (format & 0x3) {
    case LVCFMT_RIGHT: return wxLIST_FORMAT_RIGHT;
    case LVCFMT_CENTER: return wxLIST_FORMAT_CENTRE;
    default: return wxLIST_FORMAT_LEFT;
  }
}

long ListStyle(DWORD style) {
  long out = wxBORDER_THEME;
  switch (style & LVS_TYPEMASK) {
    case LVS_REPORT: out |= wxLC_REPORT | wxLC_VIRTUAL; break;
    case LVS_LIST: out |= wxLC_LIST; break;
    // List goes down in columns; icons and small icons are the icon
    // grid's (controls_icons.cc).
    default: out |= wxLC_ICON | wxLC_ALIGN_LEFT; break;
  }
  if ((style & LVS_SINGLESEL) != 0) out |= wxLC_SINGLE_SEL;
  if ((style & LVS_NOCOLUMNHEADER) != 0) out |= wxLC_NO_HEADER;
  return out;
}

class ListView final : public Mirror {
 public:
  ListView(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    view_ = info.shown.style & LVS_TYPEMASK;
    report_ = view_ == LVS_REPORT;
    sort_header_ = (info.shown.style & LVS_NOSORTHEADER) == 0;
    list_ = new RowSource(parent, ListStyle(info.shown.style));
    // A list made without scroll bars shows none: a small one (two rows at
    // a window's foot) would otherwise lend them less room than the toolkit
    // draws them in, and they would take half its rows.
    if ((info.shown.style & LVS_NOSCROLL) != 0) list_->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    // The toolkit's list keeps the person's clicks and keys (Ctrl+click,
    // Shift+click, Ctrl+A, Space); the selection they leave goes to the
    // model whole once the toolkit has settled it.
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { NoteChoice(); });
    list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { NoteChoice(); });
    list_->GetTargetWindow()->Bind(wxEVT_LEFT_DOWN, &ListView::OnPress, this);
    list_->GetTargetWindow()->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      e.Skip();
      SyncSoon();
    });
    list_->GetTargetWindow()->Bind(wxEVT_KEY_DOWN, &ListView::OnKey, this);
    list_->GetTargetWindow()->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
      e.Skip();
      SyncSoon();
    });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
      if (applying_) return;
      const int row = static_cast<int>(e.GetIndex());
      Send([row](const ControlRef& r) { (void)automation::DoubleClickItem(r.top, r.id, row); });
    });
    // A right click counts once the button is up, as the model's list view
    // reports it: a context menu opened while the button was still down
    // took its release for a click outside and closed at once.
    list_->GetTargetWindow()->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
      e.Skip();
      int flags = 0;
      const int row = static_cast<int>(list_->HitTest(e.GetPosition(), flags));
      Send([row](const ControlRef& r) { (void)automation::RightClickItem(r.top, r.id, row); });
    });
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& e) { OnChecked(e, true); });
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& e) { OnChecked(e, false); });
    list_->Bind(wxEVT_LIST_COL_CLICK, &ListView::OnColumnClick, this);
    // The rows are drawn by the list's scrolled window, below its header.
    background_ = std::make_unique<TiledBackground>(list_->GetTargetWindow(), [list = list_] {
      return list->CalcScrolledPosition(wxPoint(0, 0));
    });
    drag_ = std::make_unique<ViewDrag>(
        list_->GetTargetWindow(), ref().top, [this](ModelAction action) { Send(std::move(action)); },
        [this](wxPoint at) -> ModelAction {
          int flags = 0;
          const long row = list_->HitTest(at, flags);
          return row >= 0 ? PressListRow(static_cast<int>(row)) : nullptr;
        });
  }
  wxWindow* widget() const override { return list_; }
  // The toolkit's list takes its view (icons, small icons, list, report)
  // as it is made: another view is another widget.
  bool Outgrown(const ShownState& now) const override { return (now.style & LVS_TYPEMASK) != view_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    applying_ = true;
    const WindowDetails& d = details();
    if (d.columns != previous_details().columns || d.ex_style != previous_details().ex_style ||
        !shown_once_) {
      ShowColumns(d);
    }
    const bool images_changed = d.image_list != previous_details().image_list ||
                                d.header_images != previous_details().header_images || !shown_once_;
    if (images_changed && !(shown_once_ && !report_ && ChangeImagesInPlace(d.image_list))) {
      images_ = report_ ? RowAndHeaderImages(d.image_list, d.header_images) : ToWxImages(d.image_list);
      list_->SetImageList(images_.get(), view_ == LVS_ICON ? wxIMAGE_LIST_NORMAL : wxIMAGE_LIST_SMALL);
    }
    if (images_changed && shown_once_ && d.columns == previous_details().columns) ShowColumns(d);
    const bool rows_changed = now.items != before.items || d.images != previous_details().images ||
                              now.checks != before.checks || now.values != before.values || !shown_once_;
    if (rows_changed) ShowRows(now, d);
    if (d.background != previous_details().background || !shown_once_) background_->Show(d.background);
    if (((now.style ^ before.style) & LVS_SINGLESEL) != 0) FollowSelectionStyle(now.style);
    // A selection the person made in the toolkit's list that is still on
    // its way to the model stays: the model's answer to an input of before
    // it (the focus a first click into a new view gives) would take the
    // click back. A press the model took itself (the drag watch's) changed
    // nothing here, so its answer shows.
    const bool choice_on_its_way = choice_made_ && !rows_changed;
    if (!InputPending() && !choice_on_its_way && (resync || rows_changed || now.selection != before.selection ||
                            d.focused_row != previous_details().focused_row)) {
      ShowSelection(now.selection, d.focused_row);
    }
    shown_once_ = true;
    applying_ = false;
  }

 private:
  void ShowColumns(const WindowDetails& d) {
    if (!report_) return;
    list_->EnableCheckBoxes((d.ex_style & LVS_EX_CHECKBOXES) != 0);
    const int header_base = static_cast<int>(d.image_list.images.size());
    const bool same_count = list_->GetColumnCount() == static_cast<int>(d.columns.size());
    if (!same_count) list_->DeleteAllColumns();
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
      wxListItem column;
      column.SetText(ToWx(d.columns[i].text));
      column.SetAlign(static_cast<wxListColumnFormat>(WxFormat(d.columns[i].format)));
      column.SetWidth(d.columns[i].width > 0 ? d.columns[i].width : wxLIST_AUTOSIZE);
      column.SetImage(d.columns[i].image >= 0 && static_cast<std::size_t>(d.columns[i].image) < d.header_images.images.size()
                          ? header_base + d.columns[i].image
                          : -1);
      if (same_count) {
        list_->SetColumn(static_cast<long>(i), column);
      } else {
        list_->InsertColumn(static_cast<long>(i), column);
      }
    }
  }

  // Only rows that differ from those shown are split and drawn again, and
  // the row count is set only when it changed, so a change to one row of a
  // large book costs one row.
  // Thumbnails come one by one: the images shown stay, those that changed
  // are replaced and new ones added, rather than the whole list made again
  // at each. False when the list must be made again (another size, fewer
  // images).
  bool ChangeImagesInPlace(const ImageStrip& now) {
    const ImageStrip& before = previous_details().image_list;
    if (images_ == nullptr || now.width != before.width || now.height != before.height || now.mask != before.mask ||
        now.images.size() < before.images.size() ||
        images_->GetImageCount() != static_cast<int>(before.images.size())) {
      return false;
    }
    for (std::size_t i = 0; i < now.images.size(); ++i) {
      if (i < before.images.size() && now.images[i] == before.images[i]) continue;
      const wxBitmap picture = ToWxBitmap(now.width, now.height, *now.images[i], now.mask);
      if (i < before.images.size()) {
        images_->Replace(static_cast<int>(i), picture);
      } else {
        images_->Add(picture);
      }
    }
    list_->Refresh();
    return true;
  }

  void ShowRows(const ShownState& now, const WindowDetails& d) {
    const std::size_t headers = std::min(d.columns.size(), now.items.size());
    const std::size_t count = now.items.size() - headers;
    const std::size_t before = lines_.size();
    lines_.resize(count);
    list_->rows.resize(count);
    std::vector<std::size_t> changed;
    for (std::size_t row = 0; row < count; ++row) {
      const std::string& line = now.items[headers + row];
      if (row < before && line == lines_[row] && At(d.images, row) == At(list_->images, row) &&
          At(now.checks, row) == At(list_->checks, row) && At(now.values, row) == At(list_->colours, row)) {
        continue;
      }
      lines_[row] = line;
      list_->rows[row] = SplitTabs(line);
      changed.push_back(row);
    }
    list_->images = d.images;
    list_->checks = now.checks;
    list_->colours = now.values;
    if (report_) {
      if (count != before) list_->SetItemCount(static_cast<long>(count));
      if (!changed.empty()) {
        list_->RefreshItems(static_cast<long>(changed.front()), static_cast<long>(changed.back()));
      }
      return;
    }
    for (std::size_t row : changed) {
      const wxString text = ToWx(list_->rows[row].front());
      if (static_cast<long>(row) < list_->GetItemCount()) {
        list_->SetItem(static_cast<long>(row), 0, text, At(d.images, row));
      } else {
        list_->InsertItem(static_cast<long>(row), text, At(d.images, row));
      }
    }
    for (std::size_t row : changed) list_->SetItemTextColour(static_cast<long>(row), list_->RowColour(static_cast<long>(row)));
    while (static_cast<std::size_t>(list_->GetItemCount()) > count) list_->DeleteItem(list_->GetItemCount() - 1);
  }

  // One or several selected rows, as the program changes it on a live
  // list: the toolkit's list reads the flag at each click and key, so the
  // flag alone changes, and the rows, their places and the focus stay.
  void FollowSelectionStyle(DWORD style) {
    const long flags = list_->GetWindowStyleFlag();
    const bool single = (style & LVS_SINGLESEL) != 0;
    list_->wxWindow::SetWindowStyleFlag(single ? flags | wxLC_SINGLE_SEL : flags & ~wxLC_SINGLE_SEL);
  }

  // The model's selection and focus. The focus first: the toolkit's list
  // takes its focused row for the one a single-selection list has
  // selected and for where Shift and the arrow keys go on from, so rows
  // the model moved (sorted, filled again) leave no stale row behind. A
  // model that selected rows and focused none (a row the program selected
  // after filling the list again) gives the toolkit its first selected
  // row: the keys go on from the row the person sees selected; one with
  // neither leaves the toolkit none.
  void ShowSelection(const std::vector<int>& selection, int focus) {
    if (focus < 0 && !selection.empty()) focus = selection.front();
    // Nothing focused nor selected (filled again): neither is the toolkit's
    // row, so the arrow keys start at the first row.
    if (focus < 0 && list_->GetFocusedItem() >= 0) {
      list_->SetItemState(list_->GetFocusedItem(), 0, wxLIST_STATE_FOCUSED);
    }
    if (focus >= 0 && focus < list_->GetItemCount() && focus != list_->GetFocusedItem()) {
      list_->SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    }
    for (long row = list_->GetFirstSelected(); row != -1; row = list_->GetNextSelected(row)) {
      if (!Contains(selection, static_cast<int>(row))) list_->Select(row, false);
    }
    for (int row : selection) {
      if (row < list_->GetItemCount() && !list_->IsSelected(row)) list_->Select(row, true);
    }
  }

  void OnPress(wxMouseEvent& e) {
    e.Skip();
    int flags = 0;
    const long row = list_->HitTest(e.GetPosition(), flags);
    plain_click_row_ = e.ControlDown() || e.ShiftDown() || row < 0 ? -1 : static_cast<int>(row);
    if (plain_click_row_ >= 0 && !list_->IsSelected(row)) KeepOnlyFocusedRowSelected();
  }

  // The toolkit's list, at a plain click on a row not selected and at a
  // plain arrow key, unselects only its focused row when one row is
  // selected: a row selected elsewhere (by the program, or left by a
  // Ctrl+click that unticked the focused row) would stay selected beside
  // the new one. Before such a press or key only the focused row stays
  // selected, so the toolkit leaves the one row the person chose.
  void KeepOnlyFocusedRowSelected() {
    if (list_->HasFlag(wxLC_SINGLE_SEL)) return;
    const long focused = list_->GetFocusedItem();
    for (long row = list_->GetFirstSelected(); row != -1; row = list_->GetNextSelected(row)) {
      if (row != focused) list_->Select(row, false);
    }
  }

  static bool MovesTheFocus(int key) {
    switch (key) {
      case WXK_UP: case WXK_DOWN: case WXK_LEFT: case WXK_RIGHT: case WXK_HOME: case WXK_END:
      case WXK_PAGEUP: case WXK_PAGEDOWN:
        return true;
      default:
        return false;
    }
  }

  // Ctrl+A selects every row of a multiple-selection list, as the
  // platform's list view does (the toolkit's list has no such key); a
  // window whose accelerators take Ctrl+A never lets it come here. A plain
  // arrow key leaves one row selected (KeepOnlyFocusedRowSelected), the
  // first when no row is focused.
  void OnKey(wxKeyEvent& e) {
    if (e.GetModifiers() == wxMOD_NONE && MovesTheFocus(e.GetKeyCode())) {
      // A list with no focused row (filled again since) takes the key
      // nowhere in the toolkit: the platform's starts at the first row.
      if (list_->GetFocusedItem() < 0 && list_->GetItemCount() > 0) {
        KeepOnlyFocusedRowSelected();
        list_->Focus(0);
        list_->Select(0, true);
        SyncSoon();
        return;
      }
      KeepOnlyFocusedRowSelected();
    }
    if (e.GetKeyCode() != 'A' || e.GetModifiers() != wxMOD_CONTROL || list_->HasFlag(wxLC_SINGLE_SEL)) {
      e.Skip();
      return;
    }
    for (long row = 0; row < list_->GetItemCount(); ++row) list_->Select(row, true);
    SyncSoon();
  }

  // The toolkit's list changed a row's selection: the person's doing,
  // unless the model's selection is being shown.
  void NoteChoice() {
    if (!applying_) choice_made_ = true;
    SyncSoon();
  }

  void SyncSoon() {
    if (applying_ || sync_due_) return;
    sync_due_ = true;
    list_->CallAfter([this] {
      sync_due_ = false;
      choice_made_ = false;
      SyncSelection();
    });
  }

  // A plain click that left its row alone selected is the model's click on
  // that row (NM_CLICK too); any other selection goes over as it stands.
  void SyncSelection() {
    std::vector<int> rows;
    for (long row = list_->GetFirstSelected(); row != -1; row = list_->GetNextSelected(row)) {
      rows.push_back(static_cast<int>(row));
    }
    const int clicked = std::exchange(plain_click_row_, -1);
    if (clicked >= 0 && rows == std::vector<int>{clicked}) {
      sent_ = rows;
      Send([clicked](const ControlRef& r) { (void)automation::Select(r.top, r.id, clicked); });
      return;
    }
    if (rows == (InputPending() ? sent_ : shown().selection)) return;
    sent_ = rows;
    const int focus = static_cast<int>(list_->GetFocusedItem());
    Send([rows, focus](const ControlRef& r) { (void)automation::SelectRows(r.top, r.id, rows, focus); });
  }

  void OnChecked(wxListEvent& e, bool checked) {
    if (applying_) return;
    const int row = static_cast<int>(e.GetIndex());
    Send([row, checked](const ControlRef& r) { (void)automation::SetItemCheck(r.top, r.id, row, checked); });
  }

  // A click on a column's header: HDN_ITEMCLICK, then LVN_COLUMNCLICK, to
  // the parent, as automation's ClickColumn sends them.
  void OnColumnClick(wxListEvent& e) {
    if (!sort_header_) return;
    const int column = e.GetColumn();
    Send([column](const ControlRef& r) { (void)automation::ClickColumn(r.top, r.id, column); });
  }

  RowSource* list_;
  std::vector<std::string> lines_;  // the rows shown, as the model's items
  std::unique_ptr<wxImageList> images_;
  std::unique_ptr<TiledBackground> background_;
  std::unique_ptr<ViewDrag> drag_;
  DWORD view_ = LVS_ICON;  // LVS_TYPEMASK of the style the widget was made with
  bool report_ = false;
  bool sort_header_ = true;
  bool shown_once_ = false;
  bool applying_ = false;
  bool sync_due_ = false;       // a SyncSelection is queued
  bool choice_made_ = false;    // the person changed the toolkit's selection since the last one
  int plain_click_row_ = -1;    // the row a press without Ctrl or Shift hit
  std::vector<int> sent_;       // the selection last sent to the model
};

// Tree nodes come as "<depth><+|-><text>" in walk order ('-': expanded).
struct Node {
  int depth = 0;
  bool expanded = false;
  std::string text;
};

Node ParseNode(const std::string& item) {
  Node node;
  std::size_t at = 0;
  while (at < item.size() && item[at] >= '0' && item[at] <= '9') {
    node.depth = node.depth * 10 + (item[at] - '0');
    ++at;
  }
  node.expanded = at < item.size() && item[at] == '-';
  node.text = at < item.size() ? item.substr(at + 1) : std::string();
  return node;
}

class TreeView final : public Mirror {
 public:
  TreeView(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    tree_ = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT |
                               wxTR_SINGLE | wxBORDER_THEME);
    // A press on a node gives the model's tree the keyboard before the
    // node's selection goes over, as the platform's tree view takes the
    // focus at the press: a box the selection brings up (a book that cannot
    // be read) hands the keyboard back to the tree that was clicked, not
    // to the control that had it before.
    tree_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      e.Skip();
      int flags = 0;
      if (!tree_->HitTest(e.GetPosition(), flags).IsOk()) return;
      Send([](const ControlRef& r) {
        (void)automation::OnWindowThread(r.top, [hwnd = r.hwnd](CWnd&) {
          if (CWnd* tree = CWnd::FromHandle(hwnd)) tree->SetFocus();
        });
      });
    });
    tree_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
      if (applying_ || !e.GetItem().IsOk()) return;
      Send([path = PathOf(e.GetItem())](const ControlRef& r) {
        (void)automation::SelectTreeItem(r.top, r.id, path);
      });
    });
    tree_->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
      if (!e.GetItem().IsOk()) return;
      Send([path = PathOf(e.GetItem())](const ControlRef& r) {
        (void)automation::RightClickTreeItem(r.top, r.id, path);
      });
    });
    // A person's expand button, key or double click asks the model, which
    // answers TVN_ITEMEXPANDING (a box reads its contents then, or refuses)
    // and shows the node open or closed in its next update; the toolkit's
    // own expansion waits for that, since a node with no children yet
    // would stay open and empty.
    tree_->Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& e) { OnExpand(e, true); });
    tree_->Bind(wxEVT_TREE_ITEM_COLLAPSING, [this](wxTreeEvent& e) { OnExpand(e, false); });
    drag_ = std::make_unique<ViewDrag>(
        tree_, ref().top, [this](ModelAction action) { Send(std::move(action)); },
        [this](wxPoint at) -> ModelAction {
          int flags = 0;
          const wxTreeItemId item = tree_->HitTest(at, flags);
          if (!item.IsOk() || (flags & wxTREE_HITTEST_ONITEM) == 0) return nullptr;
          const auto node = std::find(nodes_.begin(), nodes_.end(), item);
          return node != nodes_.end() ? PressTreeNode(static_cast<int>(node - nodes_.begin())) : nullptr;
        });
  }
  wxWindow* widget() const override { return tree_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    applying_ = true;
    const WindowDetails& d = details();
    const bool images_changed = d.image_list != previous_details().image_list || !shown_once_;
    if (images_changed) {
      images_ = ToWxImages(d.image_list);
      tree_->SetImageList(images_.get());
    }
    const bool nodes_changed = now.items != before.items || now.values != before.values ||
                               d.images != previous_details().images ||
                               d.selected_images != previous_details().selected_images ||
                               images_changed;
    if (nodes_changed) Rebuild(now.items, now.values, d);
    if (!InputPending() && (resync || nodes_changed || now.selection != before.selection)) {
      const int selected = now.selection.empty() ? -1 : now.selection.front();
      if (selected >= 0 && static_cast<std::size_t>(selected) < nodes_.size()) {
        tree_->SelectItem(nodes_[static_cast<std::size_t>(selected)]);
      } else {
        tree_->UnselectAll();
      }
    }
    if (resync || nodes_changed || now.drop_target != before.drop_target) ShowDropTarget(now.drop_target);
    shown_once_ = true;
    applying_ = false;
  }

 private:
  // `buttons`: each node's expand button (1 shown), which a node with an
  // announced child count has before its children are there.
  void Rebuild(const std::vector<std::string>& items, const std::vector<int>& buttons,
               const WindowDetails& d) {
    tree_->DeleteAllItems();
    nodes_.clear();
    drop_ = wxTreeItemId();
    std::vector<wxTreeItemId> parents{tree_->AddRoot(wxString())};
    std::vector<bool> expand;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Node node = ParseNode(items[i]);
      parents.resize(std::min<std::size_t>(parents.size(), static_cast<std::size_t>(node.depth) + 1));
      const int image = i < d.images.size() ? d.images[i] : -1;
      const int selected = i < d.selected_images.size() ? d.selected_images[i] : -1;
      wxTreeItemId id = tree_->AppendItem(parents.back(), ToWx(node.text), image, selected);
      nodes_.push_back(id);
      expand.push_back(node.expanded);
      parents.push_back(id);
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (i < buttons.size() && buttons[i] != 0) tree_->SetItemHasChildren(nodes_[i], true);
      if (expand[i] && tree_->ItemHasChildren(nodes_[i])) tree_->Expand(nodes_[i]);
    }
  }

  void ShowDropTarget(int node) {
    if (drop_.IsOk()) tree_->SetItemDropHighlight(drop_, false);
    drop_ = node >= 0 && static_cast<std::size_t>(node) < nodes_.size() ? nodes_[static_cast<std::size_t>(node)]
                                                                       : wxTreeItemId();
    if (drop_.IsOk()) tree_->SetItemDropHighlight(drop_, true);
  }

  std::vector<std::string> PathOf(wxTreeItemId item) const {
    std::vector<std::string> path;
    for (; item.IsOk() && item != tree_->GetRootItem(); item = tree_->GetItemParent(item)) {
      path.insert(path.begin(), FromWx(tree_->GetItemText(item)));
    }
    return path;
  }

  void OnExpand(wxTreeEvent& e, bool expand) {
    if (applying_ || !e.GetItem().IsOk()) return;
    e.Veto();
    Send([path = PathOf(e.GetItem()), expand](const ControlRef& r) {
      (void)automation::ExpandTreeItem(r.top, r.id, path, expand);
    });
  }

  wxTreeCtrl* tree_;
  std::unique_ptr<wxImageList> images_;
  std::vector<wxTreeItemId> nodes_;  // walk order
  wxTreeItemId drop_;                // the node drawn as a drag's target
  std::unique_ptr<ViewDrag> drag_;
  bool shown_once_ = false;
  bool applying_ = false;
};

}  // namespace

std::unique_ptr<Mirror> MakeListViewMirror(const WindowInfo& info, wxWindow* parent) {
  const DWORD view = info.shown.style & LVS_TYPEMASK;
  if (view == LVS_ICON || view == LVS_SMALLICON) return MakeIconViewMirror(info, parent);
  return std::make_unique<ListView>(info, parent);
}

std::unique_ptr<Mirror> MakeTreeViewMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<TreeView>(info, parent);
}

}  // namespace mfd::ui::wx
