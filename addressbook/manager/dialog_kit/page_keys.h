// The keyboard between a dialog of the manager and the child pages on its
// tab control. The pages are children of the tab control and so outside the
// dialog's own Tab order; these routines hand the focus across:
//   - Tab on the tab control enters the active page at its first control;
//   - Tab on the page's last usable control goes to the dialog's gate button
//     (Search, or Add of the LDAP server dialog);
//   - Shift+Tab on the gate button returns to the page's last usable control;
//   - Shift+Tab on the page's first control goes to the tab control;
//   - inside a page, Tab moves among the page's own controls.
// Alt keys: a dialog acts on the mnemonics of its buttons itself (before the
// dialog manager's "&" handling, which then never sees them), and a page
// posts the dialog's mnemonics to the dialog.
#pragma once

#include <span>

#include "addressbook/manager/language.h"
#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

// The character after the first "&" of language text `id`, upper-cased as
// a virtual-key code compares; 0 when the text has none.
UINT GetLanguageMnemonic(const Language& language, UINT id);

// True when `key` is the mnemonic of one of the texts.
bool IsMnemonicOf(const Language& language, UINT key, std::span<const UINT> texts);

struct TabHandOff {
  CWnd* tab = nullptr;
  CWnd* gate = nullptr;
  CWnd* page = nullptr;  // the active page
};

// For the dialog's PreTranslateMessage: true when the Tab key was handed on.
bool HandDialogTab(const MSG& msg, const TabHandOff& hand_off);
// For a page's PreTranslateMessage: Tab inside the page; true when used.
bool HandPageTab(CDialog& page, const MSG& msg, const TabHandOff& hand_off);

// A system key for `page` matching one of `texts` is posted to `dialog`.
bool PostToDialog(const Language& language, const MSG& msg, CWnd& dialog, std::span<const UINT> texts);

// For a page's PreTranslateMessage: Tab handed across to the dialog (the
// tab control's parent, whose gate button is `gate_id`) and the dialog's
// Alt keys of `mnemonics` posted to it. True when the key was used.
bool HandPageKeys(CDialog& page, const MSG& msg, int gate_id, std::span<const UINT> mnemonics);

// Cancel or Escape on a page asks the dialog (the tab control's parent) to
// close.
void RequestDialogClose(CWnd& page);
// Return on a page is the dialog's OK.
void RequestDialogOk(CWnd& page);

}  // namespace mfd::bookmgr
