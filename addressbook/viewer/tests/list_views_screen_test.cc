// The list's views on the screen (the rendering backend on a virtual
// display): Large Icons, Small Icons, List and Details lay the same rows
// out as the platform's list view does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "addressbook/viewer/tests/viewer_screen_fixture.h"
#include "tests/support/assert_ok.h"

namespace list_views_screen_test {

using namespace bookview_test;              // NOLINT: the viewer tests' helpers
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

// The View menu's list commands.
constexpr UINT kLargeIcons = 32785, kSmallIcons = 32786, kListStyle = 32787, kDetails = 32788;

// How far the second row lies from the first.
struct Step {
  int across = 0, down = 0;
};

Step SecondRowStep(const WidgetView& w) { return {w.item_x[1] - w.item_x[0], w.item_y[1] - w.item_y[0]}; }

using ViewerListViewsScreenTest = ViewerScreenTest;

// Icons and small icons go across in rows; List and Details go down, List
// in columns of the small icons' rows.
TEST_F(ViewerListViewsScreenTest, EachViewLaysTheRowsOutAsItsOwn) {
  for (const char* name : {"Ann", "Bea", "Cid", "Dot"}) books_.Store(BookFile(148), Contact(name, "Fox", "0311", ""));
  // The private book's contacts folder.
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
  const HWND list = Control(kIdList);
  ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.value == 4; }, mfd::test::kOnScreenWait))
      << "the four contacts are listed";
  const struct {
    const char* name;
    UINT command;
    std::function<bool(const Step&)> laid_out;
  } kViews[] = {
      {"Large Icons", kLargeIcons, [](const Step& s) { return s.down == 0 && s.across >= 64; }},
      {"Small Icons", kSmallIcons, [](const Step& s) { return s.down == 0 && s.across > 0; }},
      {"List", kListStyle, [](const Step& s) { return s.across == 0 && s.down > 0; }},
      {"Details", kDetails, [](const Step& s) { return s.across == 0 && s.down > 0; }},
  };
  for (const auto& view : kViews) {
    SCOPED_TRACE(view.name);
    ASSERT_OK(automation::ClickMenuItem(window_, view.command, kViewerAnswers));
    auto shown = WaitForWidget(
        list,
        [&](const WidgetView& w) {
          return w.value == 4 && w.item_x.size() == 4 && w.item_x[0] >= 0 && view.laid_out(SecondRowStep(w));
        },
        mfd::test::kOnScreenWait);
    if (!shown) {
      auto now = mfd::ui::wx::ViewWidget(list);
      ASSERT_TRUE(now);
      const Step s = now->item_x.size() >= 2 ? SecondRowStep(*now) : Step{};
      FAIL() << "rows " << now->value << ", second row " << s.across << " across, " << s.down << " down";
    }
  }
}

}  // namespace list_views_screen_test
