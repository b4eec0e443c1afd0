// The connecting box and the About box with boxlib's own templates and
// pictures and QXLang's texts, read through automation.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "boxclient/about_box.h"
#include "boxclient/connection_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace dialogs_test {

namespace automation = mfd::ui::automation;
using namespace mfd::boxlib;  // NOLINT: boxlib's resource ids

std::string Text(UINT id) {
  mfd::win32::Library language("QXLang.dll");
  return mfd::win32::LoadStringText(language.get(), id).value_or("");
}

struct Tables {
  Tables() {
    RegisterResourceTables(DialogTable(), {}, BitmapTable());
    RegisterResourceTables(MoreResourceTables{{}, {}, AnimationTable(), {}});
  }
};
const Tables kTables;

// The smallest rectangle holding every pixel of `colour` on the window's
// surface; empty when there is none.
RECT Extent(HWND window, std::uint32_t colour) {
  RECT extent{0, 0, 0, 0};
  const auto surface = mfd::ui::ReadWindowPixels(window);
  if (!surface) return extent;
  bool any = false;
  for (int y = 0; y < surface->height; ++y) {
    for (int x = 0; x < surface->width; ++x) {
      if (surface->pixels[static_cast<std::size_t>(y * surface->width + x)] != colour) continue;
      if (!any) extent = RECT{x, y, x + 1, y + 1};
      extent = RECT{std::min<LONG>(extent.left, x), std::min<LONG>(extent.top, y),
                    std::max<LONG>(extent.right, x + 1), std::max<LONG>(extent.bottom, y + 1)};
      any = true;
    }
  }
  return extent;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The About box that also notes where its picture area lies.
class AboutWithArea : public CSHLIBAboutBox {
 public:
  explicit AboutWithArea(int mode) : CSHLIBAboutBox(mode) {}
  RECT area() const {
    std::lock_guard lock(mutex_);
    return area_;
  }

 protected:
  BOOL OnInitDialog() override {
    const BOOL result = CSHLIBAboutBox::OnInitDialog();
    RECT area;
    GetDlgItem(kIdAboutPictureArea)->GetWindowRect(&area);
    std::lock_guard lock(mutex_);
    area_ = area;
    return result;
  }

 private:
  mutable std::mutex mutex_;
  RECT area_{};
};

// The picture of each mode in the group box, placed as the layout says
// (25 pixels left of centre, centred down), the banner centred in the
// space above the box, none of their red; the texts of QXLang.
TEST(BoxlibAbout, CaptionTextsAndPictureOfEachMode) {
  const std::uint32_t kStandAloneBody = 0x00E0E0E0;
  const std::uint32_t kTwainBody = 0x0060A060;
  const struct {
    int mode;
    UINT caption;
    std::uint32_t body;        // the picture's body colour that shows
    std::uint32_t other_body;  // the other mode's, which does not
  } rows[] = {
      {0, 6, kStandAloneBody, kTwainBody},
      {1, 35, kTwainBody, kStandAloneBody},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    AboutWithArea about(row.mode);
    mfd::ui::test::RunUi<INT_PTR>([&] { return about.DoModal(); }, [&] {
      auto window = automation::WaitForDialog(kAboutTemplate);
      ASSERT_OK(window);
      EXPECT_EQ(automation::GetWindowText(*window).value(), Text(row.caption));
      EXPECT_EQ(automation::GetText(*window, kIdAboutProduct).value(), Text(124));
      EXPECT_EQ(automation::GetText(*window, kIdAboutTitle).value(), Text(357) + Text(363));
      EXPECT_EQ(automation::GetText(*window, kIdAboutVersion).value(), Text(125) + "   " + Text(126));
      EXPECT_EQ(automation::GetText(*window, kIdAboutCopyright).value(),
                Text(358) + " " + Text(500) + "  " + Text(126));
      EXPECT_EQ(automation::GetText(*window, kIdAboutRights).value(), Text(521));
      EXPECT_EQ(automation::GetText(*window, IDOK).value(), Text(10));

      ASSERT_TRUE(mfd::test::WaitUntil([&] { return !Empty(Extent(*window, row.body)); },
                                       std::chrono::seconds(10)));
      const RECT area = about.area();
      // The body fills [20 + 2, 140 - 2) x [24 + 2, 84 - 2) of the 160 x 96 picture.
      const int left = area.left + (area.right - area.left) / 2 - 160 / 2 - 25;
      const int top = area.top + (area.bottom - area.top - 96) / 2;
      const RECT body = Extent(*window, row.body);
      EXPECT_EQ(body.left, left + 22);
      EXPECT_EQ(body.top, top + 26);
      EXPECT_EQ(body.right, left + 138);
      EXPECT_EQ(body.bottom, top + 82);
      EXPECT_TRUE(Empty(Extent(*window, row.other_body)));
      // The banner's blocks: the first at the box's left edge, the bar
      // centred in the space above the box.
      const RECT banner = Extent(*window, 0x00003C8C);
      EXPECT_EQ(banner.left, area.left);
      EXPECT_EQ(banner.top, (area.top - 32) / 2 + 8);
      EXPECT_TRUE(Empty(Extent(*window, 0x00FF0000)));
      ASSERT_OK(automation::Click(*window, IDOK));
    });
  }
}

// Each show puts QXLang's text in again and centres the box once more.
TEST(BoxlibConnecting, ShowsItsTextCentredEachTimeItShows) {
  std::atomic<bool> read{false};
  struct Seen {
    std::string text;
    RECT rect{};
  };
  Seen first;
  Seen again;
  mfd::ui::test::RunUi<int>(
      [&] {
        auto* box = new CConnectionDialog(nullptr);
        if (!box->Create()) return 0;
        box->ShowWindow(SW_SHOW);
        box->GetWindowRect(&first.rect);
        mfd::ui::PumpMessagesUntil([&] { return read.load(); }, std::chrono::seconds(10));
        box->SetDlgItemText(kIdConnectingText, "stale");
        box->MoveWindow(0, 0, first.rect.right - first.rect.left, first.rect.bottom - first.rect.top);
        box->ShowWindow(SW_HIDE);
        box->ShowWindow(SW_SHOW);
        again.text = box->GetDlgItemText(kIdConnectingText);
        box->GetWindowRect(&again.rect);
        box->DestroyWindow();
        delete box;
        return 1;
      },
      [&] {
        auto window = automation::WaitForDialog(kConnectingTemplate);
        ASSERT_OK(window);
        auto text = automation::GetText(*window, kIdConnectingText);
        ASSERT_OK(text);
        first.text = *text;
        read = true;
      });
  EXPECT_EQ(first.text, Text(520));
  EXPECT_EQ(again.text, Text(520));
  EXPECT_NE(first.rect.left, 0);
  EXPECT_EQ(again.rect.left, first.rect.left);
  EXPECT_EQ(again.rect.top, first.rect.top);
}

}  // namespace dialogs_test
