// Buttons: a click on any of them is automation's Click (BM_CLICK), which
// toggles or checks as the model's rules say; the widget then shows the
// model's check, so a click the model ignores is undone on screen.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include <utility>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/wx/controls.h"
#include "platform/ui/wx/images.h"
#include "platform/ui/wx/pixel_panel.h"

namespace mfd::ui::wx {
namespace {

namespace automation = mfd::ui::automation;

void Click(const ControlRef& r) { (void)automation::Click(r.top, r.id); }

int CheckOf(const ShownState& s) { return s.checks.empty() ? 0 : s.checks.front(); }

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Check and radio boxes as small as the dialog's units make them: the
// theme's indicators would not fit rows of 10 dialog units.
constexpr const char kSmallIndicator[] =
    "check, radio { min-height: 10px; min-width: 10px; padding: 0; margin: 0; }";

template <class Box>
class Small : public Box {
 public:
  template <class... Args>
  explicit Small(Args&&... args) : Box(std::forward<Args>(args)...) {
    this->GTKApplyCssStyle(kSmallIndicator);
  }
};

// The theme's paddings leave no room for a picture in a button of a few
// dialog units; a button showing only its picture gets its frame alone.
class ToolkitButton final : public wxButton {
 public:
  using wxButton::wxButton;
  void FitPicture() { GTKApplyCssStyle("button { min-height: 0; min-width: 0; padding: 0; }"); }
};

// A button with a bitmap of the model shows it; a bitmap button
// (BS_BITMAP) shows only it, an owner-drawn one (the framework's bitmap
// buttons) its picture after its text, or only the picture when it has no
// text.
class PushButton final : public Mirror {
 public:
  PushButton(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    // A bitmap button's label never reaches GTK: a label set on a button
    // made without one takes the place of its picture.
    const long text = (info.shown.style & BS_BITMAP) != 0 ? wxBU_NOTEXT : 0;
    button_ = new ToolkitButton(parent, wxID_ANY, ToWx(info.shown.text), wxDefaultPosition, wxDefaultSize, text);
    button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Send(&Click); });
  }
  wxWindow* widget() const override { return button_; }

 protected:
  void ShowText(const std::string& text, bool) override {
    const bool picture_only = picture_ && (bitmap_style_ || (owner_drawn_ && Blank(text)));
    button_->SetLabel(picture_only ? wxString() : ToWx(text));
  }

  void ShowState(const ShownState& now, const ShownState&, bool) override {
    if (!PixelsChanged()) return;
    const ImageStrip& pixels = details().pixels;
    button_->SetBitmap(pixels.images.empty()
                           ? wxBitmap()
                           : ToWxBitmap(pixels.width, pixels.height, *pixels.images.front(), pixels.mask));
    picture_ = !pixels.images.empty();
    bitmap_style_ = (now.style & BS_BITMAP) != 0;
    owner_drawn_ = (now.style & BS_TYPEMASK) == BS_OWNERDRAW;
    if (picture_ && (bitmap_style_ || owner_drawn_) && !tight_) {
      button_->FitPicture();
      tight_ = true;
    }
    if (owner_drawn_) button_->SetBitmapPosition(wxRIGHT);
    ShowText(now.text, false);
  }

 private:
  ToolkitButton* button_;
  bool picture_ = false;
  bool bitmap_style_ = false;
  bool owner_drawn_ = false;
  bool tight_ = false;
};

class CheckBox final : public Mirror {
 public:
  CheckBox(const WindowInfo& info, wxWindow* parent, bool three_state) : Mirror(info) {
    box_ = new Small<wxCheckBox>(parent, wxID_ANY, ToWx(info.shown.text), wxDefaultPosition,
                          wxDefaultSize, three_state ? wxCHK_3STATE : wxCHK_2STATE);
    box_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Send(&Click); });
  }
  wxWindow* widget() const override { return box_; }

 protected:
  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (InputPending() || (!resync && CheckOf(now) == CheckOf(before))) return;
    const int check = CheckOf(now);
    box_->Set3StateValue(check == BST_CHECKED         ? wxCHK_CHECKED
                         : check == BST_INDETERMINATE && box_->Is3State() ? wxCHK_UNDETERMINED
                                                                         : wxCHK_UNCHECKED);
  }

 private:
  wxCheckBox* box_;
};

// GTK keeps one button of every radio group on, so each model radio button
// gets a group of its own with a hidden leader that is on while the model's
// button is off; the model clears the other buttons of its own group.
class RadioButton final : public Mirror {
 public:
  RadioButton(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    off_ = new Small<wxRadioButton>(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxRB_GROUP);
    off_->Hide();
    radio_ = new Small<wxRadioButton>(parent, wxID_ANY, ToWx(info.shown.text));
    radio_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Send(&Click); });
  }
  wxWindow* widget() const override { return radio_; }
  void DestroyWidget() override {
    off_->Destroy();
    Mirror::DestroyWidget();
  }

 protected:
  void ShowState(const ShownState& now, const ShownState& before, bool resync) override {
    if (InputPending() || (!resync && CheckOf(now) == CheckOf(before))) return;
    if (CheckOf(now) == BST_CHECKED) {
      radio_->SetValue(true);
    } else {
      off_->SetValue(true);
    }
  }

 private:
  wxRadioButton* off_;
  wxRadioButton* radio_;
};

// A group box, and over it what the program drew into the box's own DC
// (a picture it frames), cut to the part drawn so the frame and label stay
// in sight.
class GroupBox final : public Mirror {
 public:
  GroupBox(const WindowInfo& info, wxWindow* parent) : Mirror(info) {
    box_ = new wxStaticBox(parent, wxID_ANY, ToWx(info.shown.text));
    drawn_ = new PixelPanel(parent, wxBORDER_NONE);
    drawn_->Hide();
  }
  wxWindow* widget() const override { return box_; }
  void DestroyWidget() override {
    drawn_->Destroy();
    Mirror::DestroyWidget();
  }

 protected:
  void ShowState(const ShownState&, const ShownState&, bool) override {
    if (!PixelsChanged()) return;
    part_ = CropToDrawn(details().pixels);
    drawn_->ShowPixels(part_.pixels);
    PlaceDrawn();
  }
  void Place(const RECT& rect) override {
    Mirror::Place(rect);
    at_ = wxPoint(rect.left, rect.top);
    PlaceDrawn();
  }
  void ShowVisible(bool visible) override {
    Mirror::ShowVisible(visible);
    visible_ = visible;
    PlaceDrawn();
  }

 private:
  void PlaceDrawn() {
    if (!part_.area.IsEmpty()) drawn_->SetSize(wxRect(at_ + part_.area.GetTopLeft(), part_.area.GetSize()));
    drawn_->Show(visible_ && !part_.area.IsEmpty());
  }

  wxStaticBox* box_;
  PixelPanel* drawn_;
  DrawnPart part_;
  wxPoint at_;
  bool visible_ = false;
};

}  // namespace

std::unique_ptr<Mirror> MakeButtonMirror(const WindowInfo& info, wxWindow* parent) {
  switch (info.shown.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      return std::make_unique<CheckBox>(info, parent, false);
    case BS_3STATE:
    case BS_AUTO3STATE:
      return std::make_unique<CheckBox>(info, parent, true);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return std::make_unique<RadioButton>(info, parent);
    case BS_GROUPBOX:
      return std::make_unique<GroupBox>(info, parent);
    default:
      return std::make_unique<PushButton>(info, parent);
  }
}

}  // namespace mfd::ui::wx
