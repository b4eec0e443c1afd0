// List 4005 and tree 4004 on the screen, used with the mouse and keys: a
// document's pages take several rows in every view, however the view was
// reached, and a box expanded by its button shows its contents.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/remembered_settings.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/registry/registry.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"

namespace list_screen_test {

using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using namespace mfd::boxlib;                 // NOLINT: the browser's ids
using namespace browser_fixture;            // NOLINT: the browser tests' helpers
namespace automation = mfd::ui::automation;
using mfd::ui::wx::WidgetView;

constexpr UINT kThumbnailsText = 187;
constexpr UINT kListText = 188;
constexpr UINT kDetailsText = 256;
constexpr char kDevice[] = "Office";
// The tool bar's buttons in order (0: a separator).
constexpr UINT kToolBarButtons[] = {kCmdDelete, kCmdProperties, 0, kCmdListView, kCmdDetailsView, kCmdThumbnailsView};

// The browser set up from the device list with the view remembered by
// `view_text`, on the screen, its tree navigating.
class ListScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    UseVirtualDisplay();
    ASSERT_TRUE(UsePort(peer_));
    const mfd::registry::Key list = mfd::registry::Key::Create(HKEY_CURRENT_USER, kDeviceListKey);
    list.SetString("Name0", kDevice);
    list.SetString("Address0", kAddress);
    list.SetString("Last Selected IP", kAddress);
    list.SetString("Last Selected Name", kDevice);
    browser_.full_set_up = true;
    browser_.navigate_tree = true;
  }
  void TearDown() override {
    SHLIBBrowserState& state = TheBrowserState();
    state.device = DeviceListTexts{};
    state.browser_level = kLevelBoxes;
    state.current_box_index = -1;
    state.list_selection_active = false;
  }

  void Remember(UINT view_text) {
    DeviceListTexts texts;
    texts.device_name = kDevice;
    texts.device_address = kAddress;
    texts.view_text = Text(view_text);
    texts.thumbnail_size = 1;
    ASSERT_TRUE(WriteRememberedSettings(texts));
  }

  // Runs the browser with `driver` once it shows the device's boxes.
  void RunOnScreen(const std::function<void(HWND dialog, HWND tree, HWND list)>& driver) {
    mfd::ui::test::RunUi<INT_PTR>(
        [&] { return browser_.DoModal(); },
        [&] {
          auto dialog = automation::WaitForDialog(kBrowserTemplate, mfd::test::kOnScreenWait);
          ASSERT_OK(dialog);
          ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(*dialog).text)) << "the browser is not active";
          const auto controls = Controls(*dialog, {kIdTree, kIdContentList});
          HWND tree = controls.at(kIdTree).first;
          HWND list = controls.at(kIdContentList).first;
          ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
              list, [](const WidgetView& v) { return v.shown && v.items.size() >= 4; }, mfd::test::kOnScreenWait));
          driver(*dialog, tree, list);
          ASSERT_OK(automation::Click(*dialog, kIdCloseButton));
        },
        std::chrono::seconds(180));
  }

  mfd::test::BoxDevicePeer peer_{{{kAddress, "office"}}};
  TestBrowser browser_{0};
};

// A person clicks the tree's node `text` once the tree shows it.
testing::AssertionResult ClickNode(HWND tree, const std::string& text) {
  auto nodes = mfd::ui::wx::WaitForWidget(
      tree, [&](const WidgetView& v) { return v.shown && std::count(v.items.begin(), v.items.end(), text) == 1; },
      mfd::test::kOnScreenWait);
  if (!nodes) return testing::AssertionFailure() << "no node " << text;
  const auto at = std::find(nodes->items.begin(), nodes->items.end(), text) - nodes->items.begin();
  const POINT node = ScreenPointOfNode(tree, static_cast<int>(at));
  if (node.x < 0) return testing::AssertionFailure() << text << " is not on the screen";
  if (!mfd::test::ClickAt(node.x, node.y)) return testing::AssertionFailure() << "no click";
  return testing::AssertionSuccess();
}

// A person clicks the expand button of the tree's node `text`.
testing::AssertionResult ExpandNode(HWND tree, const std::string& text) {
  const auto index = [&](const WidgetView& v) {
    return static_cast<std::size_t>(std::find(v.items.begin(), v.items.end(), text) - v.items.begin());
  };
  auto nodes = mfd::ui::wx::WaitForWidget(
      tree, [&](const WidgetView& v) { return index(v) < v.button_x.size() && v.button_x[index(v)] >= 0; },
      mfd::test::kOnScreenWait);
  if (!nodes) return testing::AssertionFailure() << text << " has no expand button on the screen";
  if (!mfd::test::ClickAt(nodes->x + nodes->button_x[index(*nodes)], nodes->y + nodes->item_y[index(*nodes)])) {
    return testing::AssertionFailure() << "no click";
  }
  return testing::AssertionSuccess();
}

// A person clicks the tool bar's button for `command`.
testing::AssertionResult ClickToolButton(HWND dialog, UINT command) {
  const auto buttons = Controls(dialog, {kIdToolBar});
  const auto at = std::find(std::begin(kToolBarButtons), std::end(kToolBarButtons), command) - std::begin(kToolBarButtons);
  auto bar = mfd::ui::wx::WaitForWidget(
      buttons.at(kIdToolBar).first,
      [&](const WidgetView& v) { return v.shown && static_cast<std::size_t>(at) < v.item_x.size() && v.item_x[at] >= 0; },
      mfd::test::kOnScreenWait);
  if (!bar) return testing::AssertionFailure() << "the tool bar's button " << command << " is not on the screen";
  if (!mfd::test::ClickAt(bar->x + bar->item_x[at], bar->y + bar->height / 2)) return testing::AssertionFailure() << "no click";
  return testing::AssertionSuccess();
}

// The middle of row `row` on the screen, in rows down or in columns across.
POINT RowOnScreen(HWND list, int row) {
  const auto at = static_cast<std::size_t>(row);
  auto v = mfd::ui::wx::WaitForWidget(
      list, [at](const WidgetView& w) { return at < w.item_y.size() && w.item_y[at] >= 0 && w.row_height > 0; },
      mfd::test::kOnScreenWait);
  if (!v) return POINT{-1, -1};
  if (v->icon_grid || v->first_row_y > v->item_y.front()) return ScreenPointOfRow(list, row);
  return POINT{v->x + v->item_x[at] + 12, v->y + v->item_y[at] + v->row_height / 2};
}

// Whether the screen shows the row at `at` drawn by the view now shown
// (dark text on white), as a person waits for it before clicking: the
// toolkit places a new view a moment after it reports its place.
testing::AssertionResult RowDrawn(HWND list, POINT at) {
  auto v = mfd::ui::wx::ViewWidget(list);
  if (!v) return testing::AssertionFailure() << "the list is not shown";
  const int half = std::max(4, v->row_height / 2 - 2);
  if (mfd::test::WaitUntil([&] { return TextOnWhiteOnScreen(at.x - 10, at.y - half, 80, 2 * half); },
                           mfd::test::kOnScreenWait)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no row drawn at " << at.x << "," << at.y;
}

// The model's selected rows of the list and the selection status pane.
struct ModelSide {
  std::vector<int> rows;
  std::string status;
};

ModelSide ReadModel(HWND dialog) {
  ModelSide side;
  TestBrowser::Run(dialog, [&](TestBrowser& b) {
    CListCtrl& list = b.content_list();
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED)) {
      side.rows.push_back(i);
    }
    side.status = b.status_bar().GetText(1);
  });
  return side;
}

// A person's gesture on the pages: a click with keys held, or keys.
struct Gesture {
  const char* name;
  int row;  // -1: keys only
  std::vector<std::string> keys;
  std::vector<int> expected;
};

// The document "Mixed" of the open box opened from the tree, its ten
// pages shown; then the gestures each leave the same rows selected on the
// screen as in the model, whose status counts them.
void ChoosePages(HWND dialog, HWND tree, HWND list) {
  ASSERT_TRUE(ExpandNode(tree, "001 Open box"));
  ASSERT_TRUE(LoadEnds(dialog, std::chrono::seconds(60)));
  ASSERT_TRUE(ClickNode(tree, "Mixed"));
  ASSERT_TRUE(mfd::test::WaitUntil(
      [&] {
        return TheBrowserState().browser_level == kLevelPages && RowTexts(dialog).size() == 10 &&
               LoadEnds(dialog, std::chrono::seconds(1));
      },
      std::chrono::seconds(60)));
  ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
      list, [](const WidgetView& v) { return v.shown && v.items.size() == 10; }, mfd::test::kOnScreenWait));
  const Gesture gestures[] = {
      {"click", 0, {}, {0}},
      {"shift+down twice", -1, {"shift+Down", "shift+Down"}, {0, 1, 2}},
      {"ctrl+click", 5, {"ctrl"}, {0, 1, 2, 5}},
      {"ctrl+a", -1, {"ctrl+a"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"plain click", 3, {}, {3}},
      {"shift+click", 6, {"shift"}, {3, 4, 5, 6}},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.name);
    std::vector<std::string> argv{"xdotool"};
    if (g.row >= 0) {
      const POINT at = RowOnScreen(list, g.row);
      ASSERT_GE(at.x, 0) << "row " << g.row << " is not on the screen";
      argv.insert(argv.end(), {"mousemove", "0", "0", "mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)});
      for (const std::string& key : g.keys) argv.insert(argv.end(), {"keydown", key});
      argv.insert(argv.end(), {"click", "1"});
      for (const std::string& key : g.keys) argv.insert(argv.end(), {"keyup", key});
    } else {
      argv.insert(argv.end(), {"key", "--delay", "150"});
      argv.insert(argv.end(), g.keys.begin(), g.keys.end());
    }
    ASSERT_EQ(mfd::test::RunTool(argv).exit_code, 0);
    ModelSide model;
    EXPECT_TRUE(Eventually([&] {
      model = ReadModel(dialog);
      return model.rows == g.expected;
    })) << "the model has " << testing::PrintToString(model.rows);
    EXPECT_TRUE(mfd::ui::wx::WaitForWidget(
        list, [&](const WidgetView& v) { return v.selected == g.expected; }, mfd::test::kOnScreenWait))
        << "the screen shows " << testing::PrintToString(mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).selected);
    EXPECT_TRUE(Eventually([&] {
      model = ReadModel(dialog);
      return model.status.rfind(std::to_string(g.expected.size()) + " ", 0) == 0;
    })) << "the status reads " << model.status;
  }
}

// How the list's view was reached before the pages are shown.
struct Reached {
  const char* name;
  UINT remembered;  // the view text of the last start
  UINT command;     // a view command at the device root (0: none)
  bool command_at_box;  // the command given with the box shown instead
};

class PagesInEveryView : public ListScreenTest, public testing::WithParamInterface<Reached> {};

TEST_P(PagesInEveryView, SeveralPagesAreChosenAsOnTheModel) {
  const Reached& reached = GetParam();
  Remember(reached.remembered);
  RunOnScreen([&](HWND dialog, HWND tree, HWND list) {
    if (reached.command != 0 && reached.command_at_box) {
      ASSERT_TRUE(ClickNode(tree, "001 Open box"));
      ASSERT_TRUE(LoadEnds(dialog, std::chrono::seconds(60)));
    }
    if (reached.command != 0) ASSERT_OK(automation::ClickMenuItem(dialog, reached.command));
    ChoosePages(dialog, tree, list);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Views, PagesInEveryView,
    testing::Values(Reached{"RememberedDetails", kDetailsText, 0, false},
                    Reached{"RememberedList", kListText, 0, false},
                    Reached{"DetailsAtTheDevice", kThumbnailsText, kCmdDetailsView, false},
                    Reached{"ListAtTheBox", kThumbnailsText, kCmdListView, true}),
    [](const testing::TestParamInfo<Reached>& info) { return std::string(info.param.name); });

// The views a person goes through with a document's pages shown (Page 1
// chosen in the first), by the tool bar's buttons.
struct ViewChange {
  const char* name;
  UINT remembered;
  std::vector<UINT> commands;
};

class FirstClickAfterAViewChange : public ListScreenTest, public testing::WithParamInterface<ViewChange> {};

// The view changes with the pages shown; a person then clicks Page 2 once:
// it alone is selected, on the screen as in the model, whose status counts
// it (the model's answer to the focus the click gave the new view took the
// click back, and Save then acted on the old selection).
TEST_P(FirstClickAfterAViewChange, SelectsTheClickedPage) {
  const ViewChange& change = GetParam();
  Remember(change.remembered);
  RunOnScreen([&](HWND dialog, HWND tree, HWND list) {
    ASSERT_TRUE(ExpandNode(tree, "001 Open box"));
    ASSERT_TRUE(LoadEnds(dialog, std::chrono::seconds(60)));
    ASSERT_TRUE(ClickNode(tree, "Mixed"));
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] {
          return TheBrowserState().browser_level == kLevelPages && RowTexts(dialog).size() == 10 &&
                 LoadEnds(dialog, std::chrono::seconds(1));
        },
        std::chrono::seconds(60)));
    const POINT first = RowOnScreen(list, 0);
    ASSERT_TRUE(mfd::test::ClickAt(first.x, first.y));
    ASSERT_TRUE(Eventually([&] { return ReadModel(dialog).rows == std::vector<int>{0}; }));
    for (UINT command : change.commands) {
      ASSERT_TRUE(ClickToolButton(dialog, command));
      ASSERT_TRUE(LoadEnds(dialog, std::chrono::seconds(60)));
    }
    ASSERT_TRUE(mfd::ui::wx::WaitForWidget(
        list, [](const WidgetView& v) { return v.shown && v.items.size() == 10; }, mfd::test::kOnScreenWait));
    const std::vector<std::string> texts = RowTexts(dialog);
    const auto page2 = std::find(texts.begin(), texts.end(), "Page 2") - texts.begin();
    ASSERT_LT(page2, 10) << testing::PrintToString(texts);
    const POINT at = RowOnScreen(list, static_cast<int>(page2));
    ASSERT_GE(at.x, 0);
    ASSERT_TRUE(RowDrawn(list, at)) << "the new view was not drawn where the model places Page 2";
    ASSERT_TRUE(mfd::test::ClickAt(at.x, at.y));
    const std::vector<int> expected{static_cast<int>(page2)};
    ModelSide model;
    EXPECT_TRUE(Eventually([&] {
      model = ReadModel(dialog);
      return model.rows == expected && model.status.rfind("1 of 10", 0) == 0;
    })) << "the model has " << testing::PrintToString(model.rows) << ", the status reads " << model.status;
    EXPECT_TRUE(mfd::ui::wx::WaitForWidget(
        list, [&](const WidgetView& v) { return v.selected == expected; }, mfd::test::kOnScreenWait))
        << "the screen shows " << testing::PrintToString(mfd::ui::wx::ViewWidget(list).value_or(WidgetView{}).selected);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Views, FirstClickAfterAViewChange,
    testing::Values(ViewChange{"ThumbnailsToDetails", kThumbnailsText, {kCmdDetailsView}},
                    ViewChange{"ThumbnailsToList", kThumbnailsText, {kCmdListView}},
                    ViewChange{"ListToDetails", kListText, {kCmdDetailsView}},
                    ViewChange{"ThumbnailsToListToDetails", kThumbnailsText, {kCmdListView, kCmdDetailsView}}),
    [](const testing::TestParamInfo<ViewChange>& info) { return std::string(info.param.name); });

// A person clicks the expand button of the open box, which was never
// opened: the box shows its folder and documents under it, read from the
// device as a selection reads them.
TEST_F(ListScreenTest, ABoxExpandedByItsButtonShowsItsContents) {
  Remember(kDetailsText);
  RunOnScreen([&](HWND dialog, HWND tree, HWND) {
    ASSERT_TRUE(ExpandNode(tree, "001 Open box"));
    auto opened = mfd::ui::wx::WaitForWidget(
        tree,
        [](const WidgetView& v) { return std::count(v.items.begin(), v.items.end(), "Mixed") == 1; },
        std::chrono::seconds(60));
    EXPECT_TRUE(opened) << testing::PrintToString(mfd::ui::wx::ViewWidget(tree).value_or(WidgetView{}).items);
    ASSERT_TRUE(LoadEnds(dialog, std::chrono::seconds(60)));
    TestBrowser::Run(dialog, [](TestBrowser& b) {
      HTREEITEM item = FindTreeItem(b, {kDevice, "001 Open box"});
      ASSERT_NE(item, nullptr);
      EXPECT_NE(b.tree().GetChildItem(item), nullptr);
      EXPECT_NE(b.tree().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
      EXPECT_EQ(TheBackEnd().selection().box, 1u);
    });
  });
}

}  // namespace list_screen_test
