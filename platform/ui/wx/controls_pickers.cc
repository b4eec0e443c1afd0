// Date-time pickers and IP-address fields. A change a person makes goes to
// the model as automation's SetText ("YYYY-MM-DD", "HH:MM:SS", "a.b.c.d"),
// which applies the model's rules and sends its notifications.

#include <wx/calctrl.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/generic/calctrlg.h>
#include <wx/popupwin.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/controls/date_time_fields.h"
#include "platform/ui/controls/ip_address_ctrl.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/picker_box.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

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

// The button beside a date field that opens its calendar. It never takes
// the focus (the field keeps it).
class DropButton final : public wxWindow {
 public:
  static constexpr int kWidth = 18;

  DropButton(wxWindow* parent, std::function<void()> pressed)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kWidth, -1), wxBORDER_NONE),
        pressed_(std::move(pressed)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      const int flags = IsEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED);
      wxRendererNative::Get().DrawComboBoxDropButton(this, dc, wxRect(GetClientSize()), flags);
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { pressed_(); });
  }
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  std::function<void()> pressed_;
};

wxDateTime ToDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return wxDefaultDateTime;
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year);
}

// A date field's drop-down calendar: days outside the model's range are
// shown greyed (the calendar's own drawing) and neither clicks nor keys
// reach them. A day clicked, or Return, is the choice; Escape closes it
// only.
class CalendarPopup final : public wxPopupTransientWindow {
 public:
  CalendarPopup(wxWindow* owner, std::function<void(const wxDateTime&)> chosen, std::function<void()> closed)
      : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), chosen_(std::move(chosen)), closed_(std::move(closed)) {
    calendar_ = new wxGenericCalendarCtrl(this, wxID_ANY, wxDefaultDateTime, wxPoint(0, 0), wxDefaultSize,
                                          wxCAL_SEQUENTIAL_MONTH_SELECTION);
    SetClientSize(calendar_->GetBestSize());
    calendar_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      e.Skip();
      wxDateTime day;
      if (calendar_->HitTest(e.GetPosition(), &day) != wxCAL_HITTEST_DAY || !Allowed(day)) return;
      calendar_->CallAfter([this, day] { Choose(day); });
    });
    // The calendar's keys are taken before the dialog's (Escape and Return
    // never reach it while the calendar is open).
    calendar_->Bind(wxEVT_CHAR_HOOK, &CalendarPopup::OnKey, this);
  }

  wxGenericCalendarCtrl* calendar() const { return calendar_; }

  // Opens below `field` (its right edge with the field's when `right`), on
  // `day`, with the days from `first` to `last` (either may be invalid:
  // open-ended) to choose from.
  void Open(wxWindow* field, bool right, const wxDateTime& day, const wxDateTime& first, const wxDateTime& last) {
    calendar_->SetDateRange(first, last);
    if (day.IsValid()) calendar_->SetDate(day);
    const wxRect place = field->GetScreenRect();
    const wxSize size = GetSize();
    const wxSize screen = wxGetDisplaySize();
    int x = right ? place.GetRight() + 1 - size.x : place.x;
    x = std::max(0, std::min(x, screen.x - size.x));
    int y = place.GetBottom() + 1;
    if (y + size.y > screen.y) y = std::max(0, place.y - size.y);  // above when there is no room below
    Move(x, y);
    Popup(calendar_);
  }

 private:
  bool Allowed(const wxDateTime& day) const {
    wxDateTime first, last;
    calendar_->GetDateRange(&first, &last);
    return (!first.IsValid() || day >= first) && (!last.IsValid() || day <= last);
  }

  // Escape closes the calendar, Return chooses its day; its moves are kept
  // to the allowed days: a day outside them is not reached.
  void OnKey(wxKeyEvent& e) {
    const wxDateTime day = calendar_->GetDate();
    wxDateTime to;
    switch (e.GetKeyCode()) {
      case WXK_ESCAPE:
        Dismiss();
        closed_();
        return;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: return Choose(day);
      case WXK_LEFT: to = day - wxDateSpan::Day(); break;
      case WXK_RIGHT: to = day + wxDateSpan::Day(); break;
      case WXK_UP: to = day - wxDateSpan::Week(); break;
      case WXK_DOWN: to = day + wxDateSpan::Week(); break;
      case WXK_PAGEUP: to = day - wxDateSpan::Month(); break;
      case WXK_PAGEDOWN: to = day + wxDateSpan::Month(); break;
      case WXK_HOME: to = wxDateTime(day).SetDay(1); break;
      case WXK_END: to = wxDateTime(day).SetToLastMonthDay(); break;
      default: return e.DoAllowNextEvent();
    }
    if (Allowed(to)) calendar_->SetDate(to);
  }

  void Choose(const wxDateTime& day) {
    Dismiss();
    chosen_(day);
    closed_();
  }
  void OnDismiss() override { closed_(); }

  wxGenericCalendarCtrl* calendar_;
  std::function<void(const wxDateTime&)> chosen_;
  std::function<void()> closed_;
};

// Date-time pickers: a box showing the value after the model's picture,
// edited part by part as the control does it (the current part selected),
// with up-down arrows (DTS_UPDOWN) or, for a date, a drop-down calendar.
// values: {has value (0: GDT_VALID), year, month, day, hour, minute, second,
// GDTR_ flags, first year, month, day, last year, month, day}; items:
// {picture, morning marker, afternoon marker}.
class PickerField final : public Mirror {
 public:
  PickerField(const WindowInfo& info, wxWindow* parent)
      : Mirror(info), time_((info.shown.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
    edit_ = new PickerBox(parent);
    edit_->Bind(wxEVT_KEY_DOWN, &PickerField::OnKey, this);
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
        TakeFocus();
        const bool changed = fields_.Step(delta);
        ShowFields();
        if (changed) SendValue();
      });
      button_ = arrows_;
    } else if (!time_) {
      // The field takes the focus when the calendar closes: taking it
      // before would take it from the open calendar.
      button_ = new DropButton(parent, [this] { OpenCalendar(); });
    }
  }
  wxWindow* widget() const override { return edit_; }
  void DestroyWidget() override {
    if (popup_ != nullptr) popup_->Destroy();
    if (button_ != nullptr) button_->Destroy();
    Mirror::DestroyWidget();
  }
  void FocusShown() override {
    fields_.SelectFirst();
    ShowFields();
  }

 protected:
  void ShowText(const std::string&, bool) override {}

  void Place(const RECT& rect) override {
    const int side = button_ == nullptr ? 0 : button_->GetMinSize().x;
    const int width = std::max(0, static_cast<int>(rect.right - rect.left) - side);
    const int height = rect.bottom - rect.top;
    edit_->SetSize(rect.left, rect.top, width, height);
    if (button_ != nullptr) button_->SetSize(rect.left + width, rect.top, side, height);
  }

  void ShowVisible(bool visible) override {
    edit_->Show(visible);
    if (button_ != nullptr) button_->Show(visible);
  }

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (button_ != nullptr) button_->Enable((now.style & WS_DISABLED) == 0);
    if (now.values.size() < 14 || now.items.size() < 3) return;
    const auto& v = now.values;
    first_ = (v[7] & GDTR_MIN) != 0 ? ToDate(v[8], v[9], v[10]) : wxDefaultDateTime;
    last_ = (v[7] & GDTR_MAX) != 0 ? ToDate(v[11], v[12], v[13]) : wxDefaultDateTime;
    const bool new_picture = now.items != picture_;
    if (new_picture) {
      picture_ = now.items;
      fields_ = DateTimeFields(picture_[0], picture_[1], picture_[2]);
    }
    if (InputPending() || (!resync && !new_picture && now.values == before.values)) return;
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

  // A click beside a field without the focus works on its first part and
  // gives it the focus, as a click on its text does.
  void TakeFocus() {
    if (wxWindow::FindFocus() == edit_) return;
    fields_.SelectFirst();
    clicked_ = true;
    edit_->SetFocus();
    edit_->CallAfter([this] { clicked_ = false; });
  }

  void OpenCalendar() {
    if (popup_ == nullptr) {
      popup_ = new CalendarPopup(
          edit_, [this](const wxDateTime& day) { ChooseDay(day); },
          [this] {
            edit_->open_calendar = nullptr;
            if (edit_->IsShownOnScreen()) edit_->SetFocus();
          });
    }
    const SYSTEMTIME& t = fields_.value();
    popup_->Open(edit_, (style() & DTS_RIGHTALIGN) != 0, ToDate(t.wYear, t.wMonth, t.wDay), first_, last_);
    edit_->open_calendar = popup_->calendar();
  }

  void ChooseDay(const wxDateTime& day) {
    SYSTEMTIME t = fields_.value();
    t.wYear = static_cast<WORD>(day.GetYear());
    t.wMonth = static_cast<WORD>(static_cast<int>(day.GetMonth()) + 1);
    t.wDay = static_cast<WORD>(day.GetDay());
    fields_.SetValue(t);
    ShowFields();
    SendValue();
  }

  void OnKey(wxKeyEvent& e) {
    const int code = e.GetKeyCode();
    // F4 or Alt+Down opens a date's calendar.
    if (button_ != nullptr && button_ != arrows_ &&
        ((code == WXK_F4 && !e.HasAnyModifiers()) || (code == WXK_DOWN && e.GetModifiers() == wxMOD_ALT))) {
      return OpenCalendar();
    }
    if (e.HasAnyModifiers()) return e.Skip();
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

  // The value as automation's text: the model applies its rules (a date
  // outside the range is refused, and the field shows the model's again).
  void SendValue() {
    const SYSTEMTIME& t = fields_.value();
    char text[32];
    if (time_) {
      std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.wHour, t.wMinute, t.wSecond);
    } else {
      std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.wYear % 10000u, t.wMonth % 100u, t.wDay % 100u);
    }
    Send([text = std::string(text)](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
  }

  const bool time_;
  PickerBox* edit_;
  StepArrows* arrows_ = nullptr;
  wxWindow* button_ = nullptr;  // the arrows or the calendar's button
  CalendarPopup* popup_ = nullptr;
  bool clicked_ = false;  // a click's part is still to be picked
  std::vector<std::string> picture_;
  DateTimeFields fields_{"", "", ""};
  wxDateTime first_, last_;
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
    edit_->Bind(wxEVT_CHAR, &IpAddress::OnChar, this);
    // A click places the caret where the person means it.
    edit_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      made_.reset();
      e.Skip();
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
  // Digits and points follow the address control's rules (a full part is
  // typed over); other characters are not taken; editing keys, Tab and
  // Return are the toolkit's and the dialog's.
  void OnChar(wxKeyEvent& e) {
    const int code = e.GetKeyCode();
    if (e.HasAnyModifiers() || code < ' ' || code >= 127) return e.Skip();
    long from = 0, to = 0;
    edit_->GetSelection(&from, &to);
    IpFieldEdit now{FromWx(edit_->GetValue()), static_cast<std::size_t>(std::max(0L, from)),
                    static_cast<std::size_t>(std::max(0L, to))};
    // The toolkit drops a selection set while keys come fast (it leaves the
    // caret at its start): the part this field selected itself still is.
    if (made_ && made_->text == now.text && now.from == now.to && now.from == made_->from) {
      now = *made_;
    }
    made_ = TypeIntoIpField(now, static_cast<char>(code));
    if (!made_) return;
    if (made_->text != now.text) edit_->SetValue(wxString::FromUTF8(made_->text));
    edit_->SetSelection(static_cast<long>(made_->from), static_cast<long>(made_->to));
  }

  wxTextCtrl* edit_;
  std::optional<IpFieldEdit> made_;  // the field's text and selection after its last key
};

}  // namespace

std::unique_ptr<Mirror> MakeDateTimeMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<PickerField>(info, parent);
}

std::unique_ptr<Mirror> MakeIpAddressMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<IpAddress>(info, parent);
}

}  // namespace mfd::ui::wx
