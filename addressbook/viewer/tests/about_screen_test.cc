// The viewer's About box on a virtual display: its picture and banner show
// on the screen where the dialog paints them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ios>

#include "addressbook/viewer/about_dlg.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace viewer_about_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::ui::wx::WidgetView;
namespace automation = mfd::ui::automation;

class ViewerAboutScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(mfd::bookview::DialogTable(), mfd::bookview::MenuTable(),
                           mfd::bookview::BitmapTable());
  }
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(ViewerAboutScreenTest, PictureAndBannerShow) {
  using namespace mfd::bookview;  // NOLINT: the viewer's ids
  mfd::ui::test::RunUi<INT_PTR>(
      [] {
        CViewerAboutDlg about;
        return about.DoModal();
      },
      [] {
        auto dialog = automation::WaitForDialog(kAboutTemplate, mfd::test::kOnScreenWait);
        ASSERT_OK(dialog);
        ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
            *dialog, [](const WidgetView& v) { return v.shown; }, std::chrono::seconds(20)));
        const RECT frame = Controls(*dialog, {kIdAboutPicture})[kIdAboutPicture].second;
        // The middles of the 64 x 32 picture centred in the frame and of
        // the 120 x 16 banner standing on it: both in the pictures' shade.
        const POINT middles[] = {{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2},
                                 {frame.left + 60, frame.top - 8}};
        for (const POINT& at : middles) {
          auto on_screen = [&] {
            const auto view = mfd::ui::wx::ViewWidget(*dialog);
            return view ? ScreenPixel(view->client_x + at.x, view->client_y + at.y) : 0xFFFFFFFF;
          };
          EXPECT_TRUE(Eventually([&] { return on_screen() == 0x204080; }))
              << at.x << "," << at.y << ": " << std::hex << on_screen();
        }
        ASSERT_OK(automation::Click(*dialog, IDOK));
      },
      std::chrono::seconds(40));
}

}  // namespace viewer_about_screen_test
