// A date-time picker's box: the value after the model's picture, edited
// part by part, with a date's drop-down calendar (GUI thread).
#pragma once

#include <wx/textctrl.h>

class wxGenericCalendarCtrl;

namespace mfd::ui::wx {

class PickerBox final : public wxTextCtrl {
 public:
  explicit PickerBox(wxWindow* parent)
      : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY) {}

  // The drop-down calendar while it is open; null otherwise.
  wxGenericCalendarCtrl* open_calendar = nullptr;
};

}  // namespace mfd::ui::wx
