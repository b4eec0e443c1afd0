// A list view's widget in report mode: a virtual list that asks for the
// rows it shows (GUI thread). toolkit_view reads its row colours back.
#pragma once

#include <wx/listctrl.h>

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"
#include "platform/ui/wx/mirror.h"

namespace mfd::ui::wx {

// The rows the toolkit asks for while drawing.
class RowSource final : public wxListView {
 public:
  RowSource(wxWindow* parent, long style)
      : wxListView(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style) {}

  std::vector<std::vector<std::string>> rows;
  std::vector<int> images;
  std::vector<int> checks;
  std::vector<int> colours;  // COLORREF per row, as custom draw left it

  // A row's text colour (toolkit_view reads it back).
  wxColour RowColour(long row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= colours.size()) return GetTextColour();
    const auto c = static_cast<COLORREF>(colours[static_cast<std::size_t>(row)]);
    return wxColour(static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                    static_cast<unsigned char>(c >> 16));
  }

 protected:
  wxItemAttr* OnGetItemAttr(long row) const override {
    attr_.SetTextColour(RowColour(row));
    return &attr_;
  }
  wxString OnGetItemText(long row, long column) const override {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
    const auto& cells = rows[static_cast<std::size_t>(row)];
    return column >= 0 && static_cast<std::size_t>(column) < cells.size()
               ? ToWx(cells[static_cast<std::size_t>(column)])
               : wxString();
  }
  int OnGetItemImage(long row) const override {
    return row >= 0 && static_cast<std::size_t>(row) < images.size() ? images[static_cast<std::size_t>(row)]
                                                                     : -1;
  }
  bool OnGetItemIsChecked(long row) const override {
    return row >= 0 && static_cast<std::size_t>(row) < checks.size() &&
           checks[static_cast<std::size_t>(row)] != 0;
  }

 private:
  mutable wxItemAttr attr_;
};

}  // namespace mfd::ui::wx
