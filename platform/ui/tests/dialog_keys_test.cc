// Focus and keys of a dialog as the dialog manager handles them, pressed
// through automation on a dialog running modally on its own UI thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/template_kit.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using automation::Modifiers;

namespace dialog_keys_test {

// WaitForDialog looks the running dialog up by this id, so it has to match the id given to the
// template below.
constexpr UINT kKeysDialog = 300;
// Must differ from every result a key can produce here: IDOK is 1 and IDCANCEL is 2, so 99 can
// come from the test alone.
constexpr int kStillOpen = 99;  // the test ended the dialog itself
// These numbers show up as text in the recorded clicks: kCheck is 2002, kRadio2 is 2004 and kApply
// is 2006.
enum : int { kName = 2001, kCheck, kRadio1, kRadio2, kRadio3, kApply, kHidden, kOff };

// The order of the entries is the tab order, and the expected results depend on it. The label
// stands directly before kName so that its mnemonic leads there. WS_GROUP on kRadio1 opens the
// radio group and WS_GROUP on kApply closes it, which keeps the arrows among the three radio
// buttons. kHidden and kOff have no WS_TABSTOP, so Shift+Tab from kName comes round to IDCANCEL
// and not to them.
const ControlResource kKeysControls[] = {
    {.id = -1, .class_name = "Static", .text = "&Name:", .x = 4, .y = 4, .cx = 30, .cy = 8,
     .style = WS_VISIBLE},
    {.id = kName, .class_name = "Edit", .x = 40, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = kCheck, .class_name = "Button", .text = "&Check", .x = 4, .y = 20, .cx = 60, .cy = 10,
     .style = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {.id = kRadio1, .class_name = "Button", .text = "One", .x = 4, .y = 34, .cx = 40, .cy = 10,
     .style = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {.id = kRadio2, .class_name = "Button", .text = "Two", .x = 48, .y = 34, .cx = 40, .cy = 10,
     .style = WS_VISIBLE | BS_AUTORADIOBUTTON},
    {.id = kRadio3, .class_name = "Button", .text = "Three", .x = 92, .y = 34, .cx = 40, .cy = 10,
     .style = WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON},
    {.id = kApply, .class_name = "Button", .text = "&Apply", .x = 4, .y = 50, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP | WS_GROUP},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 48, .y = 50, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 92, .y = 50, .cx = 40,
     .cy = 14, .style = WS_VISIBLE | WS_TABSTOP},
    {.id = kHidden, .class_name = "Button", .text = "", .x = 0, .y = 0, .cx = 4, .cy = 4,
     .style = 0},
    {.id = kOff, .class_name = "Button", .text = "", .x = 0, .y = 0, .cx = 4, .cy = 4,
     .style = WS_VISIBLE | WS_DISABLED},
};

const DialogResource kKeysTemplate = mfd::ui::template_kit::Template(
    kKeysDialog, "Keys", 140, 70,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kKeysControls);

// Records the buttons clicked; OnInitDialog may focus a control itself or
// name another default button.
class CKeysDlg : public CDialog {
 public:
  // A zero in either argument leaves that choice to the dialog manager: the first tab stop gets
  // the focus, or the default button stays as the template has it.
  CKeysDlg(int focus_in_init, UINT default_id)
      : CDialog(&kKeysTemplate), focus_in_init_(focus_in_init), default_id_(default_id) {}
  std::vector<std::string> clicks;

 protected:
  // The base call comes first, so the handler works on a dialog that is already set up. With
  // kCheck given, the focus moves there by GotoDlgCtrl although the answer is still TRUE.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (default_id_ != 0) SetDefID(default_id_);
    if (focus_in_init_ == 0) return TRUE;
    GotoDlgCtrl(GetDlgItem(focus_in_init_));
    return TRUE;  // focus set by the handler stays even so
  }
  // Records a click as the control's id, with " on" added if the button is checked by the time the
  // notification arrives. An automatic check box has toggled by then, so Space on the unchecked
  // kCheck gives "2002 on". Testing for BN_CLICKED keeps out other notifications, such as an edit
  // box's change of text.
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    const int id = LOWORD(wparam);
    if (id != IDOK && id != IDCANCEL && HIWORD(wparam) == BN_CLICKED) {
      clicks.push_back(std::to_string(id) + (IsDlgButtonChecked(id) ? " on" : ""));
    }
    // Everything goes on to the base class, recorded or not. IDOK and IDCANCEL depend on this,
    // since the base handling ends the dialog with those results.
    return CDialog::OnCommand(wparam, lparam);
  }

 private:
  int focus_in_init_;
  UINT default_id_;
};

struct Key {
  UINT key;
  Modifiers modifiers = Modifiers::kNone;
};

// One row of the table: how the dialog starts, the keys pressed in order, and what must hold
// afterwards.
struct KeyCase {
  const char* what;
  int focus_in_init;  // 0: left to the dialog manager
  UINT default_id;    // 0: none set (IDOK)
  std::vector<Key> keys;
  // Stays 0 in rows where a key ends the dialog, because there is no window left to ask.
  int focus_after;    // read while the dialog is still open
  // In the order clicked, as Click spells them. OK and Cancel do not appear here; they show in the
  // result.
  std::vector<std::string> clicks;
  // kStillOpen says that no key ended the dialog; IDOK or IDCANCEL says that one did.
  INT_PTR result;
};

// Has to spell a click exactly as CKeysDlg::OnCommand does, since the two are compared as strings:
// Click(kRadio2, true) is "2004 on".
std::string Click(int id, bool on = false) { return std::to_string(id) + (on ? " on" : ""); }

// The focus belongs to a thread's input state, so the question is asked on the dialog's own
// thread; GetFocus on the test's thread would not see it. The answer 0 means that no window there
// has the focus.
int FocusedId(HWND dialog) {
  int id = 0;
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd&) {
    CWnd* focus = CWnd::GetFocus();
    id = focus != nullptr ? focus->GetDlgCtrlID() : 0;
  }));
  return id;
}

TEST(DialogKeys, FocusAndKeysFollowTheDialogManagersRules) {
  // Shorthand for the two keys that most rows are built from.
  const Key tab{VK_TAB}, back_tab{VK_TAB, Modifiers::kShift};
  // Rows read as a walk from the starting focus. For {tab, tab, VK_DOWN} it goes from kName to
  // kCheck, then kRadio1, and the arrow moves on to kRadio2 and checks it, giving "2004 on". A row
  // whose Return presses IDOK expects no click, because OnCommand leaves that id out of the
  // record.
  const KeyCase cases[] = {
      {"the first tab stop has focus after creation", 0, 0, {}, kName, {}, kStillOpen},
      {"a control the handler focused keeps it", kCheck, 0, {}, kCheck, {}, kStillOpen},
      {"Tab moves in creation order", 0, 0, {tab, tab}, kRadio1, {}, kStillOpen},
      {"Shift+Tab goes back round the start", 0, 0, {back_tab}, IDCANCEL, {}, kStillOpen},
      {"Tab leaves the radio group to the next tab stop", 0, 0, {tab, tab, tab}, kApply, {},
       kStillOpen},
      // Two is no tab stop (a click put the focus there): Tab goes on from
      // its group.
      {"Tab goes on from a radio button that is no tab stop", kRadio2, 0, {tab}, kApply, {}, kStillOpen},
      {"Shift+Tab goes back from a radio button that is no tab stop", kRadio2, 0, {back_tab}, kCheck, {},
       kStillOpen},
      {"an arrow moves within the group and checks", 0, 0, {tab, tab, {VK_DOWN}}, kRadio2,
       {Click(kRadio2, true)}, kStillOpen},
      // Three is disabled, so Up from One wraps past it to Two.
      {"an arrow skips a disabled member", 0, 0, {tab, tab, {VK_UP}}, kRadio2,
       {Click(kRadio2, true)}, kStillOpen},
      {"Space clicks the focused check box", 0, 0, {tab, {VK_SPACE}}, kCheck,
       {Click(kCheck, true)}, kStillOpen},
      {"Space in an edit box clicks nothing", 0, 0, {{VK_SPACE}}, kName, {}, kStillOpen},
      {"Return clicks the focused push button", kApply, 0, {{VK_RETURN}}, kApply,
       {Click(kApply)}, kStillOpen},
      {"Return elsewhere presses IDOK when no default is set", 0, 0, {{VK_RETURN}}, 0, {}, IDOK},
      {"Return elsewhere presses the default button", 0, kApply, {{VK_RETURN}}, kName,
       {Click(kApply)}, kStillOpen},
      {"Return presses a hidden default button", 0, kHidden, {{VK_RETURN}}, kName,
       {Click(kHidden)}, kStillOpen},
      {"Return presses no disabled default button", 0, kOff, {{VK_RETURN}}, kName, {}, kStillOpen},
      {"Return on a focused Cancel cancels", 0, 0, {back_tab, {VK_RETURN}}, 0, {}, IDCANCEL},
      {"Escape sends IDCANCEL", kCheck, 0, {{VK_ESCAPE}}, 0, {}, IDCANCEL},
      {"Alt and a mnemonic click its button", 0, 0, {{'A', Modifiers::kAlt}}, kName,
       {Click(kApply)}, kStillOpen},
      {"Alt and a label's mnemonic focus the next tab stop", kCheck, 0,
       {{'N', Modifiers::kAlt}}, kName, {}, kStillOpen},
      {"a plain letter on a button is a mnemonic", kApply, 0, {{'C'}}, kCheck,
       {Click(kCheck, true)}, kStillOpen},
      {"a plain letter in an edit box is text", 0, 0, {{'C'}}, kName, {}, kStillOpen},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dialog for each row, so checks, focus and recorded clicks do not carry over to the
    // next.
    CKeysDlg dlg(c.focus_in_init, c.default_id);
    int focus_after = 0;
    // The first function runs the dialog and supplies the result; the second drives it from
    // outside. The second has to see the dialog ended, by a key or by EndDialog, or DoModal would
    // not return.
    INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForDialog(kKeysDialog);
      ASSERT_OK(hwnd);
      // Control id 0 names no particular control: a key goes to whatever has the focus, so each
      // press starts from where the one before left it.
      for (const Key& k : c.keys) ASSERT_OK(automation::PressKey(*hwnd, 0, k.key, k.modifiers));
      // Here the last key should have closed the dialog. Waiting for the window to go confirms it,
      // and returning early avoids asking a destroyed window for its focus.
      if (c.result != kStillOpen) {
        EXPECT_OK(automation::WaitForWindowGone(*hwnd));
        return;
      }
      // Read before EndDialog, while the window still exists.
      focus_after = FocusedId(*hwnd);
      ASSERT_OK(automation::OnWindowThread(
          *hwnd, [](CWnd& w) { static_cast<CDialog&>(w).EndDialog(kStillOpen); }));
    });
    // A key that wrongly closed the dialog shows up here, as 1 or 2 in place of 99.
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(focus_after, c.focus_after);
    // The dialog object outlives its window, so the clicks can be read once the modal run is over
    // and nothing adds to them any more.
    EXPECT_EQ(dlg.clicks, c.clicks);
  }
}

// A template whose default push button is not IDOK (a wizard page's Next):
// Return in its edit box presses that button when the program named no
// default id, as the dialog manager finds it.
constexpr UINT kNextDialog = 301;
// Serves both as the button's id and as the dialog's result when that button is pressed.
constexpr int kNext = 2101;
// IDOK is present as a plain button and comes before kNext. If Return fell back to IDOK in spite
// of BS_DEFPUSHBUTTON on kNext, the dialog would end with 1 and not 2101.
const ControlResource kNextControls[] = {
    {.id = kName, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 4, .y = 30, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = kNext, .class_name = "Button", .text = "Next", .x = 48, .y = 30, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
const DialogResource kNextTemplate = mfd::ui::template_kit::Template(
    kNextDialog, "Next", 100, 50, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    kNextControls);

class CNextDlg : public CDialog {
 public:
  CNextDlg() : CDialog(&kNextTemplate) {}

 protected:
  // Ends the dialog with the button's own id, so the result tells which button Return pressed. OK
  // still goes to the base class and would end it with IDOK.
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    if (LOWORD(wparam) == kNext && HIWORD(wparam) == BN_CLICKED) {
      EndDialog(kNext);
      return TRUE;
    }
    return CDialog::OnCommand(wparam, lparam);
  }
};

// No SetDefID is called, and the focus starts in the edit box, the first tab stop. Return
// therefore has no focused button to click and must find the default from the button styles.
TEST(DialogKeys, ReturnPressesTheTemplatesDefaultButtonWhenNoIdIsSet) {
  CNextDlg dlg;
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(kNextDialog);
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::PressKey(*hwnd, 0, VK_RETURN, Modifiers::kNone));
    EXPECT_OK(automation::WaitForWindowGone(*hwnd));
  });
  EXPECT_EQ(result, kNext);
}

TEST(DialogKeys, NextDialogControlMovesTheFocus) {
  // With to_control set, the previous flag is not looked at.
  struct Case {
    const char* what;
    int to_control;  // 0: the next (or previous) tab stop
    bool previous;
    int focus_after;
  } cases[] = {
      {"the next tab stop", 0, false, kRadio1},
      {"the previous tab stop", 0, true, kName},
      {"a named control", IDCANCEL, false, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting on kCheck puts a tab stop on either side: kRadio1 after it and kName before it.
    CKeysDlg dlg(kCheck, 0);
    int focus_after = 0;
    mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForDialog(kKeysDialog);
      ASSERT_OK(hwnd);
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& w) {
        if (c.to_control != 0) {
          // With TRUE as the last argument, WM_NEXTDLGCTL takes the first as the handle of the
          // window to focus.
          w.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(w.GetDlgItem(c.to_control)->m_hWnd), TRUE);
        } else {
          // With FALSE the first argument is a direction: zero moves to the next tab stop, nonzero
          // to the previous one.
          w.SendMessage(WM_NEXTDLGCTL, c.previous ? 1 : 0, FALSE);
        }
      }));
      // SendMessage returns after the message has been handled, so the focus has already moved
      // when it is read here.
      focus_after = FocusedId(*hwnd);
      ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) { static_cast<CDialog&>(w).EndDialog(IDOK); }));
    });
    EXPECT_EQ(focus_after, c.focus_after);
  }
}

// The same number as kNextDialog. CTextsDlg passes its template by pointer, and the other test's
// dialog has ended before this one starts, so the two are not up together.
constexpr UINT kTextsDialog = 301;
enum : int { kStored = 2101, kNotes, kPlain };

// Each label stands directly before its box, so Alt+O goes from "N&otes:" to kNotes. kPlain gives
// the cases a starting point that is not an edit box, and the tab order runs kStored, kNotes,
// kPlain, OK.
const ControlResource kTextsControls[] = {
    {.id = -1, .class_name = "Static", .text = "&Stored:", .x = 4, .y = 4, .cx = 30, .cy = 8,
     .style = WS_VISIBLE},
    {.id = kStored, .class_name = "Edit", .x = 40, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = -1, .class_name = "Static", .text = "N&otes:", .x = 4, .y = 20, .cx = 30, .cy = 8,
     .style = WS_VISIBLE},
    {.id = kNotes, .class_name = "Edit", .x = 40, .y = 20, .cx = 80, .cy = 24,
     .style = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN},
    {.id = kPlain, .class_name = "Button", .text = "&Plain", .x = 4, .y = 50, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 48, .y = 50, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

const DialogResource kTextsTemplate = mfd::ui::template_kit::Template(
    kTextsDialog, "Texts", 130, 70,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kTextsControls);

// Two edit boxes holding stored texts; OnInitDialog may focus one itself
// and answer FALSE.
class CTextsDlg : public CDialog {
 public:
  explicit CTextsDlg(int focus_in_init) : CDialog(&kTextsTemplate), focus_in_init_(focus_in_init) {}

 protected:
  // The texts go in before any focus is given, so there is something to select when it arrives.
  // Answering TRUE lets the dialog manager focus kStored and select its text; SetFocus with FALSE
  // keeps the manager out and leaves the text unselected.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(kStored, "13579");
    SetDlgItemText(kNotes, "two words");
    if (focus_in_init_ == 0) return TRUE;
    GetDlgItem(focus_in_init_)->SetFocus();
    return FALSE;
  }

 private:
  int focus_in_init_;
};

// Every row ends in one of the two edit boxes, and what differs is how the focus got there.
// Keyboard and dialog navigation select the whole text, while a click or a plain SetFocus does
// not. This is checked twice: by the selection's range and by what a typed character does to the
// text.
TEST(DialogKeys, FocusGivenByTheKeyboardSelectsAnEditsText) {
  enum class How { kNothing, kTab, kBackTab, kMnemonic, kGotoControl, kNextControl, kClick, kSetFocus };
  struct Case {
    const char* what;
    int focus_in_init;  // 0: WM_INITDIALOG answers TRUE
    How how;
    int target;  // the control `how` names (click, SetFocus, GotoDlgCtrl)
    int focus_after;
    // True means the range runs from 0 to the text's length; false means just a caret.
    bool selected;  // the focused box's whole text
  } cases[] = {
      {"the dialog's first focus", 0, How::kNothing, 0, kStored, true},
      {"the handler's own SetFocus", kNotes, How::kNothing, 0, kNotes, false},
      {"Tab", kStored, How::kTab, 0, kNotes, true},
      {"Shift+Tab", kNotes, How::kBackTab, 0, kStored, true},
      {"a label's mnemonic", kPlain, How::kMnemonic, 0, kNotes, true},
      {"WM_NEXTDLGCTL naming the box", kPlain, How::kGotoControl, kNotes, kNotes, true},
      {"WM_NEXTDLGCTL to the next tab stop", kStored, How::kNextControl, 0, kNotes, true},
      {"a click", kPlain, How::kClick, kNotes, kNotes, false},
      {"a program's SetFocus", kPlain, How::kSetFocus, kStored, kStored, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTextsDlg dlg(c.focus_in_init);
    int focus_after = 0;
    // Starting at -1 keeps an unread selection from passing for one that begins at 0.
    int from = -1, to = -1;
    std::string typed_over;
    mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForDialog(kTextsDialog);
      ASSERT_OK(hwnd);
      switch (c.how) {
        case How::kNothing: break;
        case How::kTab: ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB)); break;
        case How::kBackTab: ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB, Modifiers::kShift)); break;
        case How::kMnemonic: ASSERT_OK(automation::PressKey(*hwnd, 0, 'O', Modifiers::kAlt)); break;
        // The point lies inside the box, but where the caret lands depends on the font, so the
        // check below works from the position read back and not from a fixed one.
        case How::kClick: ASSERT_OK(automation::PointerPress(*hwnd, c.target, POINT{5, 5})); break;
        case How::kGotoControl:
        case How::kNextControl:
        case How::kSetFocus:
          // These three ways are calls on the dialog's windows and not input, so they run on the
          // thread that owns them.
          ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& w) {
            auto& dialog = static_cast<CDialog&>(w);
            if (c.how == How::kGotoControl) dialog.GotoDlgCtrl(dialog.GetDlgItem(c.target));
            if (c.how == How::kNextControl) dialog.NextDlgCtrl();
            if (c.how == How::kSetFocus) dialog.GetDlgItem(c.target)->SetFocus();
          }));
          break;
      }
      // Has to come before the typing below, which replaces the selection and moves the caret.
      // Focus and range are read in one visit to the window's thread, so they belong to the same
      // moment.
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) {
        CWnd* focus = CWnd::GetFocus();
        focus_after = focus != nullptr ? focus->GetDlgCtrlID() : 0;
        if (auto* edit = dynamic_cast<CEdit*>(focus)) edit->GetSel(from, to);
      }));
      // The next key replaces a selected text, else goes in at the caret.
      ASSERT_OK(automation::TypeText(*hwnd, 0, "8"));
      // Read while the box still exists; EndDialog follows.
      auto text = automation::GetText(*hwnd, focus_after);
      ASSERT_OK(text);
      typed_over = *text;
      ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) { static_cast<CDialog&>(w).EndDialog(IDOK); }));
    });
    EXPECT_EQ(focus_after, c.focus_after);
    // The text the focused box held before the typing, as OnInitDialog set it.
    const std::string stored = c.focus_after == kStored ? "13579" : "two words";
    if (c.selected) {
      EXPECT_EQ(from, 0);
      // That is 5 for "13579" and 9 for "two words".
      EXPECT_EQ(to, static_cast<int>(stored.size()));
      EXPECT_EQ(typed_over, "8");
    } else {
      EXPECT_EQ(from, to) << "nothing selected";
      // The character goes in at the caret and nothing is lost: a caret at 2 in "13579" would give
      // "138579", one at 0 "813579".
      EXPECT_EQ(typed_over, stored.substr(0, from) + "8" + stored.substr(from));
    }
  }
}

// Takes Alt+A itself in pre-translation, as a dialog with its own Alt
// handling does, and records the system keys it sees.
class CAltKeysDlg : public CKeysDlg {
 public:
  // Leaves focus and default button to the dialog manager, so the keys start in the edit box
  // kName, where Alt is needed to reach a mnemonic.
  CAltKeysDlg() : CKeysDlg(0, 0) {}
  std::vector<std::string> seen;

 protected:
  // Notes the message before deciding on it, so a key the dialog takes is listed as well.
  // Answering TRUE for Alt+A ends its handling before translation, and so no WM_SYSCHAR is made
  // from it. Other messages go on to the base class.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_SYSKEYDOWN) seen.push_back("down " + std::string(1, static_cast<char>(msg->wParam)));
    if (msg->message == WM_SYSCHAR) seen.push_back("char " + std::string(1, static_cast<char>(msg->wParam)));
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'A') {
      // Goes into the same list as the button clicks, which lets the test check their order and
      // that kApply's "2006" is missing.
      clicks.push_back("own A");
      return TRUE;
    }
    return CKeysDlg::PreTranslateMessage(msg);
  }
};

// Three presses, three outcomes: one taken by the dialog, one that goes on to click a button, and
// one that is not a system key and leaves no trace in either list.
TEST(DialogKeys, AltKeysReachPreTranslationBeforeTheMnemonics) {
  CAltKeysDlg dlg;
  mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(kKeysDialog);
    ASSERT_OK(hwnd);
    // Taken by the dialog: no WM_SYSCHAR, no click of "&Apply".
    ASSERT_OK(automation::PressKey(*hwnd, 0, 'A', Modifiers::kAlt));
    // Left alone: its WM_SYSCHAR clicks "&Check".
    ASSERT_OK(automation::PressKey(*hwnd, 0, 'C', Modifiers::kAlt));
    // Control+Alt is no system key.
    ASSERT_OK(automation::PressKey(*hwnd, 0, 'C',
                                   static_cast<Modifiers>(static_cast<unsigned>(Modifiers::kAlt) |
                                                          static_cast<unsigned>(Modifiers::kControl))));
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) { static_cast<CDialog&>(w).EndDialog(IDOK); }));
  });
  // A single "2002 on" also shows that Control+Alt+C did not click the check box, since a second
  // click would have added another entry.
  EXPECT_EQ(dlg.clicks, (std::vector<std::string>{"own A", Click(kCheck, true)}));
  // The key message carries the virtual key code, which is the capital letter, while the character
  // message carries what was typed without Shift: hence "down C" but "char c".
  EXPECT_EQ(dlg.seen, (std::vector<std::string>{"down A", "down C", "char c"}));
}

// F1: WM_HELP for the focused control, passed up through its page to the
// dialog until a window handles it.
constexpr UINT kHelpDialog = 310;
constexpr UINT kHelpPage = 311;
// kPageFrame is the page window's own id, kPageEdit that of the box inside it. Keeping them apart
// shows which of the two a help request names.
enum : int { kDialogEdit = 2101, kPageEdit = 2201, kPageFrame = 2200 };

const ControlResource kHelpDialogControls[] = {
    {.id = kDialogEdit, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kHelpDialogTemplate = {
    .id = kHelpDialog, .caption = "Help host", .cx = 160, .cy = 90,
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, .font_name = "MS Sans Serif",
    .font_size = 8, .controls = kHelpDialogControls,
    .control_count = std::size(kHelpDialogControls)};
const ControlResource kHelpPageControls[] = {
    {.id = kPageEdit, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
};
// WS_CHILD lets the page sit inside the host dialog, and its top at 24 puts it below the host's
// own edit box, which ends at 16.
const DialogResource kHelpPageTemplate = {
    .id = kHelpPage, .x = 4, .y = 24, .cx = 120, .cy = 40, .style = WS_CHILD | WS_VISIBLE,
    .font_name = "MS Sans Serif", .font_size = 8, .controls = kHelpPageControls,
    .control_count = std::size(kHelpPageControls)};

// Records "<window> <control id>" for each WM_HELP it handles.
class CHelpPage : public CDialog {
 public:
  // The list belongs to the host dialog and is borrowed here, so it must outlive the page. Sharing
  // it shows in one place who answered.
  CHelpPage(bool handles, std::vector<std::string>* seen)
      : CDialog(&kHelpPageTemplate), handles_(handles), seen_(seen) {}
  // Answering TRUE stops the request at the page. Otherwise the base class gets it, and it travels
  // on to the host dialog.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_HELP && handles_) {
      seen_->push_back("page " + std::to_string(reinterpret_cast<HELPINFO*>(lparam)->iCtrlId));
      return TRUE;
    }
    return CDialog::WindowProc(message, wparam, lparam);
  }

 private:
  bool handles_;
  std::vector<std::string>* seen_;
};

class CHelpDlg : public CDialog {
 public:
  // The page gets the address of this object's own list; seen is declared ahead of page_ and so
  // exists first.
  CHelpDlg(bool handles, bool page_handles)
      : CDialog(&kHelpDialogTemplate), handles_(handles), page_(page_handles, &seen) {}
  std::vector<std::string> seen;
  LRESULT help_answer = -1;

 protected:
  // The page is created as a child of this dialog, which makes the dialog the next window a help
  // request reaches.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    page_.CreateIndirect(&kHelpPageTemplate, this);
    // Gives the page window an id of its own, 2200, different from its edit box's 2201.
    page_.SetDlgCtrlID(kPageFrame);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_HELP && handles_) {
      const auto* help = reinterpret_cast<HELPINFO*>(lparam);
      // These checks run inside the message handler, which returns a value, so they are of the
      // EXPECT kind; ASSERT needs a function returning void.
      EXPECT_EQ(help->cbSize, sizeof(HELPINFO));
      EXPECT_EQ(help->iContextType, HELPINFO_WINDOW);
      // Handle and id must name the same control, also when the request came up from a box inside
      // the page.
      EXPECT_EQ(::GetDlgCtrlID(help->hItemHandle), help->iCtrlId);
      // Records the focused control's id, not the page's: F1 in the page's box gives "dialog
      // 2201".
      seen.push_back("dialog " + std::to_string(help->iCtrlId));
      return TRUE;
    }
    return CDialog::WindowProc(message, wparam, lparam);
  }

 private:
  bool handles_;
  CHelpPage page_;
};

// In the third row both windows would handle the request, and the single entry "page 2201" proves
// that the page's answer kept it from the dialog.
TEST(DialogKeys, F1AsksTheFocusedWindowForHelpThenItsParents) {
  const struct {
    const char* what;
    bool dialog_handles, page_handles;
    int focus;
    std::vector<std::string> seen;
  } cases[] = {
      {"a control of the dialog", true, false, kDialogEdit, {"dialog 2101"}},
      {"a control of a page that does not handle it", true, false, kPageEdit, {"dialog 2201"}},
      {"a page that handles it keeps it", true, true, kPageEdit, {"page 2201"}},
      {"nobody handles it", false, false, kPageEdit, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHelpDlg dlg(c.dialog_handles, c.page_handles);
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForDialog(kHelpDialog);
      ASSERT_OK(hwnd);
      // EXPECT and not ASSERT, so that a failed key press still lets Close run and the modal
      // dialog end.
      EXPECT_OK(automation::PressKey(*hwnd, c.focus, VK_F1));
      EXPECT_OK(automation::Close(*hwnd));
    });
    // Closing the window counts as Cancel, also in the row where nobody answers the help request.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.seen, c.seen);
  }
}

}  // namespace dialog_keys_test
