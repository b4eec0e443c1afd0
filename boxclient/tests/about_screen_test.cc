// The About box on the screen, as a person uses it (the rendering backend
// on a virtual display, keys and clicks by xdotool): Enter, Escape and a
// click on OK close it, and the picture of the browser's mode shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>

#include "boxclient/about_box.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace about_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using namespace mfd::boxlib;                 // NOLINT: boxlib's resource ids
namespace automation = mfd::ui::automation;
using mfd::ui::wx::WidgetView;

class AboutScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(DialogTable(), {}, BitmapTable());
  }
  void SetUp() override { UseVirtualDisplay(); }
};

enum class Way { kEnter, kEscape, kClickOk };

TEST_F(AboutScreenTest, ClosedByEnterEscapeAndAClickOnOk) {
  const struct {
    const char* what;
    Way way;
    INT_PTR result;
  } rows[] = {
      {"Enter", Way::kEnter, IDOK},
      {"Escape", Way::kEscape, IDCANCEL},
      {"a click on OK", Way::kClickOk, IDOK},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [] {
          CSHLIBAboutBox about(0);
          return about.DoModal();
        },
        [&] {
          auto dialog = automation::WaitForDialog(kAboutTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(dialog);
          const WidgetView shown = Shown(*dialog);
          ASSERT_TRUE(mfd::test::WaitUntilActive(shown.text));
          switch (row.way) {
            case Way::kEnter:
              ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
              break;
            case Way::kEscape:
              ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
              break;
            case Way::kClickOk:
              ClickAt(Shown(Controls(*dialog, {IDOK})[IDOK].first));
              break;
          }
        },
        std::chrono::seconds(40));
    EXPECT_EQ(result, row.result);
  }
}

// The main picture lies in the group box as the model drew it: a pixel of
// its body shows on the screen in the colour of the mode's picture.
TEST_F(AboutScreenTest, PictureOfTheModeShows) {
  const struct {
    int mode;
    std::uint32_t body;
  } rows[] = {{0, 0xE0E0E0}, {1, 0x60A060}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          CSHLIBAboutBox about(row.mode);
          return about.DoModal();
        },
        [&] {
          auto dialog = automation::WaitForDialog(kAboutTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(dialog);
          // Not Shown(): it finds the X window by a title pattern, and the
          // TWAIN caption's brackets would be taken as a group.
          ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
              *dialog, [](const WidgetView& v) { return v.shown; }, std::chrono::seconds(20)));
          const RECT area = Controls(*dialog, {kIdAboutPictureArea})[kIdAboutPictureArea].second;
          // The body's middle: the 160 x 96 picture's (80, 54), the picture
          // 25 pixels left of the area's centre and centred down.
          const int x = area.left + (area.right - area.left) / 2 - 80 - 25 + 80;
          const int y = area.top + (area.bottom - area.top - 96) / 2 + 54;
          // The client area's place is read again each time: the window
          // manager may still move the frame.
          auto on_screen = [&] {
            const auto view = mfd::ui::wx::ViewWidget(*dialog);
            return view ? ScreenPixel(view->client_x + x, view->client_y + y) : 0xFFFFFFFF;
          };
          EXPECT_TRUE(Eventually([&] { return on_screen() == row.body; }))
              << std::hex << on_screen();
          ASSERT_OK(automation::Click(*dialog, IDOK));
        },
        std::chrono::seconds(40));
  }
}

}  // namespace about_screen_test
