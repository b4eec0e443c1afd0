// Message boxes as Windows shows them: the type's icon, the buttons in the
// type's order in a row at the lower right, the default button focused,
// Escape and Return answering as Windows answers, the box as large as its
// text and caption need and centred on its owner.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_output.h"
#include "platform/ui/wnd.h"
#include "tests/support/ui_test_support.h"

namespace message_box_test {

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

// The centre is (380, 280), away from the middle of a screen 1024 wide, so a box centred on the
// screen instead of on its owner fails the check.
constexpr RECT kOwnerAt{60, 40, 700, 520};

// What a box shows, read on its thread.
struct BoxLook {
  RECT box{};
  std::map<int, RECT> controls;  // by id
  // Stays null when the box has no icon control, which is what the cases without an icon expect.
  HICON icon = nullptr;
  int focus = 0;
  std::vector<int> buttons_left_to_right;
};

BoxLook ReadLook(HWND box) {
  BoxLook look;
  // The lambda fills `look` by reference, and the members are plain values, so the result stays
  // usable after the box has closed.
  EXPECT_TRUE(automation::OnWindowThread(box, [&](CWnd& w) {
    w.GetWindowRect(&look.box);
    // Left edge first, then id: sorting the pairs puts the buttons in the order they are seen,
    // whatever order the children were created in.
    std::vector<std::pair<LONG, int>> buttons;
    for (CWnd* c : w.GetChildren()) {
      RECT r;
      c->GetWindowRect(&r);
      look.controls[c->GetDlgCtrlID()] = r;
      // The text and icon controls are children too; the class name keeps them out of the button
      // row.
      if (c->GetClassName() == "Button") buttons.emplace_back(r.left, c->GetDlgCtrlID());
    }
    std::sort(buttons.begin(), buttons.end());
    for (const auto& b : buttons) look.buttons_left_to_right.push_back(b.second);
    if (CWnd* picture = w.GetDlgItem(kMessageBoxIconId)) {
      look.icon = reinterpret_cast<HICON>(picture->SendMessage(STM_GETIMAGE));
    }
    CWnd* focus = CWnd::GetFocus();
    look.focus = focus != nullptr ? focus->GetDlgCtrlID() : 0;
  }).ok());
  return look;
}

// True when the rectangles share no area. Right and bottom edges are exclusive, so touching counts
// as apart: one ending at 10 and another starting at 10 don't overlap.
bool Apart(const RECT& a, const RECT& b) {
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

TEST(MessageBoxLook, IconButtonsKeysAndPlaceFollowTheType) {
  struct Case {
    const char* name;
    UINT type;
    UINT icon;  // 0: none
    std::vector<int> buttons;
    int focused;
    // Holds the expected answer to Escape. It is IDCANCEL where there is a Cancel button, and IDOK
    // for a box with OK alone.
    int on_escape;  // 0: Escape is ignored, Return then presses the focused button
  };
  const Case cases[] = {
      {"OK, information", MB_OK | MB_ICONINFORMATION, IDI_ASTERISK, {IDOK}, IDOK, IDOK},
      {"OK Cancel, warning", MB_OKCANCEL | MB_ICONWARNING, IDI_EXCLAMATION, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {"Yes No, question, second default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDI_QUESTION,
       {IDYES, IDNO}, IDNO, 0},
      {"Yes No Cancel, error, third default", MB_YESNOCANCEL | MB_ICONERROR | MB_DEFBUTTON3, IDI_HAND,
       {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
      {"Retry Cancel, no icon", MB_RETRYCANCEL, 0, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      // No such third button: the first is the default.
      {"Abort Retry Ignore, stop", MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_DEFBUTTON3, IDI_HAND,
       {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {"Yes No, undefined default", MB_YESNO | MB_DEFBUTTON3, 0, {IDYES, IDNO}, IDYES, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxLook look;
    // MessageBox blocks in the first lambda while the second reads the box and presses keys; the
    // button that closes it becomes `answer`.
    const int answer = RunUi<int>(
        [&] {
          CWnd owner;
          owner.CreateEx(0, "BoxOwner", "Box Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, kOwnerAt, nullptr, 0);
          return MessageBox(owner.m_hWnd, "The list has changed.", "Message Box Look", c.type);
        },
        [&] {
          auto box = automation::WaitForMessageBox();
          ASSERT_TRUE(box.ok());
          // Must come before any key is pressed, since Escape closes most of these boxes and their
          // controls go with them.
          look = ReadLook(box->hwnd);
          ASSERT_TRUE(automation::PressKey(box->hwnd, 0, VK_ESCAPE).ok());
          if (c.on_escape == 0) {
            // Staying open can only be shown by waiting, so the wait is kept to 300 ms and is
            // expected to run out. Return then closes the box, or the first lambda would never
            // finish.
            EXPECT_FALSE(automation::WaitForWindowGone(box->hwnd, std::chrono::milliseconds(300)).ok())
                << "Escape closed a box without Cancel";
            ASSERT_TRUE(automation::PressKey(box->hwnd, 0, VK_RETURN).ok());
          }
          EXPECT_TRUE(automation::WaitForWindowGone(box->hwnd).ok());
        });
    // Yes/No with the second default ignores Escape, so Return gives IDNO, the focused button;
    // Retry/Cancel is already closed by Escape and gives IDCANCEL.
    EXPECT_EQ(answer, c.on_escape != 0 ? c.on_escape : c.focused);
    EXPECT_EQ(look.buttons_left_to_right, c.buttons);
    EXPECT_EQ(look.focus, c.focused);
    EXPECT_EQ(look.icon, c.icon != 0 ? LoadIcon(nullptr, c.icon) : nullptr);
    // Checked first because operator[] on the map adds an empty rectangle for an absent id, and
    // the comparisons below would then run against zeros.
    ASSERT_TRUE(look.controls.count(kMessageBoxTextId) == 1);
    const RECT text = look.controls[kMessageBoxTextId];
    // The box's size moved to the origin, the frame in which the controls' rectangles are compared
    // with it.
    const RECT client{0, 0, look.box.right - look.box.left, look.box.bottom - look.box.top};
    if (c.icon != 0) {
      const RECT icon = look.controls[kMessageBoxIconId];
      // Also catches a missing icon control, whose empty rectangle would be 0 wide.
      EXPECT_EQ(icon.right - icon.left, 32);
      EXPECT_LE(icon.right, text.left) << "the icon stands left of the text";
    }
    // One row under the text, as far from the right edge as from the bottom.
    const RECT first = look.controls[c.buttons.front()], last = look.controls[c.buttons.back()];
    for (int id : c.buttons) {
      const RECT b = look.controls[id];
      EXPECT_EQ(b.top, first.top);
      EXPECT_TRUE(Apart(b, text));
      EXPECT_GE(b.top, text.bottom);
    }
    EXPECT_GT(first.left, client.left);
    // Equal margins at the corner: the gap right of the last button is the same as the gap below
    // it.
    EXPECT_EQ(client.right - last.right, client.bottom - last.bottom);
    // Centred on its owner.
    EXPECT_NEAR((look.box.left + look.box.right) / 2, (kOwnerAt.left + kOwnerAt.right) / 2, 1);
    // One pixel of slack, because halving an odd sum drops the half.
    EXPECT_NEAR((look.box.top + look.box.bottom) / 2, (kOwnerAt.top + kOwnerAt.bottom) / 2, 1);
  }
}

// The width and height `text` takes wrapped at `width` in the box's font.
RECT Measured(HWND box, const std::string& text, int width) {
  // The width goes in as the right edge. A width of 0 means no wrapping: only the text's own line
  // breaks count, and the right edge comes back as the longest line's width.
  RECT r{0, 0, width, 0};
  EXPECT_TRUE(automation::OnWindowThread(box, [&](CWnd& w) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A new DC starts with the default font, so the box's own is selected or the sizes would not
    // be comparable. The font belongs to the window and is not deleted here.
    SelectObject(dc, mfd::ui::GetWindowFont(w.m_hWnd));
    // DT_CALCRECT writes the size into `r` and draws nothing; DT_NOPREFIX measures an "&" as a
    // character instead of an underline mark.
    DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | (width > 0 ? DT_WORDBREAK : 0) | DT_NOPREFIX);
    DeleteDC(dc);
  }).ok());
  return r;
}

TEST(MessageBoxLook, BoxIsAsLargeAsItsTextAndCaption) {
  std::string long_text;
  // Twelve times 60 characters without a line break, so only wrapping can keep the box on the
  // screen.
  for (int i = 0; i < 12; ++i) long_text += "The device did not answer the request for its address book. ";
  const std::string long_caption = "Corvantis Device Management Console - Address Book Synchronisation";
  struct Case {
    const char* name;
    std::string text, caption;
  };
  const Case cases[] = {
      {"long text wraps", long_text, "Sync"},
      {"short text under a long caption", "Done.", long_caption},
      {"lines of its own", "First line.\nSecond line.\nThird line.", "Lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT box{}, text{}, whole{}, wrapped{}, caption{};
    RunUi<int>([&] { return MessageBox(nullptr, c.text, c.caption.c_str(), MB_OK | MB_ICONWARNING); },
               [&] {
                 auto shown = automation::WaitForMessageBox();
                 ASSERT_TRUE(shown.ok());
                 const BoxLook look = ReadLook(shown->hwnd);
                 box = look.box;
                 text = look.controls.at(kMessageBoxTextId);
                 // The box must still be open for these three measurements, as each runs on its
                 // thread with its font; Return is pressed only afterwards.
                 whole = Measured(shown->hwnd, c.text, 0);
                 wrapped = Measured(shown->hwnd, c.text, text.right - text.left);
                 caption = Measured(shown->hwnd, c.caption, 0);
                 ASSERT_TRUE(automation::PressKey(shown->hwnd, 0, VK_RETURN).ok());
               });
    const int box_width = box.right - box.left;
    // All of the text fits its place, and the box stays on the screen.
    EXPECT_LE(wrapped.bottom, text.bottom - text.top);
    EXPECT_LE(wrapped.right, text.right - text.left);
    EXPECT_GE(box.left, 0);
    EXPECT_LE(box.right, 1024);
    EXPECT_GE(box_width, caption.right) << "the caption is cut";
    // The measured width picks the check, not the case's name: text wider than 600 on one line
    // must have been wrapped, and shorter text must keep its own lines whole.
    if (whole.right > 600) {
      EXPECT_LT(text.right - text.left, 600) << "a long line is not wrapped";
      // The long text has no breaks, so whole.bottom is the height of one line and the wrapped
      // text must be more than four lines high.
      EXPECT_GT(wrapped.bottom, whole.bottom * 4) << "wrapped into a few lines only";
    } else {
      EXPECT_GE(text.right - text.left, whole.right);
    }
  }
}

}  // namespace message_box_test
