// The browser's status bar: pane spacing and pane bitmaps, and its window
// survives WM_DESTROY handling without the base's.

#include <gtest/gtest.h>

#include "boxclient/custom_status_bar.h"
#include "platform/ui/controls/image_list.h"

namespace status_bar_test {

// Creates a real status bar on a hidden popup, then checks its spacing and borders, a pane's text
// and bitmap read back after a refresh, and that its handle is cleared once the owner is
// destroyed.
TEST(CustomStatusBar, PaneSpacingAndPaneBitmaps) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, "StatusOwner", "Owner", WS_POPUP, RECT{0, 0, 400, 100}, nullptr, 0));
  CCustomStatusBar bar;
  ASSERT_TRUE(bar.CreateEx(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE,
                           RECT{0, 80, 400, 100}, &owner, 4001));
  EXPECT_EQ(bar.GetPaneSpacing(), 2);
  int borders[3] = {-1, -1, -1};
  EXPECT_TRUE(bar.GetBorders(borders));
  EXPECT_EQ(borders[0], 0);
  EXPECT_EQ(borders[1], 2);

  const int edges[] = {150, -1};
  ASSERT_TRUE(bar.SetParts(2, edges));
  CBitmap icon;
  ASSERT_TRUE(icon.CreateBitmap(16, 16));
  StatusPaneInfo pane{"Connected", icon, 150, SBPS_NOBORDERS};
  ASSERT_TRUE(bar.SetPaneInfoEx(0, pane));
  bar.RefreshPanes(TRUE, TRUE);
  StatusPaneInfo read;
  ASSERT_TRUE(bar.GetPaneInfoEx(0, &read));
  EXPECT_EQ(read.bitmap, static_cast<HBITMAP>(icon));
  EXPECT_EQ(read.text, "Connected");
  // Replaces the pane's contents while the bitmap still exists: icon is declared after bar and so
  // is destroyed before it.
  bar.SetPaneInfoEx(0, StatusPaneInfo{});
  owner.DestroyWindow();
  EXPECT_EQ(bar.m_hWnd, nullptr);
}

}  // namespace status_bar_test
