// Statics (texts, frames, lines) and edit boxes. Typed text goes to the
// model whole, as automation's SetText (one EN_CHANGE per change the
// toolkit reports); the model's rules (limits, digits only, case) then
// decide what the box shows.

#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

#include "platform/ui/automation.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/pixel_panel.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

// SS_BLACKFRAME, SS_GRAYFRAME, SS_WHITEFRAME and SS_ETCHEDFRAME.
bool IsFrame(DWORD type) { return (type >= SS_BLACKFRAME && type <= 0x9) || type == SS_ETCHEDFRAME; }

class StaticText final : public Mirror {
 public:
  StaticText(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    long align = wxALIGN_LEFT;
    if ((info.shown.style & SS_TYPEMASK) == SS_CENTER) align = wxALIGN_CENTRE_HORIZONTAL;
    if ((info.shown.style & SS_TYPEMASK) == SS_RIGHT) align = wxALIGN_RIGHT;
    text_ = new wxStaticText(parent, wxID_ANY, ToWx(info.shown.text), wxDefaultPosition,
                             wxDefaultSize, align | wxST_NO_AUTORESIZE);
    if ((info.shown.style & SS_NOTIFY) != 0) {
      text_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        Send([](const ControlRef& r) { (void)automation::Click(r.top, r.id); });
      });
    }
  }
  wxWindow* widget() const override { return text_; }

 private:
  wxStaticText* text_;
};

// Frames, etched lines, icons and bitmaps (the model's pixels). A frame is
// the toolkit's frame without a label, which draws on its parent's window:
// what the parent drew inside the frame (a picture it frames) stays seen.
class StaticShape final : public Mirror {
 public:
  StaticShape(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    const DWORD type = info.shown.style & SS_TYPEMASK;
    if (type == SS_ETCHEDHORZ) {
      shape_ = new wxStaticLine(parent, wxID_ANY);
    } else if (IsFrame(type)) {
      shape_ = new wxStaticBox(parent, wxID_ANY, wxString());
    } else {
      picture_ = new PixelPanel(parent, type == SS_ICON || type == SS_BITMAP ? wxBORDER_NONE : wxBORDER_THEME);
      shape_ = picture_;
    }
  }
  wxWindow* widget() const override { return shape_; }

 protected:
  void ShowText(const std::string&, bool) override {}

  void ShowState(const ShownState&, const ShownState&, bool) override {
    if (picture_ != nullptr && PixelsChanged()) picture_->ShowPixels(details().pixels);
  }

 private:
  wxWindow* shape_;
  PixelPanel* picture_ = nullptr;
};

bool IsTextStatic(DWORD style) {
  const DWORD type = style & SS_TYPEMASK;
  return type <= SS_RIGHT || type == 0xB /* SS_SIMPLE */ || type == 0xC /* SS_LEFTNOWORDWRAP */;
}

long EditStyle(DWORD style) {
  long out = 0;
  if ((style & ES_MULTILINE) != 0) out |= wxTE_MULTILINE;
  if ((style & ES_PASSWORD) != 0) out |= wxTE_PASSWORD;
  if ((style & ES_READONLY) != 0) out |= wxTE_READONLY;
  if ((style & ES_CENTER) != 0) out |= wxTE_CENTRE;
  if ((style & ES_RIGHT) != 0) out |= wxTE_RIGHT;
  return out;
}

class Edit final : public Mirror {
 public:
  Edit(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    multi_line_ = (info.shown.style & ES_MULTILINE) != 0;
    edit_ = new wxTextCtrl(parent, wxID_ANY, ToWx(info.shown.text), wxDefaultPosition,
                           wxDefaultSize, EditStyle(info.shown.style));
    edit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      const std::string text = FromWx(edit_->GetValue(), multi_line_);
      Send([text](const ControlRef& r) { (void)automation::SetText(r.top, r.id, text); });
    });
  }
  wxWindow* widget() const override { return edit_; }

  // Focus the model gave keeps the model's selection (the toolkit selects
  // everything when it gives an entry the focus).
  void FocusShown() override { ShowSelection(shown()); }

 protected:
  // What the person typed stays until the model has seen it.
  void ShowText(const std::string& text, bool resync) override {
    if (InputPending()) return;
    const wxString shown = ToWx(text);
    if (edit_->GetValue() == shown) return;
    const long caret = edit_->GetInsertionPoint();
    edit_->ChangeValue(shown);
    text_replaced_ = true;
    // The model changed what the person typed (digits only, a case, a cut):
    // the caret stays where they were typing rather than going to the start.
    if (resync) edit_->SetInsertionPoint(std::min(caret, edit_->GetLastPosition()));
  }

  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (((now.style ^ before.style) & ES_READONLY) != 0) {
      edit_->SetEditable((now.style & ES_READONLY) == 0);
    }
    if (now.values != before.values) ShowLimit(now);
    // A selection or caret the program set shows; the person's own is left
    // as it is while their typing is under way or was just handled.
    const bool replaced = std::exchange(text_replaced_, false);
    if (!resync && !InputPending() && (replaced || now.selection != before.selection)) ShowSelection(now);
  }

 private:
  // The toolkit refuses a key past the model's limit itself, so the caret
  // and what follows stay where they are.
  void ShowLimit(const ShownState& now) {
    if (multi_line_ || now.values.empty()) return;
    constexpr int kToolkitMost = 65535;
    const int limit = now.values.front();
    edit_->SetMaxLength(limit > 0 && limit < kToolkitMost ? static_cast<unsigned long>(limit) : 0);
  }

  void ShowSelection(const ShownState& now) {
    if (now.selection.size() != 2) return;
    const long last = edit_->GetLastPosition();
    edit_->SetSelection(std::min<long>(now.selection[0], last), std::min<long>(now.selection[1], last));
  }

  wxTextCtrl* edit_;
  bool multi_line_ = false;
  bool text_replaced_ = false;
};

}  // namespace

std::unique_ptr<Mirror> MakeStaticMirror(const WindowInfo& info, wxWindow* parent) {
  if (IsTextStatic(info.shown.style)) return std::make_unique<StaticText>(info, parent);
  return std::make_unique<StaticShape>(info, parent);
}

std::unique_ptr<Mirror> MakeEditMirror(const WindowInfo& info, wxWindow* parent) {
  return std::make_unique<Edit>(info, parent);
}

}  // namespace mfd::ui::wx
