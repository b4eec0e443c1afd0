// The fax-book progress dialog in a real window (the rendering backend on a
// virtual display) during a real CreateEngineAB call against a slow
// simulated device: it shows its template's title, its progress repaints
// while the worker waits for the device, and a person's Escape or click on
// Cancel ends the call at once.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "addressbook/sources/faxbooksnmp/tests/faxbook_fixture.h"
#include "platform/ui/wx/tests/wx_test_support.h"

namespace mfd::faxbooksnmp {
namespace {

using namespace testing_support;  // NOLINT: the fixture's helpers and names
using mfd::test::RunTool;
using ui::wx::WidgetView;

// Row 2's first cell, which the device takes 3 s to answer.
constexpr char kSlowCell[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.3.1.2";

// What the toolkit shows of a window, for failure messages.
std::string Describe(HWND hwnd) {
  const auto start = std::chrono::steady_clock::now();
  auto view = ui::wx::ViewWidget(hwnd);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  if (!view) return "no widget (asked for " + std::to_string(took.count()) + " ms)";
  return "shown " + std::to_string(view->shown) + ", value " + std::to_string(view->value) +
         " of " + std::to_string(view->range) + ", text \"" + view->text + "\"";
}

class FaxBookWindowTest : public FaxBookFixture {
 protected:
  void SetUp() override {
    ui::wx::test_support::UseVirtualDisplay();
    if (HasFatalFailure()) return;
    FaxBookFixture::SetUp();
  }

  // Starts a walk that waits for the slow cell, with row 1 read; `cancel`
  // then presses Cancel from outside the process, given the dialog's window
  // and the Cancel button's widget.
  void CancelFromOutside(const std::function<void(unsigned long, const WidgetView&)>& cancel) {
    StartDevice("fax_book_slow_second_row");
    SetRequestSettings(1000, 1, 100);
    auto call = std::async(std::launch::async, [&] { return create_(kDevice); });
    auto dialog = automation::WaitForDialog(kProgressTemplateId);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(simulator_.WaitForRequest(kSlowCell));

    // The worker is held by the device; the dialog shows row 1 of 6 done.
    HWND bar = nullptr, button = nullptr;
    ASSERT_TRUE(automation::OnWindowThread(*dialog, [&](CWnd& w) {
      bar = w.GetDlgItem(kProgressBarId)->m_hWnd;
      button = w.GetDlgItem(IDCANCEL)->m_hWnd;
    }).ok());
    EXPECT_TRUE(ui::wx::WaitForWidget(bar, [](const WidgetView& v) { return v.range == 6 && v.value == 1; }))
        << "the progress did not repaint: " << Describe(bar);
    auto title = ui::wx::WaitForWidget(*dialog, [](const WidgetView& v) { return v.shown; });
    ASSERT_TRUE(title) << Describe(*dialog);
    const unsigned long window = mfd::test::FindXWindow(title->text);
    ASSERT_NE(window, 0u);
    auto cancel_button = ui::wx::ViewWidget(button);
    ASSERT_TRUE(cancel_button);

    cancel(window, *cancel_button);
    EXPECT_EQ(call.wait_for(std::chrono::seconds(1)), std::future_status::ready)
        << "the Cancel did not end the call at once";
    ASSERT_EQ(call.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(call.get(), kBookRead);
    std::vector<std::string> contacts = Lines(ContactFile().value_or(""));
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[1], EmptyContactLine());
  }
};

TEST_F(FaxBookWindowTest, TitleComesFromTheTemplateOrTheLanguageLibrary) {
  StartDevice("fax_book_slow_second_row");
  SetRequestSettings(1000, 1, 100);
  auto call = std::async(std::launch::async, [&] { return create_(kDevice); });
  auto dialog = automation::WaitForDialog(kProgressTemplateId);
  ASSERT_TRUE(dialog);
  auto caption = automation::GetWindowText(*dialog);
  ASSERT_TRUE(caption);
  EXPECT_TRUE(ui::wx::WaitForWidget(*dialog, [&](const WidgetView& v) {
    return v.shown && v.text == *caption;
  })) << "the window's title is not the dialog's caption";
  EXPECT_NE(mfd::test::FindXWindow(*caption), 0u);
  ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  ASSERT_EQ(call.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

TEST_F(FaxBookWindowTest, EscapeEndsTheCallAtOnce) {
  CancelFromOutside([](unsigned long window, const WidgetView&) {
    ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}).exit_code, 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "Escape"}).exit_code, 0);
  });
}

TEST_F(FaxBookWindowTest, ClickOnCancelEndsTheCallAtOnce) {
  // By the screen's corner: the pointer may still be on the button from an
  // earlier test.
  CancelFromOutside(
      [](unsigned long, const WidgetView& button) { ui::wx::test_support::ClickAt(button); });
}

}  // namespace
}  // namespace mfd::faxbooksnmp
