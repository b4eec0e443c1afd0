// Buttons: state and click behaviour.

#include "platform/ui/controls/button.h"

#include "platform/ui/internal/window_core.h"

namespace mfd::ui::internal {
namespace {

// Keeps a button's check mark, pushed flag and bitmap in a ButtonState and answers the BM_
// messages from it. The CButton check and state methods go through SendMessage, so direct calls
// and posted clicks meet the same rules in DefaultProc. Click works out the new check from the
// button kind, sends BM_SETCHECK and then tells the parent. The kind is read from the window style
// at each use and radio groups are worked out from sibling order, so neither has a copy to keep in
// step.
DWORD Kind(const CWnd& wnd) { return wnd.GetStyle() & BS_TYPEMASK; }

bool IsAutoRadio(const CWnd& wnd) { return Kind(wnd) == BS_AUTORADIOBUTTON; }

class ButtonState final : public ControlState {
 public:
  int check = BST_UNCHECKED;
  bool pushed = false;
  HBITMAP bitmap = nullptr;

  bool DefaultProc(CWnd& self, UINT message, WPARAM wparam, LPARAM lparam,
                   LRESULT* result) override {
    switch (message) {
      case BM_GETCHECK:
        *result = check;
        return true;
      case BM_SETCHECK: {
        DWORD kind = Kind(self);
        // These kinds have no check mark, so the message counts as handled but changes nothing.
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_GROUPBOX) {
          *result = 0;
          return true;
        }
        int value = static_cast<int>(wparam);
        // A kind without a third state takes BST_INDETERMINATE (2) as BST_CHECKED (1).
        if (value == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) {
          value = BST_CHECKED;
        }
        if (check != value) {
          check = value;
          self.NotifyChanged(mfd::ui::WindowChange::kCheck);
        }
        *result = 0;
        return true;
      }
      // The check fills the low two bits and BST_PUSHED is a bit of its own, so checked and pushed
      // together answer 1 | 4 = 5.
      case BM_GETSTATE:
        *result = check | (pushed ? BST_PUSHED : 0);
        return true;
      case BM_SETSTATE:
        pushed = wparam != 0;
        *result = 0;
        return true;
      case BM_SETIMAGE: {
        // The previous handle goes back to the caller; neither bitmap is freed here.
        HBITMAP old = bitmap;
        bitmap = reinterpret_cast<HBITMAP>(lparam);
        if (bitmap != old) self.NotifyChanged(mfd::ui::WindowChange::kPixels);
        *result = reinterpret_cast<LRESULT>(old);
        return true;
      }
      case BM_CLICK:
        Click(self);
        *result = 0;
        return true;
      default:
        return false;
    }
  }

  void Click(CWnd& self) {
    if (!self.IsWindowEnabled() || Kind(self) == BS_GROUPBOX) return;
    switch (Kind(self)) {
      case BS_AUTOCHECKBOX:
        self.SendMessage(BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
      case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        self.SendMessage(BM_SETCHECK, (check + 1) % 3);
        break;
      case BS_AUTORADIOBUTTON:
        for (CWnd* other : RadioGroupOf(&self)) {
          // The group also holds plain BS_RADIOBUTTON controls, whose check is left to the
          // program.
          if (other != &self && IsAutoRadio(*other)) other->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        }
        self.SendMessage(BM_SETCHECK, BST_CHECKED);
        break;
      // Other kinds keep their check and only report the click.
      default:
        break;
    }
    // Sent last, so a parent that reads the checks in its handler finds the whole group up to
    // date.
    self.NotifyParent(BN_CLICKED);
  }
};

}  // namespace
}  // namespace mfd::ui::internal

using mfd::ui::internal::ButtonState;

std::unique_ptr<mfd::ui::internal::ControlState> CButton::NewState(DWORD) {
  return std::make_unique<ButtonState>();
}

int CButton::GetCheck() const {
  return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const {
  return static_cast<UINT>(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight ? 1 : 0); }
void CButton::SetButtonStyle(UINT style, BOOL) { ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK); }
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const {
  auto* state = StateAs<ButtonState>();
  return state == nullptr ? nullptr : state->bitmap;
}

// The ids are stored even when `up` is 0; the result only says whether there is an up bitmap.
// Before the window exists there is nothing to redraw, and AutoLoad gives the notice once it is
// attached.
BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
  bitmaps_[0] = up;
  bitmaps_[1] = down;
  bitmaps_[2] = focus;
  bitmaps_[3] = disabled;
  if (m_hWnd != nullptr) NotifyChanged(mfd::ui::WindowChange::kPixels);
  return up != 0 ? TRUE : FALSE;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  NotifyChanged(mfd::ui::WindowChange::kPixels);  // now drawn with its bitmaps
  return TRUE;
}

bool IsRadioButton(const CWnd* wnd) {
  if (wnd == nullptr || wnd->GetClassName() != "Button") return false;
  DWORD kind = wnd->GetStyle() & BS_TYPEMASK;
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsCheckBox(const CWnd* wnd) {
  // The class is tested first because the low style bits mean other things elsewhere: 0x3 is
  // BS_AUTOCHECKBOX here but CBS_DROPDOWNLIST on a combo box.
  if (wnd == nullptr || wnd->GetClassName() != "Button") return false;
  DWORD kind = wnd->GetStyle() & BS_TYPEMASK;
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
         kind == BS_AUTO3STATE;
}

// Walks back from `button` to the nearest WS_GROUP sibling, or to the first one if there is none,
// then collects forward. With siblings A (WS_GROUP), B, C, D (WS_GROUP), starting at C gives A, B,
// C. No button, no parent or no match among the children gives an empty group.
std::vector<CWnd*> RadioGroupOf(CWnd* button) {
  std::vector<CWnd*> group;
  CWnd* parent = button == nullptr ? nullptr : button->GetParent();
  if (parent == nullptr) return group;
  std::vector<CWnd*> siblings = parent->GetChildren();
  std::size_t at = 0;
  while (at < siblings.size() && siblings[at] != button) ++at;
  if (at == siblings.size()) return group;
  std::size_t start = at;
  while (start > 0 && (siblings[start]->GetStyle() & WS_GROUP) == 0) --start;
  for (std::size_t i = start; i < siblings.size(); ++i) {
    // The first control normally carries WS_GROUP itself, so without `i > start` the loop would
    // end at once.
    if (i > start && (siblings[i]->GetStyle() & WS_GROUP) != 0) break;
    if (IsRadioButton(siblings[i])) group.push_back(siblings[i]);
  }
  return group;
}
