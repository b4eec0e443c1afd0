// Date-time pickers and IP-address fields. A change a person makes goes to
// the model as automation's SetText ("YYYY-MM-DD", "HH:MM:SS", "a.b.c.d"),
// which applies the model's rules and sends its notifications.

#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/eventfilter.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/date_time_fields.h"
#include "platform/ui/wx/controls.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

// Calls `typed` when a key goes down on `window`, before any of its
// handlers (the drop-down's own takes the window's events first).
class KeyWatch final : public wxEventFilter {
 public:
  KeyWatch(wxWindow* window, std::function<void()> typed) : window_(window), typed_(std::move(typed)) {
    wxEvtHandler::AddFilter(this);
  }
  ~KeyWatch() override { wxEvtHandler::RemoveFilter(this); }
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_KEY_DOWN && event.GetEventObject() == window_) typed_();
    return Event_Skip;
  }

 private:
  wxWindow* window_;
  std::function<void()> typed_;
};

// Date pickers: the toolkit's field with its drop-down calendar.
// values: {has value (0: GDT_VALID), year, month, day, hour, minute, second}.
class DatePicker final : public Mirror {
 public:
  DatePicker(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    const long none = (info.shown.style & DTS_SHOWNONE) != 0 ? wxDP_ALLOWNONE : 0;
    picker_ = new wxDatePickerCtrl(parent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                   wxDP_DROPDOWN | wxDP_SHOWCENTURY | none);
    picker_->Bind(wxEVT_DATE_CHANGED, &DatePicker::OnChanged, this);
    // Escape or Return with the calendar open closes the calendar (keeping
    // the day it shows), not the dialog.
    picker_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      const int key = e.GetKeyCode();
      const bool closing = key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
      wxComboCtrl* combo = Combo();
      if (!closing || combo == nullptr || !combo->IsPopupShown()) return e.Skip();
      combo->Dismiss();
    });
    // A day clicked is the choice: the calendar closes (the toolkit's
    // closes on a double click only). The calendar's own keys and its
    // month arrows move the selection without choosing; the toolkit hands
    // the calendar's clicks to no handler, so a change that is neither is
    // a click.
    if (wxCalendarCtrl* calendar = picker_->GetCalendar()) {
      keys_ = std::make_unique<KeyWatch>(calendar, [this] { Moving(keyed_); });
      calendar->Bind(wxEVT_CALENDAR_PAGE_CHANGED, [this](wxCalendarEvent& e) {
        e.Skip();
        Moving(month_turned_);
      });
      calendar->Bind(wxEVT_CALENDAR_SEL_CHANGED, [this](wxCalendarEvent& e) {
        e.Skip();
        if (keyed_ || month_turned_) return;
        picker_->CallAfter([this] {
          if (wxComboCtrl* combo = Combo(); combo != nullptr && combo->IsPopupShown()) combo->Dismiss();
        });
      });
    }
  }
  wxWindow* widget() const override { return picker_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (now.values.size() < 7 || InputPending() || (!resync && now.values == before.values)) return;
    const auto& v = now.values;
    wxDateTime value;
    if (v[0] == 0) {
      value.Set(static_cast<wxDateTime::wxDateTime_t>(v[3]), static_cast<wxDateTime::Month>(v[2] - 1), v[1]);
    }
    applying_ = true;
    if (value.IsValid() || picker_->HasFlag(wxDP_ALLOWNONE)) picker_->SetValue(value);
    applying_ = false;
  }

 private:
  wxComboCtrl* Combo() const {
    for (wxWindow* child : picker_->GetChildren()) {
      if (auto* combo = dynamic_cast<wxComboCtrl*>(child)) return combo;
    }
    return nullptr;
  }

  void OnChanged(wxDateEvent& e) {
    if (applying_) return;
    const wxDateTime value = e.GetDate();
    char text[32] = "";
    if (value.IsValid()) {
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", value.GetYear(), static_cast<int>(value.GetMonth()) + 1,
                    value.GetDay());
    }
    Send([text = std::string(text)](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
  }

  // Sets `flag` until the toolkit has handled the event under way.
  void Moving(bool& flag) {
    flag = true;
    picker_->CallAfter([&flag] { flag = false; });
  }

  wxDatePickerCtrl* picker_ = nullptr;
  std::unique_ptr<KeyWatch> keys_;
  bool applying_ = false;
  bool keyed_ = false;
  bool month_turned_ = false;
};

// The up-down arrows beside a time field: a click steps the field's
// current part. They never take the focus (the field keeps it).
class StepArrows final : public wxWindow {
 public:
  static constexpr int kWidth = 16;

  StepArrows(wxWindow* parent, std::function<void(int)> step)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kWidth, -1), wxBORDER_NONE), step_(std::move(step)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StepArrows::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { step_(e.GetY() < GetClientSize().y / 2 ? 1 : -1); });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { step_(e.GetY() < GetClientSize().y / 2 ? 1 : -1); });
  }
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int half = size.y / 2;
    wxRendererNative& renderer = wxRendererNative::Get();
    const int flags = IsEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED);
    renderer.DrawPushButton(this, dc, wxRect(0, 0, size.x, half), flags);
    renderer.DrawPushButton(this, dc, wxRect(0, half, size.x, size.y - half), flags);
    const wxColour ink = wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
    dc.SetPen(wxPen(ink));
    dc.SetBrush(wxBrush(ink));
    const int mid = size.x / 2, tip = std::max(2, std::min(4, half / 3));
    const wxPoint up[] = {{mid - tip, half / 2 + tip / 2}, {mid + tip, half / 2 + tip / 2}, {mid, half / 2 - tip / 2}};
    const int low = half + (size.y - half) / 2;
    const wxPoint down[] = {{mid - tip, low - tip / 2}, {mid + tip, low - tip / 2}, {mid, low + tip / 2}};
    dc.DrawPolygon(3, up);
    dc.DrawPolygon(3, down);
  }

  std::function<void(int)> step_;
};

// Time pickers: a box showing the value after the model's picture, edited
// part by part as the control does it (the current part selected).
// values as a date picker's; items: {picture, morning marker, afternoon
// marker}.
class TimeField final : public Mirror {
 public:
  TimeField(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    edit_ = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    edit_->Bind(wxEVT_KEY_DOWN, &TimeField::OnKey, this);
    // Focus from the keyboard or the program starts at the first part (the
    // toolkit would select everything); a click then picks its part.
    edit_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      if (!clicked_) fields_.SelectFirst();
      edit_->CallAfter([this] { ShowFields(); });
    });
    edit_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      e.Skip();
      clicked_ = true;
      long at = -1;
      if (edit_->HitTest(e.GetPosition(), &at) == wxTE_HT_UNKNOWN) at = -1;
      edit_->CallAfter([this, at] {
        clicked_ = false;
        fields_.SelectAt(static_cast<int>(at >= 0 ? at : edit_->GetInsertionPoint()));
        ShowFields();
      });
    });
    if ((info.shown.style & DTS_UPDOWN) != 0) {
      arrows_ = new StepArrows(parent, [this](int delta) {
        // A click on the arrows of a field without the focus steps its
        // first part and gives it the focus, as a click on its text does.
        if (wxWindow::FindFocus() != edit_) {
          fields_.SelectFirst();
          clicked_ = true;
          edit_->SetFocus();
          edit_->CallAfter([this] { clicked_ = false; });
        }
        const bool changed = fields_.Step(delta);
        ShowFields();
        if (changed) SendValue();
      });
    }
  }
  wxWindow* widget() const override { return edit_; }
  void DestroyWidget() override {
    if (arrows_ != nullptr) arrows_->Destroy();
    Mirror::DestroyWidget();
  }
  void FocusShown() override {
    fields_.SelectFirst();
    ShowFields();
  }

 protected:
  void ShowText(const std::string&, bool) override {}

  void Place(const RECT& rect) override {
    const int arrows = arrows_ != nullptr ? StepArrows::kWidth : 0;
    const int width = std::max(0, static_cast<int>(rect.right - rect.left) - arrows);
    const int height = rect.bottom - rect.top;
    edit_->SetSize(rect.left, rect.top, width, height);
    if (arrows_ != nullptr) arrows_->SetSize(rect.left + width, rect.top, arrows, height);
  }

  void ShowVisible(bool visible) override {
    edit_->Show(visible);
    if (arrows_ != nullptr) arrows_->Show(visible);
  }

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (arrows_ != nullptr) arrows_->Enable((now.style & WS_DISABLED) == 0);
    if (now.values.size() < 7 || now.items.size() < 3) return;
    const bool new_picture = now.items != picture_;
    if (new_picture) {
      picture_ = now.items;
      fields_ = DateTimeFields(picture_[0], picture_[1], picture_[2]);
    }
    if (InputPending() || (!resync && !new_picture && now.values == before.values)) return;
    const auto& v = now.values;
    if (v[0] == 0) {
      SYSTEMTIME t{};
      t.wYear = static_cast<WORD>(v[1]), t.wMonth = static_cast<WORD>(v[2]), t.wDay = static_cast<WORD>(v[3]);
      t.wHour = static_cast<WORD>(v[4]), t.wMinute = static_cast<WORD>(v[5]), t.wSecond = static_cast<WORD>(v[6]);
      fields_.SetValue(t);
    }
    ShowFields();
  }

 private:
  void ShowFields() {
    const wxString text = ToWx(fields_.Text());
    if (edit_->GetValue() != text) edit_->ChangeValue(text);
    if (wxWindow::FindFocus() != edit_) return;
    const auto [from, to] = fields_.CurrentRange();
    edit_->SetSelection(from, to);
  }

  void OnKey(wxKeyEvent& e) {
    if (e.HasAnyModifiers()) return e.Skip();
    const int code = e.GetKeyCode();
    bool changed = false;
    switch (code) {
      case WXK_UP:
      case WXK_NUMPAD_UP: changed = fields_.Step(1); break;
      case WXK_DOWN:
      case WXK_NUMPAD_DOWN: changed = fields_.Step(-1); break;
      case WXK_LEFT:
      case WXK_NUMPAD_LEFT: fields_.SelectPrevious(); break;
      case WXK_RIGHT:
      case WXK_NUMPAD_RIGHT: fields_.SelectNext(); break;
      case WXK_HOME:
      case WXK_NUMPAD_HOME: fields_.SelectFirst(); break;
      case WXK_END:
      case WXK_NUMPAD_END:
        while (fields_.SelectNext()) {
        }
        break;
      default:
        if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) {
          changed = fields_.Type(static_cast<char>('0' + code - WXK_NUMPAD0));
        } else if (code > ' ' && code < 127) {
          changed = fields_.Type(static_cast<char>(code));
        } else {
          return e.Skip();  // Tab, Return, Escape: the dialog's
        }
    }
    ShowFields();
    if (changed) SendValue();
  }

  void SendValue() {
    const SYSTEMTIME& t = fields_.value();
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    Send([text = std::string(text)](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
  }

  wxTextCtrl* edit_;
  StepArrows* arrows_ = nullptr;
  bool clicked_ = false;  // a click's part is still to be picked
  std::vector<std::string> picture_;
  DateTimeFields fields_{"", "", ""};
};

// values: {fields filled, a, b, c, d}.
class IpAddress final : public Mirror {
 public:
  IpAddress(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    edit_ = new wxTextCtrl(parent, wxID_ANY);
    edit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      const std::string text = FromWx(edit_->GetValue());
      // Only whole addresses (or none) go to the model while typing.
      unsigned a, b, c, d;
      char end;
      if (!text.empty() && std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &end) != 4) return;
      Send([text](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
    });
  }
  wxWindow* widget() const override { return edit_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (now.values.size() < 5 || InputPending() || (!resync && now.values == before.values)) return;
    const auto& v = now.values;
    const wxString text =
        v[0] == 0 ? wxString() : wxString::Format("%d.%d.%d.%d", v[1], v[2], v[3], v[4]);
    if (edit_->GetValue() != text) edit_->ChangeValue(text);
  }

 private:
  wxTextCtrl* edit_;
};

}  // namespace

std::unique_ptr<Mirror> MakeDateTimeMirror(const WindowInfo& info, wxWindow* parent) {
  if ((info.shown.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return std::make_unique<TimeField>(info, parent);
  return std::make_unique<DatePicker>(info, parent);
}

std::unique_ptr<Mirror> MakeIpAddressMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<IpAddress>(info, parent);
}

}  // namespace mfd::ui::wx
