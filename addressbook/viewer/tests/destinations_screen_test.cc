// The Destinations dialog on the screen, as a person uses it with the mouse
// (the rendering backend on a virtual display, the pointer moved by
// xdotool): a line clicked and removed, then OK; the caller gets 1 and the
// destination list file holds the lines left.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_fixture.h"
#include "common/abfiles/destination_list_file.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"

namespace bookview_test {
namespace {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers

constexpr UINT kDestinationsDialog = 3033;
constexpr int kIdLines = 3015, kIdRemove = 3016;
constexpr UINT kExit = 32783;

// A left click at a point of the screen.
void ClickPoint(POINT at) {
  ASSERT_GE(at.x, 0) << "not shown";
  mfd::ui::wx::WidgetView point;
  point.x = at.x;
  point.y = at.y;
  ClickAt(point, 0, 0);
}

std::vector<std::string> LineNames(HWND dialog) {
  std::vector<std::string> names;
  auto rows = automation::GetItems(dialog, kIdLines);
  EXPECT_TRUE(rows.ok());
  if (rows.ok()) names = *rows;
  return names;
}

bool Enabled(HWND dialog, int id) {
  auto enabled = automation::IsEnabled(dialog, id);
  return enabled.ok() && *enabled;
}

class DestinationsScreenTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }

  TestBooks books_;
};

TEST_F(DestinationsScreenTest, ALineClickedAndRemovedIsLeftOutOfTheListFile) {
  books_.Store(BookFile(148), Contact("Jo", "Fox", "0311", ""));
  books_.Store(BookFile(148), Contact("Lu", "Hay", "0312", ""));
  books_.Store(BookFile(148), Contact("Al", "Kim", "", "al@example.com"));
  const std::filesystem::path list_file = mfd::test::SandboxDir() / "FaxData";
  Viewer viewer;
  ViewerRun run([&viewer, path = list_file.string()] { return viewer.open_new("Fax", 400, path.c_str(), 1, 1); });
  HWND window = run.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // A failed step leaves the viewer open: Exit lets the entry return.
  struct CloseLeftOpen {
    HWND window;
    ~CloseLeftOpen() {
      if (IsWindow(window)) (void)automation::ClickMenuItem(window, kExit);
    }
  } close_left_open{window};
  Shown(window);
  ASSERT_TRUE(Pick(window, "Jo Fox", kSelectFax));
  ASSERT_TRUE(Pick(window, "Lu Hay", kSelectFax));
  ASSERT_TRUE(Pick(window, "Al Kim", kSelectMail));
  ASSERT_OK(automation::ClickToolButton(window, kIdToolBar, kSelection));
  auto dialog = automation::WaitForDialog(kDestinationsDialog);
  ASSERT_OK(dialog);
  Shown(*dialog);
  // The last pick on top.
  ASSERT_EQ(LineNames(*dialog), (std::vector<std::string>{"Al Kim", "Lu Hay", "Jo Fox"}));
  const auto controls = Controls(*dialog, {kIdLines, kIdRemove, IDOK});
  ASSERT_EQ(controls.size(), 3u);
  const HWND lines = controls.at(kIdLines).first;
  Shown(lines);

  ClickPoint(ScreenPointOfRow(lines, 1));
  ASSERT_TRUE(Eventually([&] { return Enabled(*dialog, kIdRemove); })) << "a clicked line enables Remove";
  ClickAt(Shown(controls.at(kIdRemove).first));
  ASSERT_TRUE(Eventually([&] { return LineNames(*dialog).size() == 2; })) << "Remove takes the line away";
  EXPECT_EQ(LineNames(*dialog), (std::vector<std::string>{"Al Kim", "Jo Fox"}));
  EXPECT_FALSE(Enabled(*dialog, kIdRemove)) << "no line is selected any more";

  ClickAt(Shown(controls.at(IDOK).first));
  EXPECT_EQ(run.Result(std::chrono::seconds(60)), 1);
  auto list = mfd::abfiles::ReadDestinationListFile(list_file.string());
  ASSERT_OK(list);
  ASSERT_EQ(list->email.size(), 1u);
  EXPECT_EQ(list->email[0].last_name, "Kim");
  EXPECT_EQ(list->email[0].email_address, "al@example.com");
  ASSERT_EQ(list->fax.size(), 1u);
  EXPECT_EQ(list->fax[0].last_name, "Fox");
  EXPECT_EQ(list->fax[0].fax_number, "0311");
}

}  // namespace
}  // namespace bookview_test
