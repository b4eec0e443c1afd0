// Date-time pickers and IP-address fields. A change a person makes goes to
// the model as automation's SetText ("YYYY-MM-DD", "HH:MM:SS", "a.b.c.d"),
// which applies the model's rules and sends its notifications.

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <cstdio>

#include "platform/ui/automation.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/wx/controls.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

// values: {has value (0: GDT_VALID), year, month, day, hour, minute, second}.
class DateTime final : public Mirror {
 public:
  DateTime(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    time_ = (info.shown.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    if (time_) {
      picker_ = new wxTimePickerCtrl(parent, wxID_ANY);
      picker_->Bind(wxEVT_TIME_CHANGED, &DateTime::OnChanged, this);
    } else {
      const long none = (info.shown.style & DTS_SHOWNONE) != 0 ? wxDP_ALLOWNONE : 0;
      picker_ = new wxDatePickerCtrl(parent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                     wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY | none);
      picker_->Bind(wxEVT_DATE_CHANGED, &DateTime::OnChanged, this);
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
      value.Set(static_cast<wxDateTime::wxDateTime_t>(v[3]), static_cast<wxDateTime::Month>(v[2] - 1),
                v[1], static_cast<wxDateTime::wxDateTime_t>(v[4]),
                static_cast<wxDateTime::wxDateTime_t>(v[5]), static_cast<wxDateTime::wxDateTime_t>(v[6]));
    }
    applying_ = true;
    if (time_) {
      if (value.IsValid()) static_cast<wxTimePickerCtrl*>(picker_)->SetValue(value);
    } else if (value.IsValid() || picker_->HasFlag(wxDP_ALLOWNONE)) {
      static_cast<wxDatePickerCtrl*>(picker_)->SetValue(value);
    }
    applying_ = false;
  }

 private:
  void OnChanged(wxDateEvent& e) {
    if (applying_) return;
    const wxDateTime value = e.GetDate();
    char text[32] = "";
    if (value.IsValid()) {
      if (time_) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", value.GetHour(), value.GetMinute(),
                      value.GetSecond());
      } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", value.GetYear(),
                      static_cast<int>(value.GetMonth()) + 1, value.GetDay());
      }
    }
    Send([text = std::string(text)](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
  }

  wxControl* picker_ = nullptr;
  bool time_ = false;
  bool applying_ = false;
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
  return std::make_unique<DateTime>(info, parent);
}

std::unique_ptr<Mirror> MakeIpAddressMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<IpAddress>(info, parent);
}

}  // namespace mfd::ui::wx
