// The dialog manager's focus and keyboard rules (see internal/dialog_keys.h).

#include "platform/ui/internal/dialog_keys.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog_codes.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/wnd.h"

namespace mfd::ui::internal {
namespace {

// A control's own state, not its parents': focus is placed while the dialog
// itself is still hidden (before it shows at the end of creation).
bool Shown(const CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; }
bool Usable(const CWnd& w) { return Shown(w) && w.IsWindowEnabled(); }

bool IsButton(const CWnd* w) { return w != nullptr && w->GetClassName() == "Button"; }

bool IsPushButton(const CWnd* w) {
  if (!IsButton(w)) return false;
  DWORD kind = w->GetStyle() & BS_TYPEMASK;
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

// The controls of `dialog` in creation order; those of child dialogs
// (property pages) in their place.
void CollectControls(const CWnd& parent, std::vector<CWnd*>* out) {
  for (CWnd* child : parent.GetChildren()) {
    if (child->GetClassName() == "#32770") {
      if (Shown(*child)) CollectControls(*child, out);
      continue;
    }
    out->push_back(child);
  }
}

std::vector<CWnd*> Controls(const CWnd& dialog) {
  std::vector<CWnd*> out;
  CollectControls(dialog, &out);
  return out;
}

std::vector<CWnd*> TabStops(const CWnd& dialog) {
  std::vector<CWnd*> stops;
  for (CWnd* c : Controls(dialog)) {
    if ((c->GetStyle() & WS_TABSTOP) != 0 && Usable(*c)) stops.push_back(c);
  }
  return stops;
}

// The focused window when it lies inside `dialog`.
CWnd* FocusIn(const CWnd& dialog) {
  CWnd* focus = CWnd::GetFocus();
  return focus != nullptr && dialog.IsChild(focus) ? focus : nullptr;
}

// The group of `control` among its siblings: from the last WS_GROUP control
// at or before it up to the next WS_GROUP control.
std::vector<CWnd*> GroupOf(CWnd& control) {
  std::vector<CWnd*> group;
  CWnd* parent = control.GetParent();
  if (parent == nullptr) return group;
  std::vector<CWnd*> siblings = parent->GetChildren();
  std::size_t at = 0;
  while (at < siblings.size() && siblings[at] != &control) ++at;
  if (at == siblings.size()) return group;
  std::size_t start = at;
  while (start > 0 && (siblings[start]->GetStyle() & WS_GROUP) == 0) --start;
  for (std::size_t i = start; i < siblings.size(); ++i) {
    if (i > start && (siblings[i]->GetStyle() & WS_GROUP) != 0) break;
    group.push_back(siblings[i]);
  }
  return group;
}

// Next usable member of `list` after `from` (before it when backwards),
// round the end; null when none.
CWnd* Step(const std::vector<CWnd*>& list, CWnd* from, bool backwards) {
  const int n = static_cast<int>(list.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (list[i] == from) at = i;
  }
  for (int k = 1; k <= n; ++k) {
    int i = at < 0 ? (backwards ? n - k : k - 1) : ((at + (backwards ? -k : k)) % n + n) % n;
    if (Usable(*list[i])) return list[i];
  }
  return nullptr;
}

void Click(CWnd& button) { button.SendMessage(BM_CLICK); }

// The character a "&" marks in `text`, if any ("&&" is a plain "&").
std::optional<char> Mnemonic(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return std::nullopt;
}

bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool HandleMnemonic(CWnd& dialog, UINT key) {
  const std::vector<CWnd*> controls = Controls(dialog);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    CWnd& c = *controls[i];
    if (!Shown(c)) continue;
    std::optional<char> mark = Mnemonic(c.GetWindowText());
    if (!mark || static_cast<UINT>(*mark) != key) continue;
    if (!c.IsWindowEnabled()) return true;
    if (IsButton(&c)) {
      if (!IsPushButton(&c)) GiveFocus(c);
      Click(c);
      return true;
    }
    // A label: the next tab stop after it.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      if ((controls[j]->GetStyle() & WS_TABSTOP) != 0 && Usable(*controls[j])) {
        GiveFocus(*controls[j]);
        return true;
      }
    }
    return true;
  }
  return false;
}

// The default push button of the template when the program set no default
// id, as the dialog manager finds it; else IDOK.
WORD TemplateDefaultId(const CWnd& dialog) {
  for (CWnd* c : Controls(dialog)) {
    if (IsButton(c) && (c->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return static_cast<WORD>(c->GetDlgCtrlID());
    }
  }
  return static_cast<WORD>(IDOK);
}

void PressDefault(CWnd& dialog) {
  LRESULT answer = dialog.SendMessage(DM_GETDEFID);
  WORD id = HIWORD(static_cast<std::uintptr_t>(answer)) == DC_HASDEFID
                ? LOWORD(static_cast<std::uintptr_t>(answer))
                : TemplateDefaultId(dialog);
  CWnd* button = dialog.GetDlgItem(id);
  if (button != nullptr) {
    // A hidden default button takes Return as a shown one does (dialogs
    // catch Return with one); a disabled one takes nothing.
    if (!button->IsWindowEnabled()) return;
    if (Shown(*button)) {
      Click(*button);
    } else {
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button->m_hWnd));
    }
    return;
  }
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace

void GiveFocus(CWnd& control) {
  // Selected before the focus arrives, so an EN_SETFOCUS handler's own
  // selection stands.
  if ((control.SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) != 0) control.SendMessage(EM_SETSEL, 0, -1);
  control.SetFocus();
}

void SetInitialFocus(CWnd& dialog, bool default_focus) {
  if (!default_focus || FocusIn(dialog) != nullptr) return;
  std::vector<CWnd*> stops = TabStops(dialog);
  if (!stops.empty()) GiveFocus(*stops.front());
}

namespace {

// `control` is a shown, enabled window inside `dialog`, with every window
// between them shown.
bool Reachable(const CWnd& dialog, CWnd* control) {
  if (control == nullptr || !dialog.IsChild(control) || !control->IsWindowEnabled()) return false;
  for (const CWnd* w = control; w != nullptr && w->m_hWnd != dialog.m_hWnd; w = w->GetParent()) {
    if (!Shown(*w)) return false;
  }
  return true;
}

}  // namespace

bool RestoreFocus(CWnd& dialog, HWND saved, CWnd* area) {
  if (Reachable(dialog, FocusIn(dialog))) return true;
  if (CWnd* before = CWnd::FromHandle(saved); Reachable(dialog, before)) {
    before->SetFocus();
    return true;
  }
  // A window without controls that held the focus itself.
  if (saved != nullptr && saved == dialog.m_hWnd && dialog.IsWindowEnabled()) {
    if (CWnd::GetFocus() == nullptr) dialog.SetFocus();
    return CWnd::GetFocus() == &dialog;
  }
  for (CWnd* where : {area, &dialog}) {
    if (where == nullptr) continue;
    for (CWnd* stop : TabStops(*where)) {
      if (!Reachable(dialog, stop)) continue;
      stop->SetFocus();
      return true;
    }
  }
  return false;
}

void FocusBackAfterModal(CWnd* owner, HWND before) {
  if (owner != nullptr && owner->m_hWnd == nullptr) owner = nullptr;
  if (owner != nullptr && owner->IsWindowEnabled()) {
    owner->SetForegroundWindow();
    RestoreFocus(*owner, before);
    return;
  }
  // No owner, or one still disabled (a box owned by the main window while
  // a modal dialog of it runs): the window the focus was in, as Windows
  // activates the window that was active before.
  CWnd* was = CWnd::FromHandle(before);
  CWnd* top = was != nullptr ? was->GetTopLevelParent() : nullptr;
  if (top != nullptr && top->IsWindowEnabled() && top->IsWindowVisible()) {
    top->SetForegroundWindow();
    RestoreFocus(*top, before);
    return;
  }
  if (owner != nullptr) owner->SetForegroundWindow();
  // A window kept disabled by its own work (a book being read while the
  // box was up) has its focus back now, so the keys reach it once it is
  // enabled again.
  if (top != nullptr && top->IsWindowVisible() && (owner == nullptr || owner == top)) {
    if (owner == nullptr) top->SetForegroundWindow();
    RestoreFocus(*top, before);
  }
}

namespace {

// Where Tab goes on from: the focus, or for a control that is no tab stop
// (a radio button a click focused) the tab stop of its group.
CWnd* TabStart(const std::vector<CWnd*>& stops, CWnd* focus) {
  if (focus == nullptr || std::find(stops.begin(), stops.end(), focus) != stops.end()) return focus;
  for (CWnd* member : GroupOf(*focus)) {
    if (std::find(stops.begin(), stops.end(), member) != stops.end()) return member;
  }
  return focus;
}

// The top-level dialog `control` lies in (a page's sheet), else null.
CWnd* DialogOf(const CWnd& control) {
  if ((control.GetStyle() & WS_CHILD) == 0) return nullptr;
  CWnd* top = control.GetTopLevelParent();
  return top != nullptr && top != &control && top->GetClassName() == "#32770" ? top : nullptr;
}

}  // namespace

bool FocusPastDisabled(CWnd& control) {
  CWnd* dialog = DialogOf(control);
  if (dialog == nullptr) return false;
  const std::vector<CWnd*> controls = Controls(*dialog);
  const auto at = std::find(controls.begin(), controls.end(), &control);
  if (at == controls.end()) return false;
  // The tab stops after it, then round from the start.
  std::vector<CWnd*> order(at + 1, controls.end());
  order.insert(order.end(), controls.begin(), at);
  for (CWnd* c : order) {
    if ((c->GetStyle() & WS_TABSTOP) != 0 && Reachable(*dialog, c)) {
      GiveFocus(*c);
      return true;
    }
  }
  return false;
}

void MoveTabFocus(CWnd& dialog, bool backwards) {
  const std::vector<CWnd*> stops = TabStops(dialog);
  CWnd* next = Step(stops, TabStart(stops, FocusIn(dialog)), backwards);
  if (next != nullptr) GiveFocus(*next);
}

bool HandleDialogKey(CWnd& dialog, const MSG& msg) {
  CWnd* focus = FocusIn(dialog);
  const UINT key = static_cast<UINT>(msg.wParam);
  switch (key) {
    case VK_TAB:
      MoveTabFocus(dialog, Down(VK_SHIFT));
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (!IsButton(focus)) return false;
      CWnd* next = Step(GroupOf(*focus), focus, key == VK_LEFT || key == VK_UP);
      if (next == nullptr || next == focus) return true;
      GiveFocus(*next);
      if (IsRadioButton(next) && (next->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
        Click(*next);
      }
      return true;
    }
    case VK_SPACE:
      if (!IsButton(focus)) return false;
      Click(*focus);
      return true;
    case VK_RETURN:
      if (focus != nullptr && dynamic_cast<CEdit*>(focus) != nullptr &&
          (focus->GetStyle() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) {
        return false;
      }
      if (IsPushButton(focus)) {
        Click(*focus);
      } else {
        PressDefault(dialog);
      }
      return true;
    case VK_ESCAPE: {
      CWnd* cancel = dialog.GetDlgItem(IDCANCEL);
      if (cancel != nullptr && !cancel->IsWindowEnabled()) return true;
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->m_hWnd : nullptr));
      return true;
    }
    default:
      break;
  }
  const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  if (!letter || Down(VK_CONTROL)) return false;
  if (!Down(VK_MENU) && focus != nullptr && !IsButton(focus)) return false;
  return HandleMnemonic(dialog, key);
}

bool HandleDialogChar(CWnd& dialog, const MSG& msg) {
  const auto c = static_cast<unsigned char>(msg.wParam);
  if (!std::isalnum(c) || msg.wParam > 0x7F) return false;
  return HandleMnemonic(dialog, static_cast<UINT>(std::toupper(c)));
}

}  // namespace mfd::ui::internal
