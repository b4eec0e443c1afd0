/*
 * Lays items out as cells that wrap at the client width, paints them and keeps which are selected
 * and focused. No cell position is stored: painting, hit testing and scrolling to a row ask
 * ItemRect, which works it out from the picture size, the font, the client width and the scroll
 * position. New items, new pictures and a new window size therefore end in Relayout, while a
 * change of selection only repaints. selected_ holds one flag per label, which lets the other
 * methods index both by row. Mouse and key handlers update the flags and the focused row first and
 * report through person_ last; the Show calls report nothing.
 */
#include "platform/ui/wx/icon_grid.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <utility>

namespace mfd::ui::wx {
namespace {

constexpr int kMargin = 6;       // around the grid and between cells
constexpr int kLabelLines = 1;   // of text below each picture
// Keeps room for a label under small pictures: a picture 16 wide would give a cell of only 16 + 6
// = 22.
constexpr int kLeastCellWidth = 64;
// A label beside its picture: as wide as the platform's small icons'.
constexpr int kBesideLabelWidth = 120;
constexpr int kBesideGap = 4;  // between a picture and the label beside it

}  // namespace

// wxWANTS_CHARS brings the arrow keys to OnKey, where a dialog would otherwise use them to move
// between controls.
IconGrid::IconGrid(wxWindow* parent, Person person, Labels labels)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxVSCROLL | wxBORDER_THEME | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      person_(std::move(person)),
      labels_at_(labels) {
  // wxAutoBufferedPaintDC in OnPaint needs this style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
  ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
  Bind(wxEVT_PAINT, &IconGrid::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Lets the scrolled window's own size handling run too.
    e.Skip();
    Relayout();
  });
  Bind(wxEVT_LEFT_DOWN, &IconGrid::OnPress, this);
  Bind(wxEVT_LEFT_DCLICK, &IconGrid::OnDoubleClick, this);
  Bind(wxEVT_KEY_DOWN, &IconGrid::OnKey, this);
}

// Selection and focus stay with the row number, not the label. Going from 5 rows to 3 drops the
// flags of rows 3 and 4 and moves a focus on 4 to 2; an empty list leaves the focus at -1. Added
// rows start unselected.
void IconGrid::ShowItems(std::vector<wxString> labels, std::vector<int> images) {
  labels_ = std::move(labels);
  images_ = std::move(images);
  selected_.resize(labels_.size(), false);
  if (focused_ >= count()) focused_ = count() - 1;
  Relayout();
}

void IconGrid::ShowPictures(std::vector<wxBitmap> pictures, wxSize size) {
  pictures_ = std::move(pictures);
  // A size without area keeps the earlier one, so cells stay usable.
  if (size.x > 0 && size.y > 0) picture_size_ = size;
  Relayout();
}

void IconGrid::ShowSelection(const std::vector<int>& rows, int focus) {
  std::fill(selected_.begin(), selected_.end(), false);
  for (int row : rows) {
    // Rows outside the list are passed over, since the program's rows need not match the items
    // shown.
    if (row >= 0 && row < count()) selected_[static_cast<std::size_t>(row)] = true;
  }
  // The first in the order given, not the lowest; if that row is out of range the focus becomes
  // -1.
  if (focus < 0 && !rows.empty()) focus = rows.front();
  focused_ = focus >= 0 && focus < count() ? focus : -1;
  Refresh();
}

std::vector<int> IconGrid::Selection() const {
  std::vector<int> rows;
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    if (selected_[i]) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

wxSize IconGrid::CellSize() const {
  if (labels_at_ == Labels::kBeside) {
    return wxSize(picture_size_.x + kBesideGap + kBesideLabelWidth,
                  std::max(picture_size_.y, GetCharHeight() + 2) + kMargin / 2);
  }
  // With a 32x32 picture and a character height of 16 this is 64 by 32 + 6 + 16 + 6 = 60.
  return wxSize(std::max(kLeastCellWidth, picture_size_.x + kMargin),
                picture_size_.y + kMargin + GetCharHeight() * kLabelLines + kMargin);
}

// Where an item's picture and label lie in its cell.
IconGrid::CellParts IconGrid::PartsOf(const wxRect& cell) const {
  CellParts parts;
  if (labels_at_ == Labels::kBeside) {
    parts.picture = wxPoint(cell.x, cell.y + (cell.height - picture_size_.y) / 2);
    const int left = cell.x + picture_size_.x + kBesideGap;
    // GetRight is the last pixel inside the cell, hence the + 1; the label gets exactly
    // kBesideLabelWidth.
    parts.label = wxRect(left, cell.y + (cell.height - GetCharHeight() - 2) / 2, cell.GetRight() + 1 - left,
                         GetCharHeight() + 2);
    parts.align = wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL;
    return parts;
  }
  parts.picture = wxPoint(cell.x + (cell.width - picture_size_.x) / 2, cell.y + kMargin / 2);
  parts.label = wxRect(cell.x, parts.picture.y + picture_size_.y + kMargin / 2, cell.width, GetCharHeight() + 2);
  parts.align = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP;
  return parts;
}

int IconGrid::Columns() const {
  // A client width of 300 with cells 64 wide gives 294 / 70 = 4. At least 1, even in a window
  // narrower than a cell, because ItemRect and Relayout divide by it.
  return std::max(1, (GetClientSize().x - kMargin) / (CellSize().x + kMargin));
}

wxRect IconGrid::ItemRect(int row) const {
  const wxSize cell = CellSize();
  const int across = Columns();
  const wxPoint at(kMargin + (row % across) * (cell.x + kMargin), kMargin + (row / across) * (cell.y + kMargin));
  return wxRect(CalcScrolledPosition(at), cell);
}

int IconGrid::HitTest(wxPoint client) const {
  // The margins between cells belong to no item, so a click there counts as beside every cell.
  for (int row = 0; row < count(); ++row) {
    if (ItemRect(row).Contains(client)) return row;
  }
  return -1;
}

void IconGrid::Relayout() {
  const wxSize cell = CellSize();
  // Rounded up, so a part-filled last line counts: 9 items in 4 columns make (9 + 3) / 4 = 3
  // lines.
  const int rows = (count() + Columns() - 1) / Columns();
  SetVirtualSize(GetClientSize().x, kMargin + rows * (cell.y + kMargin));
  // One scroll unit is about a quarter of a line; MoveFocus converts pixels to these units.
  SetScrollRate(0, std::max(1, (cell.y + kMargin) / 4));
  Refresh();
}

void IconGrid::OnPaint(wxPaintEvent&) {
  // The DC is left unshifted because ItemRect already allows for scrolling; shifting both would
  // move the cells twice.
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  // Set before the loop, as Ellipsize measures the labels with the DC's font.
  dc.SetFont(GetFont());
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour highlight_text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  const wxColour text = GetForegroundColour();
  for (int row = 0; row < count(); ++row) {
    const wxRect cell = ItemRect(row);
    if (cell.GetBottom() < 0 || cell.GetTop() > GetClientSize().y) continue;
    const bool selected = selected_[static_cast<std::size_t>(row)];
    // images_ may be shorter than labels_; a row without an entry has no picture.
    const int image = static_cast<std::size_t>(row) < images_.size() ? images_[static_cast<std::size_t>(row)] : -1;
    const CellParts parts = PartsOf(cell);
    // Items and pictures arrive in separate calls, so an index may have no picture yet; the label
    // is drawn regardless.
    if (image >= 0 && static_cast<std::size_t>(image) < pictures_.size() && pictures_[static_cast<std::size_t>(image)].IsOk()) {
      dc.DrawBitmap(pictures_[static_cast<std::size_t>(image)], parts.picture, true);
    }
    const wxRect& label = parts.label;
    if (selected) {
      dc.SetBrush(wxBrush(highlight));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(label);
    }
    dc.SetTextForeground(selected ? highlight_text : text);
    const wxString shown = wxControl::Ellipsize(labels_[static_cast<std::size_t>(row)], dc, wxELLIPSIZE_END, label.width);
    dc.DrawLabel(shown, label, parts.align);
    if (row == focused_ && HasFocus()) {
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
      dc.DrawRectangle(label);
    }
  }
}

void IconGrid::SelectOnly(int row) {
  // Takes -1 to clear the selection; any other row must be below count(). The focused row is left
  // to the caller.
  std::fill(selected_.begin(), selected_.end(), false);
  if (row >= 0) selected_[static_cast<std::size_t>(row)] = true;
}

// From the focused row to `row`, the rest left.
void IconGrid::SelectRange(int row) {
  // The focused row stays put as the anchor: with the focus on 6, Shift and row 2 selects 2 to 6,
  // and Shift and row 8 then selects 6 to 8. With no focus the row is selected alone.
  const int anchor = focused_ >= 0 ? focused_ : row;
  for (int i = 0; i < count(); ++i) selected_[static_cast<std::size_t>(i)] = i >= std::min(anchor, row) && i <= std::max(anchor, row);
}

void IconGrid::OnPress(wxMouseEvent& event) {
  event.Skip();  // the focus, and a drag's watch
  SetFocus();
  const int row = HitTest(event.GetPosition());
  int plain = -1;
  // A single-selection grid ignores both keys, so such a click counts as a plain one.
  const bool control = event.ControlDown() && !single_;
  const bool shift = event.ShiftDown() && !single_;
  if (row < 0) {
    if (!control && !shift) SelectOnly(-1);
  } else if (control) {
    selected_[static_cast<std::size_t>(row)] = !selected_[static_cast<std::size_t>(row)];
    focused_ = row;
  } else if (shift) {
    SelectRange(row);
  } else {
    SelectOnly(row);
    focused_ = row;
    plain = row;
  }
  Refresh();
  // Called last, so the callback can read the new selection, and for every press, even one that
  // changed nothing.
  if (person_.changed) person_.changed(plain);
}

void IconGrid::OnDoubleClick(wxMouseEvent& event) {
  const int row = HitTest(event.GetPosition());
  if (row >= 0 && person_.activated) person_.activated(row);
}

void IconGrid::MoveFocus(int row, bool extend) {
  // Needs at least one item, which OnKey ensures. Clamping lets callers step past either end: Up
  // from row 2 in 4 columns asks for -2 and lands on 0.
  row = std::clamp(row, 0, count() - 1);
  extend = extend && !single_;
  if (extend) {
    SelectRange(row);
  } else {
    SelectOnly(row);
  }
  if (!extend) focused_ = row;
  const wxRect cell = ItemRect(row);
  int unit_x = 0, unit_y = 1;
  GetScrollPixelsPerUnit(&unit_x, &unit_y);
  const wxPoint top = CalcUnscrolledPosition(cell.GetTopLeft());
  if (cell.GetTop() < 0) Scroll(-1, top.y / std::max(1, unit_y));
  if (cell.GetBottom() > GetClientSize().y) {
    // Rounded up so the whole cell shows: a top of 300, height 60, view 200 and unit 16 give 160 /
    // 16 + 1 = 11 units. The -1 leaves the horizontal position alone.
    Scroll(-1, (top.y + cell.height - GetClientSize().y) / std::max(1, unit_y) + 1);
  }
  Refresh();
  if (person_.changed) person_.changed(-1);
}

void IconGrid::OnKey(wxKeyEvent& event) {
  if (count() == 0) {
    event.Skip();
    return;
  }
  const int at = focused_ >= 0 ? focused_ : 0;
  const bool shift = event.ShiftDown();
  const int key = event.GetKeyCode();
  // With no focused row the arrow keys start at the first row.
  if (focused_ < 0 && (key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN)) {
    MoveFocus(0, false);
    return;
  }
  switch (key) {
    case 'A':
      // Control must be the only modifier; otherwise the key is passed on.
      if (event.GetModifiers() != wxMOD_CONTROL || single_) break;
      std::fill(selected_.begin(), selected_.end(), true);
      Refresh();
      if (person_.changed) person_.changed(-1);
      return;
    case WXK_SPACE:
      // Control+Space toggles the row; without Control a selected row stays selected.
      if (event.ControlDown() && !single_) {
        selected_[static_cast<std::size_t>(at)] = !selected_[static_cast<std::size_t>(at)];
      } else {
        selected_[static_cast<std::size_t>(at)] = true;
      }
      focused_ = at;
      Refresh();
      if (person_.changed) person_.changed(-1);
      return;
    case WXK_LEFT: MoveFocus(at - 1, shift); return;
    case WXK_RIGHT: MoveFocus(at + 1, shift); return;
    case WXK_UP: MoveFocus(at - Columns(), shift); return;
    case WXK_DOWN: MoveFocus(at + Columns(), shift); return;
    case WXK_HOME: MoveFocus(0, shift); return;
    case WXK_END: MoveFocus(count() - 1, shift); return;
    default: break;
  }
  event.Skip();
}

}  // namespace mfd::ui::wx
