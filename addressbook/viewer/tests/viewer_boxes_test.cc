// The About dialog and the Deleting box with the viewer's own templates and
// the language library's texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "addressbook/viewer/about_dlg.h"
#include "addressbook/viewer/delete_worker.h"
#include "addressbook/viewer/deleting_dlg.h"
#include "addressbook/viewer/viewer_resources.h"
#include "platform/ui/automation.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "tests/support/assert_ok.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace mfd::bookview {
namespace {

namespace automation = ui::automation;

std::string Text(UINT id) {
  win32::Library language("KVLang.dll");
  return win32::LoadStringText(language.get(), id).value_or("");
}

struct Tables {
  Tables() {
    RegisterResourceTables(DialogTable(), MenuTable(), BitmapTable());
    RegisterResourceTables(MoreResourceTables{AcceleratorTable(), ToolBarTable(), {}, IconTable()});
  }
};
const Tables kTables;

TEST(ViewerBoxesTest, AboutShowsTheLanguageTexts) {
  ui::test::RunUi<INT_PTR>(
      [] {
        CViewerAboutDlg about;
        return about.DoModal();
      },
      [] {
        auto window = automation::WaitForDialog(3024);
        ASSERT_OK(window);
        EXPECT_EQ(automation::GetWindowText(*window).value(), Text(352));
        EXPECT_EQ(automation::GetText(*window, 3019).value(), Text(326));
        EXPECT_EQ(automation::GetText(*window, 3028).value(), Text(469));
        EXPECT_EQ(automation::GetText(*window, 3025).value(), Text(332) + Text(360));
        EXPECT_EQ(automation::GetText(*window, IDOK).value(), Text(356));
        ASSERT_OK(automation::Click(*window, IDOK));
      });
}

// Whether the window's surface holds a pixel of `colour` (0x00RRGGBB).
// How many pixels of `colour` (0x00RRGGBB) the window's surface holds.
std::ptrdiff_t SurfaceCount(HWND window, std::uint32_t colour) {
  const auto pixels = ui::ReadWindowPixels(window);
  return pixels ? std::count(pixels->pixels.begin(), pixels->pixels.end(), colour) : 0;
}

// The pictures are painted onto the dialog while it paints: the shade
// inside both (the picture's 58 x 26 and the banner's 114 x 10) shows, and
// none of their transparent red.
TEST(ViewerBoxesTest, AboutPaintsItsPicturesWithoutTheirRed) {
  ui::test::RunUi<INT_PTR>(
      [] {
        CViewerAboutDlg about;
        return about.DoModal();
      },
      [] {
        auto window = automation::WaitForDialog(3024);
        ASSERT_OK(window);
        const std::ptrdiff_t both = 58 * 26 + 114 * 10;
        EXPECT_TRUE(mfd::test::WaitUntil(
            [&] { return SurfaceCount(*window, 0x00204080) == both; }, std::chrono::seconds(10)))
            << SurfaceCount(*window, 0x00204080);
        EXPECT_EQ(SurfaceCount(*window, 0x00FF0000), 0);
        ASSERT_OK(automation::Click(*window, IDOK));
      });
}

// Cancel, on the window's thread, sets the flag the worker polls from its
// own thread, and hides the box.
TEST(ViewerBoxesTest, DeletingBoxCancelReachesTheWorker) {
  std::atomic<bool> worker_saw_cancel{false};
  ui::test::RunUi<int>(
      [&] {
        CDeletingDlg dialog;
        if (!dialog.Create(3022, nullptr)) return 0;
        dialog.ShowWindow(SW_SHOW);
        std::thread worker([&] {
          for (int i = 0; i < 2000 && !dialog.m_bCancel; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          worker_saw_cancel = dialog.m_bCancel.load();
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (dialog.IsWindowVisible() && std::chrono::steady_clock::now() < deadline) {
          MSG msg;
          while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        worker.join();
        dialog.DestroyWindow();
        return 1;
      },
      [&] {
        auto window = automation::WaitForTitle(Text(71));
        ASSERT_OK(window);
        EXPECT_EQ(automation::GetText(*window, 3009).value(), Text(74));
        EXPECT_EQ(automation::GetText(*window, IDCANCEL).value(), Text(357));
        ASSERT_OK(automation::Click(*window, IDCANCEL));
      });
  EXPECT_TRUE(worker_saw_cancel);
}

// The progress text's format is a language text: only its first two
// integer conversions take numbers, nothing else in it is interpreted.
TEST(ViewerBoxesTest, DeletingProgressTextTakesTwoNumbers) {
  const struct {
    const char* format;
    const char* text;
  } rows[] = {
      {"%d of %d deleted...", "2 of 7 deleted..."},
      {"%i/%u", "2/7"},
      {"%d%% of %d", "2% of 7"},
      {"%d, %d, %d and %s", "2, 7, %d and %s"},  // a third conversion has no number
      {"deleted", "deleted"},
      {"%", "%"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(ProgressText(row.format, 2, 7), row.text);
  }
}

}  // namespace
}  // namespace mfd::bookview
