// The dialogs' small layout routines: moving a control, -1 keeping its
// client width or height, and breaking a text into lines that fit a control.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "boxclient/backend_data.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/wnd.h"

namespace layout_test {

// Checks the two layout helpers of CSHLIBBackEndData on real hidden windows. Each row gets a fresh
// Dialog, an owner popup with one child control, so no row starts from geometry another left
// behind. The wrapping widths are multiples of a measured letter advance, which keeps the expected
// breaks independent of the font.
constexpr int kControl = 1001;

// A hidden popup holding a hidden control `kControl` of `width` by `height`.
struct Dialog {
  Dialog(int width, int height) {
    EXPECT_TRUE(window.CreateEx(0, "LayoutOwner", "Owner", WS_POPUP, RECT{0, 0, 400, 300},
                                nullptr, 0));
    EXPECT_TRUE(control.CreateEx(0, "Static", "", WS_CHILD, RECT{0, 0, width, height}, &window,
                                 kControl));
  }
  // Destroying the owner destroys its child window too, so the control gets no call of its own.
  ~Dialog() { window.DestroyWindow(); }
  CWnd window;
  CWnd control;
};

std::array<LONG, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(DialogLayout, MoveDlgItemKeepsTheClientSizeForMinusOne) {
  const struct {
    const char* what;
    int x, y, width, height;
    RECT moved;  // in the owner's client area
    // The height the control ends up with: 40 where given, 30 where -1 keeps it.
    int result;
  } rows[] = {
      {"size given", 10, 20, 50, 40, {10, 20, 60, 60}, 40},
      {"width kept", 5, 6, -1, 40, {5, 6, 125, 46}, 40},
      {"height kept", 5, 6, 70, -1, {5, 6, 75, 36}, 30},
      {"both kept", 0, 0, -1, -1, {0, 0, 120, 30}, 30},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Dialog dialog(120, 30);
    EXPECT_EQ(CSHLIBBackEndData::MoveDlgItem(&dialog.window, kControl, row.x, row.y, row.width,
                                             row.height),
              row.result);
    RECT frame{};
    // Window rectangles come in screen coordinates, so both corners are converted before they are
    // compared with the row.
    dialog.control.GetWindowRect(&frame);
    POINT top_left{frame.left, frame.top}, bottom_right{frame.right, frame.bottom};
    dialog.window.ScreenToClient(&top_left);
    dialog.window.ScreenToClient(&bottom_right);
    // Right and bottom are position plus size: "width kept" at 5, 6 gives 5 + 120 = 125 and 6 + 40
    // = 46.
    EXPECT_EQ(Corners(RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y}),
              Corners(row.moved));
    // The control was created without WS_VISIBLE, so the bit can only come from the move.
    EXPECT_NE(dialog.control.GetStyle() & WS_VISIBLE, 0u) << "shown";
  }
  Dialog dialog(120, 30);
  // An id without a control and a null dialog both give 0 instead of a height.
  EXPECT_EQ(CSHLIBBackEndData::MoveDlgItem(&dialog.window, kControl + 1, 1, 1, 10, 10), 0);
  EXPECT_EQ(CSHLIBBackEndData::MoveDlgItem(nullptr, kControl, 1, 1, 10, 10), 0);
}

// The advance of "a" in the control's font.
int AdvanceOfA(CWnd* control) {
  HDC dc = GetDC(control->m_hWnd);
  SIZE extent{};
  GetTextExtentPoint32(dc, "a", 1, &extent);
  ReleaseDC(control->m_hWnd, dc);
  return static_cast<int>(extent.cx);
}

TEST(DialogLayout, WrapTextToControlBreaksWhereALineReachesTheWidth) {
  int a = 0;
  {
    Dialog probe(100, 20);
    a = AdvanceOfA(&probe.control);
  }
  ASSERT_GT(a, 0);
  const struct {
    const char* what;
    // A line has to stay below the width: four letters measure 4a, which fits 4a + 1 but reaches
    // 4a, so there only three stay.
    int width;
    std::string text;
    std::string wrapped;
  } rows[] = {
      {"four fit", 4 * a + 1, "aaaaaaaaaa", "aaaa\naaaa\naa"},
      {"reaching the width breaks", 4 * a, "aaaaaaaaaa", "aaa\naaa\naaa\na"},
      {"fits whole", 4 * a + 1, "aaaa", "aaaa"},
      {"empty", 4 * a + 1, "", ""},
      {"own line feeds kept", 40 * a, "aa\naa\n", "aa\naa\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Dialog dialog(row.width, 20);
    std::string text = row.text;
    CSHLIBBackEndData::WrapTextToControl(&text, &dialog.control);
    EXPECT_EQ(text, row.wrapped);
  }
  std::string untouched = "aaaaaaaaaa";
  CSHLIBBackEndData::WrapTextToControl(&untouched, nullptr);
  EXPECT_EQ(untouched, "aaaaaaaaaa");
}

}  // namespace layout_test
