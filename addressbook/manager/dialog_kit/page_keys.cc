// Tab, Shift+Tab and Alt keys handed between a dialog, its tab control and
// the page shown on it.

#include "addressbook/manager/dialog_kit/page_keys.h"

#include <vector>

#include "common/ansitext/ansi_text.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

// The page's visible, enabled tab stops in the order of GetChildren. Their first and last entries
// are the edges where focus crosses to the dialog, so they are collected anew for each key, as
// controls may have been hidden or disabled since.
std::vector<CWnd*> TabStops(const CWnd& page) {
  std::vector<CWnd*> stops;
  for (CWnd* child : page.GetChildren()) {
    if ((child->GetStyle() & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE) &&
        child->IsWindowEnabled()) {
      stops.push_back(child);
    }
  }
  return stops;
}

// The high bit means that the key is down; the low bit is only its toggle state.
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void Focus(CWnd* control) {
  if (control != nullptr) control->SetFocus();
}

}  // namespace

UINT GetLanguageMnemonic(const Language& language, UINT id) {
  const std::string text = language.AnsiText(id);
  const std::size_t at = text.find('&');
  // An "&" that ends the text marks nothing and gives 0.
  if (at == std::string::npos || at + 1 >= text.size()) return 0;
  const std::string folded = ansitext::FoldedCopy(ansitext::ProcessCodePage(), text.substr(at + 1, 1));
  const auto c = static_cast<unsigned char>(folded[0]);
  // Letter keys have the upper-case codes as virtual keys, so "&search" gives 0x53, the same as
  // wParam for S.
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool IsMnemonicOf(const Language& language, UINT key, std::span<const UINT> texts) {
  for (UINT id : texts) {
    if (GetLanguageMnemonic(language, id) == key) return true;
  }
  return false;
}

bool HandDialogTab(const MSG& msg, const TabHandOff& h) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || h.page == nullptr) return false;
  CWnd* focus = CWnd::GetFocus();
  if (focus == nullptr) return false;
  if (focus == h.tab && !ShiftDown()) {
    const std::vector<CWnd*> stops = TabStops(*h.page);
    // A page with nothing to focus leaves the key to the dialog's ordinary Tab handling.
    if (stops.empty()) return false;
    Focus(stops.front());
    return true;
  }
  if (focus == h.gate && ShiftDown()) {
    const std::vector<CWnd*> stops = TabStops(*h.page);
    if (stops.empty()) return false;
    Focus(stops.back());
    return true;
  }
  return false;
}

bool HandPageTab(CDialog& page, const MSG& msg, const TabHandOff& h) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  CWnd* focus = CWnd::GetFocus();
  if (focus == nullptr || !page.IsChild(focus)) return false;
  const std::vector<CWnd*> stops = TabStops(page);
  // A single stop is both first and last: Tab leaves for the gate and Shift+Tab for the tab
  // control. With no stops, both keys fall through to the page's own movement.
  if (!stops.empty() && !ShiftDown() && focus == stops.back()) {
    Focus(h.gate);
  } else if (!stops.empty() && ShiftDown() && focus == stops.front()) {
    Focus(h.tab);
  } else if (ShiftDown()) {
    page.PrevDlgCtrl();
  } else {
    page.NextDlgCtrl();
  }
  return true;
}

bool PostToDialog(const Language& language, const MSG& msg, CWnd& dialog, std::span<const UINT> texts) {
  if (msg.message != WM_SYSKEYDOWN || !IsMnemonicOf(language, static_cast<UINT>(msg.wParam), texts)) {
    return false;
  }
  // Posted, not sent, so that the key passes through the message queue and the dialog's own key
  // handling, as if it had been typed there.
  dialog.PostMessage(WM_SYSKEYDOWN, msg.wParam, msg.lParam);
  return true;
}

bool HandPageKeys(CDialog& page, const MSG& msg, int gate_id, std::span<const UINT> mnemonics) {
  if (msg.hwnd != page.m_hWnd && !page.IsChild(CWnd::FromHandle(msg.hwnd))) return false;
  // The page's parent is the tab control, and the dialog is the parent of that.
  CWnd* tab = page.GetParent();
  CWnd* dialog = tab != nullptr ? tab->GetParent() : nullptr;
  if (dialog == nullptr) return false;
  if (HandPageTab(page, msg, {tab, dialog->GetDlgItem(gate_id), &page})) return true;
  if (msg.message != WM_SYSKEYDOWN) return false;
  // The language library is opened only once a system key is seen, not for each message that
  // passes through.
  const Language language(true);
  return language && PostToDialog(language, msg, *dialog, mnemonics);
}

void RequestDialogClose(CWnd& page) {
  CWnd* tab = page.GetParent();
  CWnd* dialog = tab != nullptr ? tab->GetParent() : nullptr;
  if (dialog != nullptr) dialog->SendMessage(WM_CLOSE);
}

void RequestDialogOk(CWnd& page) {
  CWnd* tab = page.GetParent();
  CWnd* dialog = tab != nullptr ? tab->GetParent() : nullptr;
  // The notification code 0 is BN_CLICKED, so the dialog sees the same command as from a click on
  // its OK button.
  if (dialog != nullptr) dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, 0));
}

}  // namespace mfd::bookmgr
