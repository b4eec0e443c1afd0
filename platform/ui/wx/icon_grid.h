// A list view's icons (LVS_ICON) and small icons (LVS_SMALLICON), drawn by
// the backend (GUI thread): the toolkit's list sets its large icons out in
// one row or one column, never in rows that wrap at its right edge as the
// platform's icon view does, so a view of thumbnails would run off to the
// right, and it puts a small icon's label below its picture. Each item is a
// cell of its image with its label below (icons) or beside it (small
// icons), cut with "..." where it is longer than the cell; cells fill a row
// left to right, wrap to the next, and the grid scrolls down (the wheel
// too).
//
// A person's click selects as in the platform's view (Control toggles a
// row, Shift selects from the focused row, a plain click selects the row
// alone, a click beside every cell clears the selection); Control+A
// selects every row, the arrow keys move the focus (Shift extends the
// selection), Space selects the focused row. A single-selection grid
// takes each click and key as selecting one row. Each change of the selection
// a person makes calls `changed`; a double click calls `activated`.
#pragma once

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <functional>
#include <vector>

namespace mfd::ui::wx {

class IconGrid final : public wxScrolled<wxWindow> {
 public:
  struct Person {
    std::function<void(int plain_click_row)> changed;  // -1: not a plain click on a row
    std::function<void(int row)> activated;
  };
  // Where each item's label lies: below its picture, or beside it.
  enum class Labels { kBelow, kBeside };
  IconGrid(wxWindow* parent, Person person, Labels labels = Labels::kBelow);

  // The items' labels and images (index into `pictures`, -1: none).
  void ShowItems(std::vector<wxString> labels, std::vector<int> images);
  // The pictures, all of one size.
  void ShowPictures(std::vector<wxBitmap> pictures, wxSize size);
  // The selection and the focused row the program set (no `changed`
  // call); a focus of -1 is the first selected row (the keys go on from
  // the row the person sees selected), or none when none is (the arrow
  // keys then start at the first row).
  void ShowSelection(const std::vector<int>& rows, int focus = -1);

  // One selected row at a time, or several (as the list's style says).
  void SetSingleSelection(bool single) { single_ = single; }

  std::vector<int> Selection() const;
  int focused() const { return focused_; }
  int count() const { return static_cast<int>(labels_.size()); }
  const wxString& label(int row) const { return labels_[static_cast<std::size_t>(row)]; }
  // The item under a point of the client area, -1 for none.
  int HitTest(wxPoint client) const;
  // An item's cell in the client area as it is scrolled now.
  wxRect ItemRect(int row) const;
  wxSize CellSize() const;

 private:
  struct CellParts {
    wxPoint picture;
    wxRect label;
    int align = 0;  // of the label's text
  };
  CellParts PartsOf(const wxRect& cell) const;
  int Columns() const;
  void Relayout();
  void OnPaint(wxPaintEvent& event);
  void OnPress(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnKey(wxKeyEvent& event);
  void SelectRange(int row);
  void SelectOnly(int row);
  void MoveFocus(int row, bool extend);

  Person person_;
  Labels labels_at_;
  std::vector<wxString> labels_;
  std::vector<int> images_;
  std::vector<wxBitmap> pictures_;
  wxSize picture_size_{32, 32};
  std::vector<bool> selected_;
  int focused_ = -1;
  bool single_ = false;
};

}  // namespace mfd::ui::wx
