// The fax sheets' pages as the toolkit draws them on a virtual display:
// every control of each page inside the page and the sheet's tab control,
// none over another nor over OK, Cancel and Apply, those buttons taken by
// the mouse and reached with Tab from every page, and the About page's
// pictures on the screen.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "faxui/devmode.h"
#include "faxui/kvqffxrc/resource_ids.h"
#include "faxui/tests/fax_printer.h"
#include "platform/driverui/driver_ui_host.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/win32/module.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace sheet_layout_window_test {

namespace automation = mfd::ui::automation;
namespace test_support = mfd::ui::wx::test_support;
using mfd::driverui::PropertySheetHost;
using mfd::ui::wx::WidgetView;

constexpr auto kLimit = std::chrono::seconds(20);
constexpr char kDocumentCaption[] = "Fax Layout Document";
constexpr char kDeviceCaption[] = "Fax Layout Device";
constexpr int kSheetButtons[] = {IDOK, IDCANCEL, ID_APPLY_NOW};

struct Shown {
  int id = 0;
  bool group = false;
  WidgetView view;
};

std::string Describe(const Shown& c) {
  return "control " + std::to_string(c.id) + " \"" + c.view.text + "\" at " + std::to_string(c.view.x) + "," +
         std::to_string(c.view.y) + " " + std::to_string(c.view.width) + "x" + std::to_string(c.view.height);
}

bool Within(const WidgetView& inner, int left, int top, int right, int bottom) {
  return inner.x >= left && inner.y >= top && inner.x + inner.width <= right && inner.y + inner.height <= bottom;
}

bool Holds(const WidgetView& outer, const WidgetView& inner) {
  return Within(inner, outer.x, outer.y, outer.x + outer.width, outer.y + outer.height);
}

// The shown controls of the sheet's active page, as the toolkit has them.
std::vector<Shown> PageControls(HWND sheet, WidgetView* page) {
  std::vector<std::pair<HWND, Shown>> found;
  HWND page_window = nullptr;
  EXPECT_TRUE(automation::OnWindowThread(sheet, [&](CWnd& w) {
    CPropertyPage* active = dynamic_cast<CPropertySheet&>(w).GetActivePage();
    if (active == nullptr) return;
    page_window = active->m_hWnd;
    for (CWnd* c : active->GetChildren()) {
      if (!c->IsWindowVisible()) continue;
      const bool group = c->GetClassName() == "Button" && (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
      found.push_back({c->m_hWnd, Shown{c->GetDlgCtrlID(), group, {}}});
    }
  }).ok());
  if (page_window == nullptr) return {};
  *page = test_support::Shown(page_window);
  std::vector<Shown> controls;
  for (auto& [hwnd, control] : found) {
    control.view = test_support::Shown(hwnd);
    controls.push_back(control);
  }
  return controls;
}

// The active page lies in the tab control's page area, above the buttons;
// each of its controls inside it, apart from the others (a group box may
// hold some) and from the buttons, which lie inside the sheet.
testing::AssertionResult PageFitsTheSheet(HWND sheet) {
  const WidgetView frame = test_support::Shown(sheet);
  const auto sheet_controls = test_support::Controls(sheet, {kSheetTabId, IDOK, IDCANCEL, ID_APPLY_NOW});
  const WidgetView tabs = test_support::Shown(sheet_controls.at(kSheetTabId).first);
  std::vector<Shown> buttons;
  for (int id : kSheetButtons) {
    const WidgetView view = test_support::Shown(sheet_controls.at(id).first);
    if (view.shown) buttons.push_back({id, false, view});
  }
  WidgetView page;
  const std::vector<Shown> controls = PageControls(sheet, &page);
  std::string faults = controls.empty() ? "the page shows no control; " : "";
  const auto fault = [&](const std::string& text) { faults += text + "; "; };
  for (const Shown& button : buttons) {
    if (!Within(button.view, frame.client_x, frame.client_y, frame.client_x + frame.client_width,
                frame.client_y + frame.client_height)) {
      fault(Describe(button) + " lies outside the sheet");
    }
  }
  if (!Within(page, tabs.x, tabs.y + tabs.pages_top, tabs.x + tabs.width, tabs.y + tabs.height)) {
    fault("the page at " + std::to_string(page.x) + "," + std::to_string(page.y) + " " + std::to_string(page.width) +
          "x" + std::to_string(page.height) + " lies outside the tab control's page area");
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Shown& a = controls[i];
    if (!Holds(page, a.view)) fault(Describe(a) + " lies outside the page");
    for (const Shown& button : buttons) {
      if (!test_support::Apart(a.view, button.view)) fault(Describe(a) + " covers " + Describe(button));
    }
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Shown& b = controls[j];
      const bool held = (a.group && Holds(a.view, b.view)) || (b.group && Holds(b.view, a.view));
      if (!held && !test_support::Apart(a.view, b.view)) fault(Describe(a) + " and " + Describe(b) + " overlap");
    }
  }
  if (faults.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << faults;
}

// The active page of the sheet.
HWND ActivePage(HWND sheet) {
  HWND page = nullptr;
  EXPECT_TRUE(automation::OnWindowThread(sheet, [&](CWnd& w) {
    if (CPropertyPage* active = dynamic_cast<CPropertySheet&>(w).GetActivePage()) page = active->m_hWnd;
  }).ok());
  return page;
}

// Whether the screen shows `picture` with its top left at (x, y), pixel
// for pixel but for its transparent red, which leaves what lies under it.
testing::AssertionResult ScreenShows(const Bitmap& picture, int x, int y) {
  constexpr std::uint32_t kTransparent = 0xFF0000;
  const std::vector<std::uint32_t> screen = test_support::ScreenPixels(x, y, picture.width, picture.height);
  if (screen.size() != picture.pixels.size()) return testing::AssertionFailure() << "the screen was not read";
  int drawn = 0;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (picture.pixels[i] == kTransparent) continue;
    ++drawn;
    if (screen[i] != picture.pixels[i]) {
      char seen[48];
      std::snprintf(seen, sizeof seen, "shows 0x%06X, not 0x%06X", screen[i], picture.pixels[i]);
      return testing::AssertionFailure() << "pixel " << i % picture.width << "," << i / picture.width << " " << seen;
    }
  }
  if (drawn == 0) return testing::AssertionFailure() << "the picture has no pixel of its own";
  return testing::AssertionSuccess();
}

int ShownPage(HWND sheet) {
  const auto page = automation::GetSelection(sheet, kSheetTabId);
  return page.ok() ? *page : -1;
}

// Presses Tab until the focus has been on each of `wanted`; the focus
// stays on the last one reached.
testing::AssertionResult TabReaches(HWND sheet, std::vector<int> wanted) {
  for (int presses = 0; presses < 40; ++presses) {
    const int focus = test_support::FocusedId(sheet);
    std::erase(wanted, focus);
    if (wanted.empty()) return testing::AssertionSuccess();
    if (!mfd::test::PressKeys({"Tab"})) return testing::AssertionFailure() << "Tab not pressed";
    mfd::test::WaitUntil([&] { return test_support::FocusedId(sheet) != focus; }, std::chrono::seconds(2));
  }
  return testing::AssertionFailure() << "Tab never reached control " << wanted.front();
}

// Clicks button `id` of the sheet with the mouse, which should close it;
// a click that does not is a failure, and the sheet is then closed by the
// model so that the test ends.
void ClickToClose(HWND sheet, int id) {
  test_support::ClickAt(test_support::Shown(test_support::Controls(sheet, {id}).at(id).first));
  if (automation::WaitForWindowGone(sheet, kLimit).ok()) return;
  ADD_FAILURE() << "a click on button " << id << " left the sheet open";
  EXPECT_TRUE(automation::Click(sheet, id).ok());
}

class SheetLayoutWindowTest : public fax_printer::FaxUserTest {
 protected:
  void SetUp() override {
    test_support::UseVirtualDisplay();
    if (HasFatalFailure()) return;
    fax_printer::FaxUserTest::SetUp();
  }

  // The document sheet (`device` false) or the device sheet, shown, with
  // `person` using it; the sheet's answer.
  LONG Open(PropertySheetHost* host, bool device, const std::function<void(HWND)>& person) {
    return mfd::ui::test::RunUi<LONG>(
        [&] {
          if (device) {
            return mfd::driverui::DeviceProperties(host, printer_,
                                                   const_cast<LPWSTR>(fax_printer::kPrinterW));
          }
          return mfd::driverui::DocumentProperties(host, printer_,
                                                   const_cast<LPWSTR>(fax_printer::kPrinterW), &output_,
                                                   nullptr, mfd::faxui::DM_IN_PROMPT | mfd::faxui::DM_OUT_BUFFER);
        },
        [&] {
          auto sheet = automation::WaitForTitle(device ? kDeviceCaption : kDocumentCaption);
          ASSERT_TRUE(sheet);
          const WidgetView top = test_support::Shown(*sheet);
          ASSERT_TRUE(mfd::test::WaitUntilActive(top.text)) << top.text;
          person(*sheet);
        },
        kLimit * 4);
  }

  mfd::faxui::FaxDevMode output_{};
};

// Each page of the document sheet, turned to by a click on its tab, and
// the device sheet's one page fit the sheet; Cancel clicked with the mouse
// ends each sheet.
TEST_F(SheetLayoutWindowTest, EveryPageFitsItsSheet) {
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "device sheet" : "document sheet");
    PropertySheetHost host(device ? kDeviceCaption : kDocumentCaption);
    const LONG result = Open(&host, device, [&](HWND sheet) {
      const int pages = device ? 1 : 4;
      const HWND tabs = test_support::Controls(sheet, {kSheetTabId}).at(kSheetTabId).first;
      for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const auto shown = test_support::Eventually([&] {
          const auto view = mfd::ui::wx::ViewWidget(tabs);
          return view && view->item_x.size() == static_cast<std::size_t>(pages);
        });
        ASSERT_TRUE(shown);
        const WidgetView view = test_support::Shown(tabs);
        test_support::ClickAt(view, view.item_x[static_cast<std::size_t>(page)], view.pages_top / 2);
        ASSERT_TRUE(test_support::Eventually([&] { return ShownPage(sheet) == page; }))
            << "the sheet shows page " << ShownPage(sheet);
        EXPECT_TRUE(PageFitsTheSheet(sheet));
      }
      ClickToClose(sheet, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
  }
}

// From every page Tab reaches OK, Cancel and Apply; Apply clicked with the
// mouse commits the sheet once, and OK clicked ends it.
TEST_F(SheetLayoutWindowTest, ButtonsTakeTheMouseAndTheKeys) {
  PropertySheetHost host(kDocumentCaption);
  const LONG result = Open(&host, false, [&](HWND sheet) {
    for (int page = 0; page < 4; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      if (page != 0) {
        ASSERT_TRUE(mfd::test::PressKeys({"ctrl+Tab"}));
        ASSERT_TRUE(test_support::Eventually([&] { return ShownPage(sheet) == page; }));
      }
      EXPECT_TRUE(TabReaches(sheet, {IDOK, IDCANCEL, ID_APPLY_NOW}));
    }
    const HWND apply_button = test_support::Controls(sheet, {ID_APPLY_NOW}).at(ID_APPLY_NOW).first;
    test_support::ClickAt(test_support::Shown(apply_button));
    EXPECT_TRUE(test_support::Eventually([&] { return host.set_results().size() == 1; }))
        << "Apply clicked committed " << host.set_results().size() << " times";
    EXPECT_TRUE(test_support::Eventually([&] {
      const auto view = mfd::ui::wx::ViewWidget(apply_button);
      return view && !view->enabled;
    })) << "Apply stays enabled after it applied";
    ClickToClose(sheet, IDOK);
  });
  EXPECT_EQ(result, IDOK);
}

// The device sheet's About page shows its two pictures where it draws
// them: the banner in the group box (centred, 40 pixels down) and the
// corner picture 10 pixels into the frame, each as the resource library
// holds it, its red left transparent.
TEST_F(SheetLayoutWindowTest, AboutPageShowsItsPictures) {
  namespace res = mfd::faxui::res;
  const mfd::win32::Library library("KVQFfxrc.dll");
  ASSERT_TRUE(library) << "KVQFfxrc.dll beside the tests";
  const std::optional<Bitmap> banner = LoadBitmapResource(res::kAboutBannerBitmap, library.get());
  const std::optional<Bitmap> corner = LoadBitmapResource(res::kAboutCornerBitmap, library.get());
  ASSERT_TRUE(banner && corner);
  PropertySheetHost host(kDeviceCaption);
  const LONG result = Open(&host, true, [&](HWND sheet) {
    const HWND page = ActivePage(sheet);
    ASSERT_NE(page, nullptr);
    auto controls = test_support::Controls(page, {res::kAboutGroup, res::kAboutFrame});
    ASSERT_EQ(controls.size(), 2u);
    const RECT group = controls[res::kAboutGroup].second;  // in the page's client area
    const RECT frame = controls[res::kAboutFrame].second;
    const WidgetView shown = test_support::Shown(page);
    const int banner_x = shown.x + group.left + (group.right - group.left) / 2 - banner->width / 2;
    const int banner_y = shown.y + group.top + 40;
    EXPECT_TRUE(test_support::Eventually([&] { return ScreenShows(*banner, banner_x, banner_y); }))
        << ScreenShows(*banner, banner_x, banner_y).message();
    const int corner_x = shown.x + frame.left + 10, corner_y = shown.y + frame.top + 10;
    EXPECT_TRUE(test_support::Eventually([&] { return ScreenShows(*corner, corner_x, corner_y); }))
        << ScreenShows(*corner, corner_x, corner_y).message();
    ClickToClose(sheet, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace sheet_layout_window_test
