// The Destinations dialog on the screen, as a person uses it (the rendering
// backend on a virtual display, the pointer and keys driven by xdotool): a
// line removed with the mouse or the keys, then OK; the caller gets 1 and
// the destination list file holds the lines left. A fax pick made with the
// mouse marks its row.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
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
using mfd::test::PressKeys;
using mfd::test::WaitUntilActive;
using mfd::ui::wx::WaitForWidget;

constexpr UINT kDestinationsDialog = 3033;
constexpr int kIdLines = 3015, kIdRemove = 3016;
constexpr UINT kExit = 32783;

// A left click at a point of the screen.
testing::AssertionResult ClickPoint(POINT at) {
  if (at.x < 0) return testing::AssertionFailure() << "not shown";
  mfd::ui::wx::WidgetView point;
  point.x = at.x;
  point.y = at.y;
  ClickAt(point, 0, 0);
  return testing::AssertionSuccess();
}

std::vector<std::string> LineNames(HWND dialog) {
  std::vector<std::string> names;
  auto rows = automation::GetItems(dialog, kIdLines, kViewerAnswers);
  EXPECT_TRUE(rows.ok());
  if (rows.ok()) names = *rows;
  return names;
}

bool Enabled(HWND dialog, int id) {
  auto enabled = automation::IsEnabled(dialog, id, kViewerAnswers);
  return enabled.ok() && *enabled;
}

// The viewer in picker mode with the picks made and the Destinations
// dialog open; the list file is read back once the entry has returned.
class DestinationsScreenTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }

  // Picks `picks` (a name and its pick command each) and opens the dialog.
  testing::AssertionResult OpenWith(const std::vector<std::pair<std::string, UINT>>& picks) {
    run_.emplace([this, path = list_file_.string()] { return viewer_.open_new("Fax", 400, path.c_str(), 1, 1); });
    window_ = run_->WaitForWindow();
    if (window_ == nullptr) return testing::AssertionFailure() << "the viewer's window did not open";
    Shown(window_);
    for (const auto& [name, command] : picks) {
      if (testing::AssertionResult picked = Pick(window_, name, command); !picked) return picked;
    }
    RETURN_FAILURE_IF_NOT_OK(automation::ClickToolButton(window_, kIdToolBar, kSelection, kViewerAnswers));
    auto dialog = automation::WaitForDialog(kDestinationsDialog, kViewerAnswers);
    RETURN_FAILURE_IF_NOT_OK(dialog);
    dialog_ = *dialog;
    if (!WaitUntilActive(Shown(dialog_).text)) {
      return testing::AssertionFailure() << "the destinations dialog is not active";
    }
    controls_ = Controls(dialog_, {kIdLines, kIdRemove, IDOK});
    if (controls_.size() != 3u) {
      return testing::AssertionFailure() << controls_.size() << " of 3 controls found";
    }
    Shown(controls_.at(kIdLines).first);
    return testing::AssertionSuccess();
  }

  HWND Control(int id) const { return controls_.at(id).first; }

  // A failed step leaves the viewer open: Exit lets the entry return.
  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_)) (void)automation::ClickMenuItem(window_, kExit, kViewerAnswers);
  }

  Books books_;
  const std::filesystem::path list_file_ = mfd::test::SandboxDir() / "FaxData";
  Viewer viewer_;
  std::optional<ViewerRun> run_;
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
  std::map<int, std::pair<HWND, RECT>> controls_;
};

TEST_F(DestinationsScreenTest, ALineClickedAndRemovedIsLeftOutOfTheListFile) {
  books_.Store(BookFile(148), Contact("Jo", "Fox", "0311", ""));
  books_.Store(BookFile(148), Contact("Lu", "Hay", "0312", ""));
  books_.Store(BookFile(148), Contact("Al", "Kim", "", "al@example.com"));
  ASSERT_TRUE(OpenWith({{"Jo Fox", kSelectFax}, {"Lu Hay", kSelectFax}, {"Al Kim", kSelectMail}}));
  // The last pick on top.
  ASSERT_EQ(LineNames(dialog_), (std::vector<std::string>{"Al Kim", "Lu Hay", "Jo Fox"}));
  // Every heading shows whole ("One-Touch", "Fax Number"), with the header's
  // margins beside it.
  const mfd::ui::wx::WidgetView lines = Shown(Control(kIdLines));
  ASSERT_EQ(lines.column_widths.size(), lines.column_text_widths.size());
  for (std::size_t column = 0; column < lines.column_widths.size(); ++column) {
    EXPECT_GE(lines.column_widths[column], lines.column_text_widths[column] + 16) << "column " << column;
  }

  ASSERT_TRUE(ClickPoint(ScreenPointOfRow(Control(kIdLines), 1)));
  ASSERT_TRUE(Eventually([&] { return Enabled(dialog_, kIdRemove); })) << "a clicked line enables Remove";
  ClickAt(Shown(Control(kIdRemove)));
  ASSERT_TRUE(Eventually([&] { return LineNames(dialog_).size() == 2; })) << "Remove takes the line away";
  EXPECT_EQ(LineNames(dialog_), (std::vector<std::string>{"Al Kim", "Jo Fox"}));
  EXPECT_FALSE(Enabled(dialog_, kIdRemove)) << "no line is selected any more";

  ClickAt(Shown(Control(IDOK)));
  EXPECT_EQ(run_->Result(std::chrono::seconds(60)), 1);
  auto list = mfd::abfiles::ReadDestinationListFile(list_file_.string());
  ASSERT_OK(list);
  ASSERT_EQ(list->email.size(), 1u);
  EXPECT_EQ(list->email[0].last_name, "Kim");
  EXPECT_EQ(list->email[0].email_address, "al@example.com");
  ASSERT_EQ(list->fax.size(), 1u);
  EXPECT_EQ(list->fax[0].last_name, "Fox");
  EXPECT_EQ(list->fax[0].fax_number, "0311");
}

// Generous: the dialog manager moves the focus on the viewer's thread, and
// the toolkit shows it after, late on a loaded machine.
bool Focused(HWND control) {
  return WaitForWidget(control, [](const mfd::ui::wx::WidgetView& v) { return v.focused; }, std::chrono::seconds(20))
      .has_value();
}

TEST_F(DestinationsScreenTest, AfterTheLastLineIsRemovedByKeysReturnPressesOk) {
  books_.Store(BookFile(148), Contact("Jo", "Fox", "0311", ""));
  books_.Store(BookFile(148), Contact("Lu", "Hay", "0312", ""));
  ASSERT_TRUE(OpenWith({{"Jo Fox", kSelectFax}, {"Lu Hay", kSelectFax}}));
  ASSERT_EQ(LineNames(dialog_), (std::vector<std::string>{"Lu Hay", "Jo Fox"}));
  ASSERT_TRUE(Focused(Control(kIdLines))) << "the list, the first tab stop, has no focus";
  // The last line selected, Remove reached and pressed, all by keys.
  ASSERT_TRUE(PressKeys({"End"}));
  ASSERT_TRUE(Eventually([&] { return Enabled(dialog_, kIdRemove); })) << "a selected line enables Remove";
  ASSERT_TRUE(PressKeys({"Tab"}));
  ASSERT_TRUE(Focused(Control(kIdRemove))) << "Tab did not reach Remove";
  ASSERT_TRUE(PressKeys({"space"}));
  ASSERT_TRUE(Eventually([&] { return LineNames(dialog_).size() == 1; })) << "Remove takes the line away";
  EXPECT_EQ(LineNames(dialog_), (std::vector<std::string>{"Lu Hay"}));
  // Remove, now disabled, hands the focus on to OK, which Return presses.
  ASSERT_TRUE(Focused(Control(IDOK))) << "OK did not get the focus";
  ASSERT_TRUE(PressKeys({"Return"}));
  EXPECT_EQ(run_->Result(std::chrono::seconds(60)), 1);
  auto list = mfd::abfiles::ReadDestinationListFile(list_file_.string());
  ASSERT_OK(list);
  EXPECT_TRUE(list->email.empty());
  ASSERT_EQ(list->fax.size(), 1u);
  EXPECT_EQ(list->fax[0].last_name, "Hay");
}

// The pointer on a row's picture and the rows' ground around it.
std::vector<std::uint32_t> RowPicture(const mfd::ui::wx::WidgetView& list, int row) {
  return ScreenPixels(list.x + 2, list.y + list.first_row_y + row * list.row_height, 40, list.row_height);
}

// The position of the tool bar's Select Fax button when the toolkit shows
// it enabled and placed, else -1.
int EnabledFaxButtonAt(const mfd::ui::wx::WidgetView& tools) {
  const auto button = std::find(tools.items.begin(), tools.items.end(), std::to_string(kSelectFax));
  const auto at = static_cast<std::size_t>(button - tools.items.begin());
  const bool shown = button != tools.items.end() && at < tools.item_x.size() && tools.item_x[at] >= 0;
  return shown && at < tools.tools_enabled.size() && tools.tools_enabled[at] == 1 ? static_cast<int>(at) : -1;
}

// A row picked for fax with the mouse (the row clicked, then the Select Fax
// button) shows the picked picture, on the screen as in the model.
TEST_F(DestinationsScreenTest, AFaxPickMadeWithTheMouseMarksItsRow) {
  books_.Store(BookFile(148), Contact("Jo", "Fox", "0311", ""));
  run_.emplace([this, path = list_file_.string()] { return viewer_.open_new("Fax", 400, path.c_str(), 1, 1); });
  window_ = run_->WaitForWindow();
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(WaitUntilActive(Shown(window_).text));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
  const auto controls = Controls(window_, {kIdList, kIdToolBar});
  const HWND list = controls.at(kIdList).first, bar = controls.at(kIdToolBar).first;
  auto rows = WaitForWidget(list, [](const mfd::ui::wx::WidgetView& w) { return w.value == 1 && w.row_height > 0; },
                            mfd::test::kOnScreenWait);
  ASSERT_TRUE(rows) << "the contact is listed";
  ASSERT_TRUE(ClickPoint(ScreenPointOfRow(list, 0)));
  ASSERT_TRUE(WaitForWidget(list, [](const mfd::ui::wx::WidgetView& w) { return w.selection == 0; }));
  ASSERT_TRUE(Eventually([&] {
    auto selected = automation::GetSelection(window_, kIdList, kViewerAnswers);
    return selected.ok() && *selected == 0;
  })) << "the click selects the row";
  const int unpicked = ReadListRows(window_).at(0).picture;
  const std::vector<std::uint32_t> before = RowPicture(*rows, 0);

  ASSERT_TRUE(Eventually([&] { return ReadSelectButtons(window_).fax; })) << "Select Fax is enabled";
  // The toolkit enables its button after the model, late on a loaded
  // machine: a click before that is lost.
  auto tools = WaitForWidget(bar, [](const mfd::ui::wx::WidgetView& w) { return EnabledFaxButtonAt(w) >= 0; },
                             mfd::test::kOnScreenWait);
  ASSERT_TRUE(tools) << "the screen shows Select Fax enabled";
  const int middle = tools->item_x.at(static_cast<std::size_t>(EnabledFaxButtonAt(*tools)));
  ASSERT_TRUE(ClickPoint(POINT{tools->x + middle, tools->y + tools->height / 2}));

  EXPECT_TRUE(Eventually([&] { return ReadListRows(window_).at(0).picture != unpicked; })) << "the model marks the row";
  EXPECT_TRUE(Eventually([&] { return RowPicture(*rows, 0) != before; })) << "the row shows its picked picture";
}

}  // namespace
}  // namespace bookview_test
