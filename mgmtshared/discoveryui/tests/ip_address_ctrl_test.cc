// The IP address control on a dialog, typed, clicked and dragged through
// automation; what only its drawing shows is read from its state or its
// window surface.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mgmtshared/discoveryui/ip_address_ctrl.h"
#include "platform/ui/automation.h"
#include "platform/ui/caret.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_codes.h"
#include "platform/ui/message_box.h"
#include "platform/ui/template_kit.h"
#include "platform/ui/text_metrics.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using automation::Modifiers;

namespace {

// Puts two IP address controls on a modal dialog and drives them with simulated keys and pointer
// moves. WithHost shows the dialog, hands its window and object to the test's driver and closes it
// through Cancel; On carries direct calls on the controls over to the dialog's thread. CHostDlg
// records the change notifications of the wide control, which the tests clear before steps whose
// reports they count. The position in a control is given as field, anchor and caret, with fields
// counted from 0.
constexpr UINT kHostDialog = 7301;
// The wide control has room to share out among its fields, while the narrow one cannot hold four
// times "999"; the layout test needs both.
constexpr int kWide = 1004;
constexpr int kNarrow = 1005;

// The address controls start as plain edits and are subclassed in OnInitDialog. Cancel is what
// WithHost clicks to end the dialog, and OK is where the key test parks the focus between its
// rows.
const ControlResource kHostControls[] = {
    {.id = kWide, .class_name = "Edit", .x = 10, .y = 10, .cx = 117, .cy = 13,
     .style = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {.id = kNarrow, .class_name = "Edit", .x = 10, .y = 30, .cx = 30, .cy = 13,
     .style = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 10, .y = 50, .cx = 50, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .x = 70, .y = 50, .cx = 50,
     .cy = 14, .style = WS_VISIBLE | WS_TABSTOP},
};

const DialogResource kHostTemplate = mfd::ui::template_kit::Template(
    kHostDialog, "Address", 140, 70,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, kHostControls);

// Holds two address controls and counts their edit notifications.
class CHostDlg : public CDialog {
 public:
  CHostDlg() : CDialog(&kHostTemplate) {}
  CMvxIPAddressCtrl wide, narrow;
  std::vector<UINT> notifications;  // of the wide control

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Attaches the control class to the edit made from the template. The edit has to exist for
    // that, so it is done here and not in the constructor.
    wide.SubclassDlgItem(kWide, this);
    narrow.SubclassDlgItem(kNarrow, this);
    // TRUE leaves the choice of the first focus to the dialog manager.
    return TRUE;
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    // Other notifications, such as those for the focus, arrive here as well and are left out of
    // the record. The message goes on to the base class in either case, which is how OK and Cancel
    // keep working.
    if (LOWORD(wparam) == kWide && (HIWORD(wparam) == EN_UPDATE || HIWORD(wparam) == EN_CHANGE)) {
      notifications.push_back(HIWORD(wparam));
    }
    return CDialog::OnCommand(wparam, lparam);
  }
};

// Runs `driver` against a shown host dialog, then cancels it.
void WithHost(const std::function<void(HWND, CHostDlg&)>& driver) {
  // Set when the dialog is constructed and used by the driver once the window has appeared. It
  // points to a local object, so it must not be used after DoModal has returned.
  CHostDlg* dialog = nullptr;
  mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        CHostDlg dlg;
        dialog = &dlg;
        return dlg.DoModal();
      },
      [&] {
        auto hwnd = automation::WaitForDialog(kHostDialog);
        ASSERT_OK(hwnd);
        driver(*hwnd, *dialog);
        // A failed ASSERT in the driver returns from the driver alone, so this click still comes
        // and DoModal can end.
        EXPECT_OK(automation::Click(*hwnd, IDCANCEL));
      });
}

// Runs `fn` with the dialog on its thread.
void On(HWND hwnd, const std::function<void()>& fn) {
  // Callers read the variables that `fn` filled in as soon as this returns, so it relies on
  // OnWindowThread waiting until `fn` has run.
  EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { fn(); }));
}

// A key of 0 marks the step as typed text; with another key `chars` is not looked at.
struct Step {
  std::string chars;  // typed as WM_CHAR, or
  UINT key = 0;       // pressed as WM_KEYDOWN
  Modifiers modifiers = Modifiers::kNone;
};
Step Type(std::string chars, Modifiers m = Modifiers::kNone) { return {std::move(chars), 0, m}; }
Step Press(UINT key, Modifiers m = Modifiers::kNone) { return {"", key, m}; }

struct KeyCase {
  const char* what;
  const char* start;  // SetAddressText before the control takes the focus
  std::vector<Step> steps;
  std::array<const char*, 4> texts;
  // The state after the last step. An anchor above the caret is a selection made backwards: 2 and
  // 0 in a field of two digits is the whole field, with the caret in front.
  int field, anchor, caret;
  int beeps;
  int changes;  // EN_UPDATE/EN_CHANGE pairs
};

TEST(IPAddressCtrl, KeysFollowTheFieldRules) {
  // Field 0 starts out selected, so the first digit replaces its text. Typing 192 makes three
  // changes, and the third digit moves on to field 1, whose 20 is then selected with anchor 2 and
  // caret 0. Typing 300 makes three changes too, but the third ends in 255 with a beep, and field
  // 0 stays current, selected from 0 to 3.
  const KeyCase cases[] = {
      {"192 advances with field 1 selected", "10.20.30.40", {Type("192")},
       {"192", "20", "30", "40"}, 1, 2, 0, 0, 3},
      {"300 gives 255 with a beep, the field selected", "10.20.30.40", {Type("300")},
       {"255", "20", "30", "40"}, 0, 0, 3, 1, 3},
      // A digit into a full field was dropped, so a typed address became
      // another one (198.51.100.0 typed over as 127.0.9.1 gave 198.0.9.1).
      {"a digit at the end of a full field types it over", "192.20.30.40",
       {Press(VK_RIGHT), Type("5")}, {"5", "20", "30", "40"}, 0, 1, 1, 0, 1},
      {"a dotted address typed from inside a full field", "198.51.100.0",
       {Press(VK_RIGHT), Press(VK_LEFT), Type("127.0.9.1")}, {"127", "0", "9", "1"}, 3, 1, 1, 0, 6},
      {"space selects the next field", "1.22.3.4", {Type(" ")}, {"1", "22", "3", "4"}, 1, 2, 0,
       0, 0},
      {"dot in field 3 does nothing", "1.2.3.44", {Type("..."), Type(".")},
       {"1", "2", "3", "44"}, 3, 2, 0, 0, 0},
      {"Shift+Space goes back one field", "1.22.3.4", {Type("  "), Type(" ", Modifiers::kShift)},
       {"1", "22", "3", "4"}, 1, 0, 2, 0, 0},
      {"Backspace at the start of field 2 eats field 1's last digit", "10.20.30.40",
       {Press(VK_RIGHT, Modifiers::kControl), Press(VK_RIGHT, Modifiers::kControl),
        Press(VK_LEFT), Press(VK_BACK)},
       {"10", "2", "30", "40"}, 1, 1, 1, 0, 1},
      {"Shift+Left extends the selection", "10.20.30.40",
       {Press(VK_RIGHT), Press(VK_LEFT, Modifiers::kShift)}, {"10", "20", "30", "40"}, 0, 2, 1,
       0, 0},
      {"Delete removes the character at the caret", "123.20.30.40",
       {Press(VK_LEFT), Press(VK_DELETE)}, {"23", "20", "30", "40"}, 0, 0, 0, 0, 1},
      {"a letter only beeps", "1.2.3.4", {Type("x")}, {"1", "2", "3", "4"}, 0, 1, 0, 1, 0},
      {"a digit replaces the selection", "10.20.30.40", {Type(" 7")}, {"10", "7", "30", "40"}, 1,
       1, 1, 0, 1},
      // The dot after a third digit was taken for a move past the field the
      // digit had moved to, so "192.168.7.10" became 192.1.168.255.
      {"a dotted address types in as written", "10.20.30.40", {Type("192.168.7.10")},
       {"192", "168", "7", "10"}, 3, 2, 2, 0, 9},
      {"a second dot after an advance moves on", "10.20.30.40", {Type("192..")},
       {"192", "20", "30", "40"}, 2, 2, 0, 0, 3},
  };
  WithHost([&](HWND hwnd, CHostDlg& dlg) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(c.what);
      On(hwnd, [&] {
        // Takes the focus away first, so that the control gains it anew below. If it still had the
        // focus from the row before, SetFocus would not start it at field 0 again.
        dlg.GetDlgItem(IDOK)->SetFocus();
        dlg.wide.SetAddressText(c.start);
        dlg.wide.SetFocus();  // selects field 0
        // Leaves only what the steps cause, whatever the setup reported.
        dlg.notifications.clear();
      });
      // The beep counter runs on from row to row, so each row is measured by the difference.
      const int beeps = BeepCount();
      for (const Step& step : c.steps) {
        if (step.key != 0) {
          ASSERT_OK(automation::PressKey(hwnd, kWide, step.key, step.modifiers));
        } else {
          ASSERT_OK(automation::TypeText(hwnd, kWide, step.chars, step.modifiers));
        }
      }
      On(hwnd, [&] {
        for (int f = 0; f < 4; ++f) EXPECT_EQ(dlg.wide.GetFieldText(f), c.texts[f]) << f;
        // No row expects -1, so a call that fills nothing in is noticed.
        int anchor = -1, caret = -1;
        dlg.wide.GetFieldSel(&anchor, &caret);
        EXPECT_EQ(dlg.wide.GetCurrentField(), c.field);
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(caret, c.caret);
        // The whole sequence is compared, so an EN_CHANGE ahead of its EN_UPDATE fails just as a
        // wrong number of them does.
        std::vector<UINT> pairs;
        for (int i = 0; i < c.changes; ++i) {
          pairs.push_back(EN_UPDATE);
          pairs.push_back(EN_CHANGE);
        }
        EXPECT_EQ(dlg.notifications, pairs);
        auto shown = mfd::ui::CurrentCaret();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->rect.left, dlg.wide.GetCharPosition(c.field, c.caret))
            << "the caret stands at the caret index";
      });
      EXPECT_EQ(BeepCount() - beeps, c.beeps);
    }
  });
}

// The steps build on one another in a single control, so their order matters: the first part needs
// it blank, and the later parts need the address set just before.
TEST(IPAddressCtrl, BlankRangesAndLayout) {
  WithHost([&](HWND hwnd, CHostDlg& dlg) {
    On(hwnd, [&] {
      CMvxIPAddressCtrl& ip = dlg.wide;
      EXPECT_TRUE(ip.IsBlank()) << "a new control is blank";
      EXPECT_EQ(ip.GetAddressText(), "");
      // The nines show that a blank control writes into the buffer and does not leave it as it
      // was.
      BYTE bytes[4] = {9, 9, 9, 9};
      EXPECT_EQ(ip.GetAddress(bytes), 0u);
      EXPECT_EQ(bytes[0], 0);

      const BYTE zero[4] = {0, 0, 0, 0};
      ip.SetAddressBytes(zero, TRUE);
      EXPECT_TRUE(ip.IsBlank()) << "a blank-aware zero keeps it blank";
      EXPECT_TRUE(dlg.notifications.empty()) << "and says nothing";
      ip.SetAddressBytes(zero, FALSE);
      EXPECT_TRUE(ip.IsBlank()) << "0 into a blank control keeps it blank";
      EXPECT_EQ(dlg.notifications, (std::vector<UINT>{EN_UPDATE, EN_CHANGE}))
          << "but without the blank-aware flag it is reported";
      // A blank control stays blank when given 0, so it needs an address before the next call can
      // show 0.0.0.0.
      ip.SetAddressText("1.2.3.4");
      ip.SetAddress(0);
      EXPECT_FALSE(ip.IsBlank());
      EXPECT_EQ(ip.GetAddressText(), "0.0.0.0") << "0 into a filled control shows";
      dlg.notifications.clear();
      ip.ClearAddress();
      EXPECT_TRUE(ip.IsBlank());
      EXPECT_EQ(ip.GetAddressText(), "");
      EXPECT_EQ(dlg.notifications.size(), 2u);

      // 300 - 256 = 44. A clamp to the field's range would have given 255 instead.
      ip.SetAddressText("300.1.2");
      EXPECT_EQ(ip.GetAddressText(), "44.1.2.0") << "low 8 bits, missing parts 0";
      ip.SetAddressText("250.1.2.3");
      dlg.notifications.clear();
      // The limits are passed upper one first and still clamp to 10..200. Narrowing the range also
      // corrects the value already shown, 250 to 200, and reports that as one pair.
      ip.SetFieldRange(0, 200, 10);
      EXPECT_EQ(ip.GetAddressText(), "200.1.2.3") << "clamped into 10..200";
      EXPECT_EQ(dlg.notifications.size(), 2u);
      ip.SetAddressText("5.1.2.3");
      EXPECT_EQ(ip.GetAddressText(), "10.1.2.3");
      ip.SetFieldRange(0, 0, 255);

      // Fields share the width, but never get less than "999".
      HDC dc = GetDC(nullptr);
      SelectObject(dc, mfd::ui::GetWindowFont(ip.m_hWnd));
      SIZE nines, dot;
      GetTextExtentPoint32(dc, "999", 3, &nines);
      GetTextExtentPoint32(dc, ".", 1, &dot);
      ReleaseDC(nullptr, dc);
      RECT wide_client, narrow_client;
      ip.GetClientRect(&wide_client);
      dlg.narrow.GetClientRect(&narrow_client);
      // A check of the test's own setup: with room for four fields and three dots the minimum
      // width would not come into play.
      ASSERT_LT(narrow_client.right, 4 * nines.cx + 3 * dot.cx) << "the narrow control is narrow";
      // From the start of field 0 to the start of field 1, which is one field width and one dot.
      auto step = [](CMvxIPAddressCtrl& c) {
        return c.GetCharPosition(1, 0) - c.GetCharPosition(0, 0);  // both fields empty
      };
      dlg.narrow.ClearAddress();
      ip.ClearAddress();
      EXPECT_EQ(step(dlg.narrow), nines.cx + dot.cx);
      // The client width without the three dots, divided by four and rounded down. With a width of
      // 200 and dots of 4 that is (200 - 12) / 4 + 4 = 51.
      EXPECT_EQ(step(ip), (wide_client.right - 3 * dot.cx) / 4 + dot.cx);
    });
  });
}

// The dialog manager's keyboard focus leaves the control its own start
// (field 0 selected) rather than a whole-text selection of the edit it
// stands on, so digits typed at once replace field 0.
TEST(IPAddressCtrl, KeyboardFocusSelectsTheFirstField) {
  struct Case {
    const char* what;
    bool by_tab;  // else WM_NEXTDLGCTL naming it
  } cases[] = {{"Shift+Tab", true}, {"WM_NEXTDLGCTL", false}};
  WithHost([&](HWND hwnd, CHostDlg& dlg) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      LRESULT code = 0;
      On(hwnd, [&] {
        dlg.wide.SetAddressText("10.20.30.40");
        // Makes another field current before the focus goes elsewhere, so that field 0 at the end
        // can only come from gaining the focus.
        dlg.wide.SetCurrentField(2);
        dlg.narrow.SetFocus();
        code = dlg.wide.SendMessage(WM_GETDLGCODE);
      });
      // The dialog manager selects the whole text of a control that reports DLGC_HASSETSEL.
      // Without the flag it leaves the selection to the control.
      EXPECT_EQ(code & DLGC_HASSETSEL, 0);
      if (c.by_tab) {
        // The narrow control follows the wide one in the tab order, so one step back reaches the
        // wide one.
        ASSERT_OK(automation::PressKey(hwnd, 0, VK_TAB, Modifiers::kShift));
      } else {
        On(hwnd, [&] { dlg.GotoDlgCtrl(&dlg.wide); });
      }
      // No control has the id 0, so the digit has to find the address control through the focus.
      ASSERT_OK(automation::TypeText(hwnd, 0, "7"));
      On(hwnd, [&] {
        EXPECT_EQ(CWnd::GetFocus(), &dlg.wide);
        EXPECT_EQ(dlg.wide.GetAddressText(), "7.20.30.40");
        EXPECT_EQ(dlg.wide.GetCurrentField(), 0);
      });
    }
  });
}

TEST(IPAddressCtrl, ClicksAndDragsPlaceCaretAndSelection) {
  WithHost([&](HWND hwnd, CHostDlg& dlg) {
    // The middle of the control's height, set below; the pointer steps differ only in x.
    int y = 0;
    auto x_of = [&](int field, int index) {
      int x = 0;
      On(hwnd, [&] { x = dlg.wide.GetCharPosition(field, index); });
      return x;
    };
    // Field, anchor and caret, in this order.
    auto state = [&] {
      std::array<int, 3> s{};
      On(hwnd, [&] {
        s[0] = dlg.wide.GetCurrentField();
        dlg.wide.GetFieldSel(&s[1], &s[2]);
      });
      return s;
    };
    On(hwnd, [&] {
      dlg.wide.SetAddressText("10.200.30.40");
      RECT client;
      dlg.wide.GetClientRect(&client);
      y = client.bottom / 2;
    });
    // The first character of field 1 ends at or before x: index 1.
    ASSERT_OK(automation::PointerPress(hwnd, kWide, POINT{x_of(1, 1) + 1, y}));
    EXPECT_EQ(state(), (std::array<int, 3>{1, 1, 1}));
    ASSERT_OK(automation::PointerMove(hwnd, kWide, POINT{x_of(1, 3), y}));
    EXPECT_EQ(state(), (std::array<int, 3>{1, 1, 3})) << "the drag moves only the caret";
    // The drag stays with field 1, where it began. To the right of it the caret stops at 3, the
    // length of "200", and to the left at 0, while the anchor remains at 1.
    ASSERT_OK(automation::PointerMove(hwnd, kWide, POINT{x_of(3, 1), y}));
    EXPECT_EQ(state(), (std::array<int, 3>{1, 1, 3})) << "a field to the right: the end";
    ASSERT_OK(automation::PointerMove(hwnd, kWide, POINT{0, y}));
    ASSERT_OK(automation::PointerRelease(hwnd, kWide, POINT{0, y}));
    EXPECT_EQ(state(), (std::array<int, 3>{1, 1, 0})) << "a field to the left: the start";

    // The selection is painted in the highlight colour inside field 1.
    On(hwnd, [&] {
      // Paints at once, so that the pixels read next show the selection the drag left behind.
      dlg.wide.SendMessage(WM_PAINT);
      auto pixels = mfd::ui::ReadWindowPixels(dlg.wide.m_hWnd);
      ASSERT_TRUE(pixels);
      const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
      // A COLORREF has red in its lowest byte, while the pixels have it in bits 16 to 23, so the
      // colour is put together anew for the comparison.
      const std::uint32_t want = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
      // The first pixel that matches sets both bounds.
      int left = pixels->width, right = -1;
      for (int py = 0; py < pixels->height; ++py) {
        for (int px = 0; px < pixels->width; ++px) {
          if (pixels->pixels[static_cast<std::size_t>(py * pixels->width + px)] != want) continue;
          left = std::min(left, px);
          right = std::max(right, px);
        }
      }
      // The selection from index 0 to 1 covers only the first digit. `right` is the last
      // highlighted column, so the boundary after it is one further.
      EXPECT_EQ(left, dlg.wide.GetCharPosition(1, 0));
      EXPECT_EQ(right + 1, dlg.wide.GetCharPosition(1, 1));
    });

    // Field 3 holds "40", so selecting all of it gives anchor 2 and caret 0, the same as a field
    // reached by key.
    ASSERT_OK(automation::DoubleClickAt(hwnd, kWide, POINT{x_of(3, 0) + 1, y}));
    EXPECT_EQ(state(), (std::array<int, 3>{3, 2, 0})) << "a double-click selects the field";
    ASSERT_OK(automation::PointerPress(hwnd, kWide, POINT{10000, y}));
    ASSERT_OK(automation::PointerRelease(hwnd, kWide, POINT{10000, y}));
    EXPECT_EQ(state(), (std::array<int, 3>{3, 2, 2})) << "beyond the last field: its end";
  });
}

}  // namespace
