// The hyperlink static in a dialog, through automation: the hand cursor
// over it (a plain static lets the pointer through), its reflected colour
// and underlined font, and a click that opens the link through a recording
// opener put first in PATH.

#include "mgmtshared/discoveryui/static_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/window_class.h"
#include "tests/support/recording_opener.h"
#include "tests/support/ui_test_support.h"

namespace {

namespace automation = mfd::ui::automation;

// Shows a dialog with a link static, a plain static and a Cancel button, and checks the link's
// cursor, colour, font and click. Run opens the dialog, passes its window to the test's driver and
// closes it through Cancel, while Look, SetLink and Colour reach the controls on the dialog's own
// thread. The steps share one link whose colour turns from unvisited to visited, so the click that
// fails has to come before the one that succeeds.
constexpr int kLink = 600;
constexpr int kPlain = 601;

class CLinkDlg : public CDialog {
 public:
  explicit CLinkDlg(const DialogResource* resource) : CDialog(resource) {}
  CStaticLink link_;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    link_.SubclassDlgItem(kLink, this);
    return TRUE;
  }
};

class StaticLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    builder_.Add(kLink, "Static", "", 7, 8, 200, 8, WS_CHILD | WS_VISIBLE | SS_LEFT)
        .Add(kPlain, "Static", "plain", 7, 30, 200, 8, WS_CHILD | WS_VISIBLE | SS_LEFT)
        .Add(IDCANCEL, "Button", "Cancel", 7, 50, 50, 14, WS_CHILD | WS_VISIBLE);
  }
  void Run(const std::function<void(HWND)>& drive) {
    mfd::ui::test::RunUi<int>(
        [&] {
          // The template belongs to the fixture's builder, which outlives the dialog.
          CLinkDlg dlg(builder_.get());
          dlg.DoModal();
          return 0;
        },
        [&] {
          // The window is found by its caption, which has to match the title given to `builder_`.
          auto hwnd = automation::WaitForWindow({"Link", std::nullopt});
          ASSERT_OK(hwnd);
          drive(*hwnd);
          EXPECT_OK(automation::Click(*hwnd, IDCANCEL));
        });
  }
  // The link's look after it was repainted.
  static mfd::ui::StaticTextLook Look(HWND hwnd) {
    mfd::ui::StaticTextLook look;
    EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd& dlg) {
      CWnd* link = dlg.GetDlgItem(kLink);
      // Painted anew first, so that the look read below reflects the current colour.
      link->Invalidate();
      link->SendMessage(WM_PAINT);
      look = mfd::ui::GetStaticTextLook(link->m_hWnd);
    }));
    return look;
  }
  // The owner sets the link's window text.
  static void SetLink(HWND hwnd, const std::string& text) {
    EXPECT_OK(automation::OnWindowThread(hwnd, [&](CWnd& dlg) { dlg.SetDlgItemText(kLink, text); }));
  }
  static COLORREF Colour(HWND hwnd) {
    COLORREF colour = 0;
    // The cast holds because Run opens a CLinkDlg and nothing else.
    EXPECT_OK(automation::OnWindowThread(
        hwnd, [&](CWnd& dlg) { colour = static_cast<CLinkDlg&>(dlg).link_.m_color; }));
    return colour;
  }

  DialogTemplateBuilder builder_{4711, "Link", 220, 70};
};

TEST_F(StaticLinkTest, HandCursorReflectedColourAndAClickThatOpens) {
  Run([&](HWND hwnd) {
    SetLink(hwnd, "http://10.0.0.7:8080");
    // With no cursor set, the hand can only come from the move over the link.
    SetCursor(nullptr);
    ASSERT_OK(automation::PointerMove(hwnd, kLink, POINT{2, 2}));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    ASSERT_OK(automation::PointerMove(hwnd, kPlain, POINT{2, 2}));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "a plain static lets the pointer through";

    mfd::ui::StaticTextLook look = Look(hwnd);
    ASSERT_TRUE(look.painted);
    EXPECT_EQ(look.text_color, CStaticLink::kUnvisited);
    // A null brush paints nothing, so the dialog's background stays visible behind the text.
    EXPECT_EQ(look.brush, GetStockObject(NULL_BRUSH));
    LOGFONT font{};
    ASSERT_NE(GetObject(look.font, sizeof font, &font), 0);
    EXPECT_EQ(font.lfUnderline, 1);

    // An opener that fails: a beep, the colour stays.
    const int beeps = BeepCount();
    {
      // The inner block ends this opener's life before the one that succeeds is made.
      const mfd::test::RecordingOpener failing(4);
      ASSERT_OK(automation::PointerPress(hwnd, kLink, POINT{2, 2}));
      ASSERT_OK(automation::PointerRelease(hwnd, kLink, POINT{2, 2}));
      EXPECT_EQ(BeepCount(), beeps + 1);
      EXPECT_EQ(Colour(hwnd), CStaticLink::kUnvisited);
    }

    const mfd::test::RecordingOpener opener;
    ASSERT_OK(automation::PointerPress(hwnd, kLink, POINT{2, 2}));
    ASSERT_OK(automation::PointerRelease(hwnd, kLink, POINT{2, 2}));
    using Calls = std::vector<std::vector<std::string>>;
    EXPECT_EQ(opener.Calls(), (Calls{{"http://10.0.0.7:8080"}})) << "one argument";
    EXPECT_EQ(Colour(hwnd), CStaticLink::kVisited);
    // Colour reads the member and Look what was painted, so a new colour that never reached the
    // drawing would fail here.
    EXPECT_EQ(Look(hwnd).text_color, CStaticLink::kVisited);

    // An empty link does nothing.
    SetLink(hwnd, "");
    ASSERT_OK(automation::PointerPress(hwnd, kLink, POINT{2, 2}));
    ASSERT_OK(automation::PointerRelease(hwnd, kLink, POINT{2, 2}));
    // Still the one call and the one beep from before: an empty text is neither opened nor treated
    // as a failed opening.
    EXPECT_EQ(opener.Calls().size(), 1u);
    EXPECT_EQ(BeepCount(), beeps + 1);
  });
}

}  // namespace
