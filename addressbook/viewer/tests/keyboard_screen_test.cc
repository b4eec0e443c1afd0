// The keyboard where a person left it, on the screen (the rendering backend
// on a virtual display, keys and clicks by xdotool): Find opens Search as a
// sheet of the viewer, which stays disabled beneath it while the typed name
// lands in Search's name field; the arrow keys go on moving after a
// deletion and after a book's box.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "addressbook/viewer/tests/viewer_books.h"
#include "addressbook/viewer/tests/viewer_screen_fixture.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/support/assert_ok.h"

namespace keyboard_screen_test {

using namespace bookview_test;              // NOLINT: the viewer tests' helpers
using namespace mfd::ui::wx::test_support;  // NOLINT: the backend tests' helpers
using mfd::test::PressKeys;
using mfd::ui::wx::WaitForWidget;
using mfd::ui::wx::WidgetView;

constexpr UINT kSearchTemplate = 1000;
constexpr UINT kCmdFind = 32782;  // Edit > Find
constexpr int kIdSearchName = 1084;  // on Search's simple page

// The text of the node the model has selected ("" for none).
std::string SelectedNode(HWND window) {
  auto nodes = automation::GetTree(window, kIdTree, kViewerAnswers);
  if (!nodes.ok()) return {};
  const auto it = std::find_if(nodes->begin(), nodes->end(), [](const auto& n) { return n.selected; });
  return it != nodes->end() ? it->text : std::string();
}

// A click on the node shown as `text`, true once the model has selected it.
testing::AssertionResult ClickNode(HWND window, HWND tree, const std::string& text) {
  auto view = WaitForWidget(tree, [&](const WidgetView& w) {
    return std::find(w.items.begin(), w.items.end(), text) != w.items.end();
  });
  if (!view) return testing::AssertionFailure() << "no node " << text << " is shown";
  const int node = static_cast<int>(std::find(view->items.begin(), view->items.end(), text) - view->items.begin());
  const POINT at = ScreenPointOfNode(tree, node);
  if (at.x < 0) return testing::AssertionFailure() << "node " << text << " has no place on the screen";
  if (!mfd::test::ClickAt(at.x, at.y)) return testing::AssertionFailure() << "no click";
  if (!Eventually([&] { return SelectedNode(window) == text; })) {
    return testing::AssertionFailure() << "a click on " << text << " did not select it";
  }
  return testing::AssertionSuccess();
}

// The rows the model's list has selected.
std::vector<int> SelectedRows(HWND list) {
  auto view = mfd::ui::wx::ViewWidget(list);
  return view ? view->selected : std::vector<int>{};
}

// The text of control `id` among the descendants of `window` ("?" when
// there is none).
std::string DescendantText(HWND window, int id) {
  std::string text = "?";
  EXPECT_OK(automation::OnWindowThread(window, [&](CWnd& top) {
    std::vector<CWnd*> stack = top.GetChildren();
    while (!stack.empty()) {
      CWnd* w = stack.back();
      stack.pop_back();
      if (w->GetDlgCtrlID() == id && w->IsWindowVisible()) text = w->GetWindowText();
      for (CWnd* child : w->GetChildren()) stack.push_back(child);
    }
  }));
  return text;
}

using ViewerKeyboardScreenTest = ViewerScreenTest;

// Edit > Find opens Search above the viewer, which it keeps disabled until
// Search closes; what a person types at once is the name to look for.
TEST_F(ViewerKeyboardScreenTest, FindOpensSearchAsASheetOfTheViewer) {
  books_.Store(BookFile(148), Contact("Ann", "Fox", "0311", ""));
  ASSERT_TRUE(ClickNode(window_, tree_, Text(59)));
  ASSERT_TRUE(Eventually([&] { return MenuEnabled(window_, kCmdFind); }));
  ASSERT_TRUE(PressKeys({"alt+e"}));
  ASSERT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.open_menu == 1; }, mfd::test::kOnScreenWait));
  ASSERT_TRUE(PressKeys({"f"}));
  auto search = automation::WaitForDialog(kSearchTemplate, kViewerAnswers);
  ASSERT_OK(search);
  const WidgetView shown = Shown(*search);
  ASSERT_TRUE(mfd::test::WaitUntilActive(shown.text));
  EXPECT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return !w.enabled; }, mfd::test::kOnScreenWait))
      << "the viewer takes nothing while Search is open";
  EXPECT_EQ(mfd::test::TransientFor(mfd::test::FindXWindow(shown.text)),
            mfd::test::FindXWindow(Shown(window_).text))
      << "Search is kept above the viewer";
  ASSERT_TRUE(mfd::test::TypeText("Ann"));
  EXPECT_TRUE(Eventually([&] { return DescendantText(*search, kIdSearchName) == "Ann"; }))
      << "typed into Search's name: " << DescendantText(*search, kIdSearchName);
  ASSERT_TRUE(PressKeys({"Escape"}));
  ASSERT_OK(automation::WaitForWindowGone(*search, kViewerAnswers));
  EXPECT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.enabled && w.active; },
                            mfd::test::kOnScreenWait));
}

// After Delete and Yes the list keeps the keyboard: Down selects a row.
TEST_F(ViewerKeyboardScreenTest, ArrowKeysMoveInTheListAfterADeletion) {
  for (const char* name : {"Ann", "Bea", "Cid"}) books_.Store(BookFile(148), Contact(name, "Fox", "0311", ""));
  ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
  const HWND list = Control(kIdList);
  ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.value == 3; }, mfd::test::kOnScreenWait));
  const POINT first = ScreenPointOfRow(list, 0);
  ASSERT_GE(first.x, 0);
  ASSERT_TRUE(mfd::test::ClickAt(first.x, first.y));
  ASSERT_TRUE(Eventually([&] { return SelectedRows(list) == std::vector<int>{0}; }));
  ASSERT_TRUE(PressKeys({"Delete"}));
  auto ask = automation::WaitForMessageBox(kViewerAnswers);
  ASSERT_OK(ask);
  ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(ask->hwnd).text));
  ASSERT_TRUE(PressKeys({"Return"}));  // Yes
  ASSERT_OK(automation::WaitForWindowGone(ask->hwnd, kViewerAnswers));
  ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.value == 2 && w.selected.empty(); },
                            mfd::test::kOnScreenWait))
      << "one contact was deleted";
  ASSERT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.enabled && w.active; },
                            mfd::test::kOnScreenWait));
  // As a person sees the list's focus come back before pressing a key.
  ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.focused; }, mfd::test::kOnScreenWait))
      << "the list has the keyboard again";
  ASSERT_TRUE(PressKeys({"Down"}));
  EXPECT_TRUE(Eventually([&] { return !SelectedRows(list).empty(); })) << "Down reached the list";
}

// After the box of a book whose source is missing, the tree keeps the
// keyboard: Down selects the next node.
TEST_F(ViewerKeyboardScreenTest, ArrowKeysMoveInTheTreeAfterABooksBox) {
  ASSERT_TRUE(ClickNode(window_, tree_, Text(61)));
  auto box = automation::WaitForMessageBox(kViewerAnswers);
  ASSERT_OK(box);
  ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(box->hwnd).text));
  ASSERT_TRUE(PressKeys({"Return"}));
  ASSERT_OK(automation::WaitForWindowGone(box->hwnd, kViewerAnswers));
  ASSERT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.enabled && w.active; },
                            mfd::test::kOnScreenWait));
  ASSERT_EQ(SelectedNode(window_), Text(61));
  ASSERT_TRUE(PressKeys({"Down"}));
  EXPECT_TRUE(Eventually([&] { return SelectedNode(window_) == Text(62); }))
      << "Down reached the tree; selected: " << SelectedNode(window_);
  // The next desktop book has no source either: its box is answered too.
  if (auto next = automation::WaitForMessageBox(std::chrono::seconds(10)); next.ok()) {
    ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(next->hwnd).text));
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_OK(automation::WaitForWindowGone(next->hwnd, kViewerAnswers));
  }
}

// The same after a click on the book's node while the list had the
// keyboard: the tree that was clicked has it after the box. The desktop
// book says its vCard source is not set, the device book that no device
// is chosen.
TEST_F(ViewerKeyboardScreenTest, ArrowKeysMoveInTheClickedTreeAfterABooksBoxWhenTheListHadTheKeyboard) {
  books_.Store(BookFile(148), Contact("Ann", "Fox", "0311", ""));
  const struct {
    UINT book;
    UINT next;
  } kBooks[] = {{61, 62}, {60, 61}};
  for (const auto& b : kBooks) {
    SCOPED_TRACE(Text(b.book));
    ASSERT_OK(automation::SelectTreeItem(window_, kIdTree, {Text(58), Text(59), Text(65)}, kViewerAnswers));
    const HWND list = Control(kIdList);
    ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.value == 1; }, mfd::test::kOnScreenWait));
    const POINT row = ScreenPointOfRow(list, 0);
    ASSERT_GE(row.x, 0);
    ASSERT_TRUE(mfd::test::ClickAt(row.x, row.y));
    ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.focused; }, mfd::test::kOnScreenWait))
        << "the list has the keyboard";
    ASSERT_TRUE(ClickNode(window_, tree_, Text(b.book)));
    auto box = automation::WaitForMessageBox(kViewerAnswers);
    ASSERT_OK(box);
    ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(box->hwnd).text));
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_OK(automation::WaitForWindowGone(box->hwnd, kViewerAnswers));
    ASSERT_TRUE(WaitForWidget(window_, [](const WidgetView& w) { return w.enabled && w.active; },
                              mfd::test::kOnScreenWait));
    ASSERT_EQ(SelectedNode(window_), Text(b.book));
    ASSERT_TRUE(PressKeys({"Down"}));
    EXPECT_TRUE(Eventually([&] { return SelectedNode(window_) == Text(b.next); }))
        << "Down reached the tree; selected: " << SelectedNode(window_);
    // The next book may have no source either: its box is answered too.
    if (auto next = automation::WaitForMessageBox(std::chrono::seconds(5)); next.ok()) {
      ASSERT_TRUE(mfd::test::WaitUntilActive(Shown(next->hwnd).text));
      ASSERT_TRUE(PressKeys({"Return"}));
      ASSERT_OK(automation::WaitForWindowGone(next->hwnd, kViewerAnswers));
    }
  }
}

}  // namespace keyboard_screen_test
