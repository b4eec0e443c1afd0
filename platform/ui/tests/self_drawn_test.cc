// What self-drawn controls use: text output, lines and focus rectangles read
// back from surfaces; the caret, window classes and a window's own scroll
// bars; pointer actions, capture and key state driven through automation.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/caret.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_output.h"
#include "platform/ui/window_class.h"
#include "platform/ui/window_scroll.h"
#include "platform/ui/wnd.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using automation::Modifiers;

namespace self_drawn_test {

// Checks the drawing and input calls that self-drawn controls rely on. The text and line tests
// draw on a Canvas, a bitmap in memory, and read its pixels back; the caret, class and scroll bar
// tests use windows made directly in the test body. The pointer test runs its windows and message
// loop in one lambda and drives them through automation in another, with CPad recording what
// arrives and Take handing over the record. Expected sizes are mostly measured with the canvas's
// own font, so they do not depend on fixed glyph widths.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 32-bit memory DC of `width` x `height` with a 13-pixel font.
class Canvas {
 public:
  // The bitmap is made compatible with the screen DC, not with the new memory DC, so that it takes
  // the screen's colour format. It has to be selected before Clear, which paints through the DC.
  Canvas(int width, int height) : width_(width), height_(height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    SelectObject(dc_, bitmap_);
    // A negative height asks for a character height of 13 pixels; a positive one would mean the
    // whole cell.
    font_ = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc_, font_);
    Clear();
  }
  // The DC goes first, so the bitmap and font are no longer selected into it when they are
  // deleted.
  ~Canvas() {
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    DeleteObject(font_);
  }
  // A copy would delete the same three handles a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  // Repaints the pixels only. Colours, background mode, alignment and pen stay as the test last
  // set them in the DC.
  void Clear() {
    HBRUSH white = CreateSolidBrush(kWhite);
    RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  SIZE Extent(const std::string& text) const {
    SIZE size;
    GetTextExtentPoint32(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  }
  // The bounds of the pixels of `color`, or an empty rectangle.
  RECT Bounds(COLORREF color) const {
    // Starts inside out, so the first match sets all four edges. The right and bottom edges are
    // exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}. Without a match, right stays 0 and
    // the empty rectangle is returned.
    RECT r{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (GetPixel(dc_, x, y) != color) continue;
        r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                 std::max<LONG>(r.bottom, y + 1)};
      }
    }
    return r.right > r.left ? r : RECT{};
  }
  // Counts the pixels whose colour is not in the list; zero means nothing else was drawn anywhere
  // on the canvas.
  int CountOther(std::initializer_list<COLORREF> allowed) const {
    int count = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        COLORREF c = GetPixel(dc_, x, y);
        if (std::find(allowed.begin(), allowed.end(), c) == allowed.end()) ++count;
      }
    }
    return count;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HFONT font_;
};

TEST(TextOutput, TextIsDrawnInTheTextColourInsideItsCell) {
  Canvas canvas(200, 60);
  SetTextColor(canvas.dc(), kRed);
  SetBkMode(canvas.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOut(canvas.dc(), 10, 5, "Wg", 2));
  const SIZE wg = canvas.Extent("Wg");
  RECT ink = canvas.Bounds(kRed);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + wg.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + wg.cy) << "the descender of g stays inside the cell";
  // A minimum height as well, so that a stray mark inside the cell would not pass for the two
  // letters.
  EXPECT_GT(ink.bottom - ink.top, wg.cy / 2);
  EXPECT_EQ(canvas.CountOther({kWhite, kRed}), 0) << "two levels: no blended pixels";

  // Opaque: the cell is filled with the background colour first.
  canvas.Clear();
  // The text colour is still red from above, so blue pixels can come only from the background
  // fill.
  SetBkMode(canvas.dc(), OPAQUE);
  SetBkColor(canvas.dc(), kBlue);
  ASSERT_TRUE(TextOut(canvas.dc(), 100, 5, "W", 1));
  const SIZE w = canvas.Extent("W");
  RECT cell = canvas.Bounds(kBlue);
  EXPECT_EQ(cell.left, 100);
  EXPECT_EQ(cell.top, 5);
  EXPECT_EQ(cell.bottom, 5 + w.cy);
  EXPECT_LE(cell.right, 100 + w.cx);

  // ExtTextOut fills the rectangle and clips to it.
  canvas.Clear();
  // The box covers x 10 to 39 and y 30 to 49. Hence (39, 49) is its last pixel and must be filled,
  // while (40, 32) lies just past the right edge and must stay white although the six letters are
  // wider than the box.
  RECT box{10, 30, 40, 50};
  ASSERT_TRUE(ExtTextOut(canvas.dc(), 12, 32, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWW", 6,
                         nullptr));
  RECT drawn = canvas.Bounds(kRed);
  EXPECT_GE(drawn.left, 10);
  EXPECT_EQ(drawn.right, 40) << "the text runs to the clip edge and stops";
  EXPECT_EQ(GetPixel(canvas.dc(), 10, 30), kBlue);
  EXPECT_EQ(GetPixel(canvas.dc(), 39, 49), kBlue);
  EXPECT_EQ(GetPixel(canvas.dc(), 40, 32), kWhite);
  // Two calls that must be refused: an opaque fill without a rectangle to fill, and a negative
  // character count.
  EXPECT_FALSE(ExtTextOut(canvas.dc(), 0, 0, ETO_OPAQUE, nullptr, "x", 1, nullptr));
  EXPECT_FALSE(TextOut(canvas.dc(), 0, 0, "x", -1));
}

// The alignment places the text's cell (filled in OPAQUE mode) by its
// left, centre or right and its top, baseline or bottom at the point.
TEST(TextOutput, TextAlignPlacesTheCellAroundThePoint) {
  Canvas canvas(200, 80);
  SetBkMode(canvas.dc(), OPAQUE);
  SetBkColor(canvas.dc(), kBlue);
  const SIZE size = canvas.Extent("Wg");
  TEXTMETRIC metrics;
  ASSERT_TRUE(GetTextMetrics(canvas.dc(), &metrics));
  struct Case {
    UINT align;
    LONG left, top;
  };
  // Each expected corner is the point (100, 40) less the part of the cell left of it or above it.
  // With a cell 20 wide and an ascent of 12, centre and baseline would put the corner at (90, 28).
  const Case cases[] = {
      {TA_LEFT | TA_TOP, 100, 40},
      {TA_CENTER | TA_BASELINE, 100 - size.cx / 2, 40 - metrics.tmAscent},
      {TA_RIGHT | TA_BOTTOM, 100 - size.cx, 40 - size.cy},
  };
  EXPECT_EQ(GetTextAlign(canvas.dc()), TA_LEFT | TA_TOP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    canvas.Clear();
    SetTextAlign(canvas.dc(), c.align);
    EXPECT_EQ(GetTextAlign(canvas.dc()), c.align);
    ASSERT_TRUE(TextOut(canvas.dc(), 100, 40, "Wg", 2));
    const RECT cell = canvas.Bounds(kBlue);
    EXPECT_EQ(cell.left, c.left);
    EXPECT_EQ(cell.top, c.top);
    EXPECT_EQ(cell.bottom - cell.top, size.cy);
  }
  // Without a DC there is no earlier alignment to return, so the error value comes back.
  EXPECT_EQ(SetTextAlign(nullptr, TA_CENTER), GDI_ERROR);
}

TEST(TextOutput, DrawTextLaysOutLinesAsItsFlagsSay) {
  Canvas canvas(300, 120);
  auto width = [&](const char* text) { return canvas.Extent(text).cx; };
  // The height of a line does not depend on its text, so one letter is enough to measure it.
  const LONG line = canvas.Extent("X").cy;
  struct Case {
    const char* what;
    const char* text;
    LONG box_width;
    UINT format;
    LONG want_width;
    int want_lines;
  };
  // In the word break case the box has two pixels to spare after "Hello", too few for the blank
  // and "world", so the second word wraps and the wider of the two words sets the width. In the
  // last case the box of 20 is narrower than the first word, which is not split: the rectangle
  // grows to that word and "a" goes to line two.
  const Case cases[] = {
      {"one line fits", "Hello world", 1000, DT_WORDBREAK, width("Hello world"), 1},
      {"word break at the blank", "Hello world", width("Hello") + 2, DT_WORDBREAK,
       std::max(width("Hello"), width("world")), 2},
      {"without word break the line stays long", "Hello world", 10, 0, width("Hello world"), 1},
      {"newline starts a line", "a\nbb", 1000, 0, width("bb"), 2},
      {"single line ignores newlines", "a\nbb", 1000, DT_SINGLELINE, width("abb"), 1},
      {"a prefix is not drawn", "&Save", 1000, 0, width("Save"), 1},
      {"&& is one ampersand", "A&&B", 1000, 0, width("A&B"), 1},
      {"no prefix keeps it", "&Save", 1000, DT_NOPREFIX, width("&Save"), 1},
      {"a long word stands alone", "Extraordinary a", 20, DT_WORDBREAK, width("Extraordinary"),
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The box starts at (5, 7) and not at the origin, which tells the returned height from the
    // bottom edge: two lines return 2 * line, while bottom becomes 7 + 2 * line.
    RECT r{5, 7, 5 + c.box_width, 100};
    EXPECT_EQ(DrawText(canvas.dc(), c.text, -1, &r, c.format | DT_CALCRECT), c.want_lines * line);
    EXPECT_EQ(r.right - r.left, c.want_width);
    EXPECT_EQ(r.bottom, 7 + c.want_lines * line);
  }
  // The canvas is not cleared between cases, so this one count covers them all.
  EXPECT_EQ(canvas.CountOther({kWhite}), 0) << "DT_CALCRECT draws nothing";

  // Centred in both directions on a single line.
  SetTextColor(canvas.dc(), kRed);
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT box{0, 0, 300, 120};
  EXPECT_EQ(DrawText(canvas.dc(), "Mid", 3, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE), line);
  RECT ink = canvas.Bounds(kRed);
  // The slack is halved in whole pixels: a text 25 wide would start at (300 - 25) / 2 = 137.
  const LONG left = (300 - width("Mid")) / 2;
  EXPECT_GE(ink.left, left);
  EXPECT_LE(ink.right, left + width("Mid") + 1);
  EXPECT_GE(ink.top, (120 - line) / 2);
  EXPECT_LE(ink.bottom, (120 - line) / 2 + line);
}

TEST(Lines, LineToLeavesOutItsEndAndFocusRectanglesUndoThemselves) {
  Canvas canvas(40, 40);
  POINT previous{-1, -1};
  // No pen has been selected yet, so the black pixels below come from the DC's default pen. The
  // line covers x 2 to 7.
  MoveToEx(canvas.dc(), 2, 2, nullptr);
  ASSERT_TRUE(LineTo(canvas.dc(), 8, 2));
  for (int x = 2; x < 8; ++x) EXPECT_EQ(GetPixel(canvas.dc(), x, 2), RGB(0, 0, 0)) << x;
  EXPECT_EQ(GetPixel(canvas.dc(), 8, 2), kWhite) << "the end point is not drawn";
  // The third argument receives the position being replaced, which shows where LineTo left it: at
  // 8, the end point it did not draw.
  MoveToEx(canvas.dc(), 0, 10, &previous);
  EXPECT_EQ(previous.x, 8) << "LineTo moved the position";
  LineTo(canvas.dc(), 4, 14);
  // The diagonal follows the same rule: (0, 10) to (3, 13) are drawn and (4, 14) is not.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetPixel(canvas.dc(), i, 10 + i), RGB(0, 0, 0)) << i;
  EXPECT_EQ(GetPixel(canvas.dc(), 4, 14), kWhite);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  LineTo(canvas.dc(), 30, 30);
  EXPECT_EQ(GetPixel(canvas.dc(), 20, 20), kWhite) << "a null pen draws nothing";

  canvas.Clear();
  // The frame runs over x 10 to 15 and y 10 to 13. The pixels checked on it fit a pattern that
  // inverts where x + y is even: (10, 10) and (15, 13) are inverted, (11, 10) is not. The sum is
  // even at (16, 14) too, so white there shows that the right and bottom edges are exclusive.
  RECT focus{10, 10, 16, 14};
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &focus));
  EXPECT_EQ(GetPixel(canvas.dc(), 10, 10), RGB(0, 0, 0)) << "inverted";
  EXPECT_EQ(GetPixel(canvas.dc(), 11, 10), kWhite) << "every other pixel";
  EXPECT_EQ(GetPixel(canvas.dc(), 15, 13), RGB(0, 0, 0)) << "right and bottom edges inside";
  EXPECT_EQ(GetPixel(canvas.dc(), 12, 12), kWhite) << "the inside is left alone";
  EXPECT_EQ(GetPixel(canvas.dc(), 16, 14), kWhite);
  // Inverting the same pixels again restores them, which is how a control removes its focus
  // rectangle without repainting.
  DrawFocusRect(canvas.dc(), &focus);
  EXPECT_EQ(canvas.CountOther({kWhite}), 0) << "drawn twice, nothing is left";
}

TEST(Caret, OneCaretPerThreadOwnedByItsWindow) {
  // Both windows belong to the test's thread and therefore compete for its single caret.
  CWnd window, other;
  ASSERT_TRUE(window.Create("Static", "", WS_VISIBLE, RECT{0, 0, 50, 20}, nullptr, 0));
  ASSERT_TRUE(other.Create("Static", "", WS_VISIBLE, RECT{0, 0, 50, 20}, nullptr, 0));
  EXPECT_FALSE(mfd::ui::CurrentCaret());
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 10));
  // Together with the position (5, 3) this size gives the rectangle checked below: right is 5 + 1,
  // since width 0 counts as one, and bottom is 3 + 13 = 16.
  ASSERT_TRUE(CreateCaret(window.m_hWnd, nullptr, 0, 13));
  ASSERT_TRUE(SetCaretPos(5, 3));
  auto caret = mfd::ui::CurrentCaret();
  ASSERT_TRUE(caret);
  EXPECT_FALSE(caret->visible) << "hidden when made";
  EXPECT_FALSE(ShowCaret(other.m_hWnd)) << "another window's caret";
  ASSERT_TRUE(ShowCaret(window.m_hWnd));
  // Fetched again, so that the checks read the state after ShowCaret and not the one taken before
  // it.
  caret = mfd::ui::CurrentCaret();
  EXPECT_TRUE(caret->visible);
  EXPECT_EQ(caret->owner, window.m_hWnd);
  EXPECT_EQ(caret->rect.left, 5);
  EXPECT_EQ(caret->rect.right, 6) << "width 0 is one pixel";
  EXPECT_EQ(caret->rect.bottom, 16);
  POINT at;
  EXPECT_TRUE(GetCaretPos(&at));
  EXPECT_EQ(at.y, 3);
  ASSERT_TRUE(CreateCaret(other.m_hWnd, nullptr, 2, 8));
  EXPECT_EQ(mfd::ui::CurrentCaret()->owner, other.m_hWnd) << "a new caret replaces the old";
  // Destroying the owner takes the caret along, so the DestroyCaret that follows has nothing to
  // destroy and reports failure.
  other.DestroyWindow();
  EXPECT_FALSE(mfd::ui::CurrentCaret()) << "gone with its owner";
  EXPECT_FALSE(DestroyCaret());
}

TEST(WindowClasses, RegisteredOnceByNameWithoutCase) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW;
  wc.lpszClassName = "SelfDrawnPad";
  wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  // RegisterClass returns 0 on failure, so the second call with the same name must give 0.
  EXPECT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0) << "registered already";
  WNDCLASS button;
  button.lpszClassName = "button";
  EXPECT_EQ(RegisterClass(&button), 0) << "a control kind's name";
  WNDCLASS found;
  // The lookup ignores case, but the name returned is spelled as it was registered.
  ASSERT_TRUE(GetClassInfo(nullptr, "selfdrawnpad", &found));
  EXPECT_STREQ(found.lpszClassName, "SelfDrawnPad");
  EXPECT_EQ(found.style, CS_DBLCLKS | CS_HREDRAW);
  EXPECT_EQ(found.hCursor, LoadCursor(nullptr, IDC_IBEAM));
  EXPECT_FALSE(GetClassInfo(nullptr, "NoSuchClass", &found));

  CWnd pad;
  ASSERT_TRUE(pad.Create("SelfDrawnPad", "", WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 0));
  EXPECT_EQ(pad.GetClassName(), "SelfDrawnPad");

  // Equal style, cursor and brush must yield the same class name, and a different style another
  // one. The names are compared as text, and the first two after a third call, so a returned
  // string has to stay valid through later calls.
  LPCSTR a = AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_WINDOW));
  LPCSTR b = AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_WINDOW));
  LPCSTR c = AfxRegisterWndClass(CS_HREDRAW);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, b);
  EXPECT_STRNE(a, c);
  EXPECT_EQ(mfd::ui::RegisteredClassStyle(a), CS_DBLCLKS);
  // The window made from the class still exists here; unregistering succeeds all the same, and the
  // name is no longer found.
  EXPECT_TRUE(UnregisterClass("SelfDrawnPad", nullptr));
  EXPECT_FALSE(GetClassInfo(nullptr, "SelfDrawnPad", &found));
}

TEST(ScrollBars, RangeShowsTheBarAndScrollWindowMovesPixels) {
  CWnd window;
  ASSERT_TRUE(window.Create("Static", "", WS_VISIBLE, RECT{0, 0, 40, 30}, nullptr, 0));
  HWND hwnd = window.m_hWnd;
  SCROLLINFO probe;
  probe.fMask = SIF_ALL;
  EXPECT_FALSE(GetScrollInfo(hwnd, SB_HORZ, &probe)) << "never set";

  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 9;
  info.nPage = 4;
  info.nPos = 8;
  // The last position is the one that still shows a full page: 9 - 4 + 1 = 6. The requested 8 is
  // cut to 6, and the call returns the position actually set.
  EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &info, TRUE), 6) << "at most max - page + 1";
  EXPECT_NE(window.GetStyle() & WS_VSCROLL, 0u) << "ten rows do not fit four";
  ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &probe));
  EXPECT_EQ(probe.nMax, 9);
  EXPECT_EQ(probe.nPage, 4u);
  // Returns the old position, 6, while the new one is raised from -3 to the minimum, 0.
  EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, -3, TRUE), 6);
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 0);
  // Rows 0 to 3 now fill exactly one page, so there is nothing left to scroll and the bar's style
  // bit goes away.
  info.nMax = 3;
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  EXPECT_EQ(window.GetStyle() & WS_VSCROLL, 0u) << "four rows fit a page of four";
  EXPECT_TRUE(SetScrollRange(hwnd, SB_HORZ, 0, 50, TRUE));
  EXPECT_NE(window.GetStyle() & WS_HSCROLL, 0u);
  // Hides both bars whatever their ranges: the horizontal one still has 0 to 50 and was showing.
  EXPECT_TRUE(ShowScrollBar(hwnd, SB_BOTH, FALSE));
  EXPECT_EQ(window.GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
  EXPECT_EQ(SetScrollInfo(hwnd, 7, &info, TRUE), 0) << "no such bar";

  HDC dc = GetDC(hwnd);
  HBRUSH red = CreateSolidBrush(kRed);
  // One red row at y 20. Scrolling by -15 must bring it to y 5.
  RECT row{0, 20, 40, 21};
  FillRect(dc, &row, red);
  ReleaseDC(hwnd, dc);
  // Taken after the drawing, so that a higher count can be put down to ScrollWindow.
  const int before = window.invalidation_count();
  ASSERT_TRUE(ScrollWindow(hwnd, 0, -15, nullptr, nullptr));
  EXPECT_GT(window.invalidation_count(), before);
  auto pixels = mfd::ui::ReadWindowPixels(hwnd);
  ASSERT_TRUE(pixels);
  // The window is 40 wide, so this index is x 10 in row 5. The pixels hold red in the high byte,
  // 0xFF0000, whereas the COLORREF kRed has it in the low byte.
  EXPECT_EQ(pixels->pixels[5 * 40 + 10], 0xFF0000u) << "the row moved up 15 pixels";
  DeleteObject(red);
}

// A child that records its mouse, key and capture messages and takes the
// capture while its button is down.
struct Seen {
  UINT message;
  // The message's wparam: MK_ flags for the mouse messages, the key or character code for the
  // keyboard ones.
  WPARAM keys;
  int x, y;
  // Key states sampled while the message was being handled, not when the test reads the record.
  bool shift, control, button, key_down;
};

// Its members are touched by the thread running the message loop, so a test reads or sets them
// through OnWindowThread while that loop runs.
class CPad : public CWnd {
 public:
  std::vector<Seen> seen;
  // The key whose state goes into Seen::key_down; 0 means none is watched.
  UINT watched_key = 0;

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    // The range takes in the mouse move and the left button's down, up and double-click messages.
    if ((message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK) || message == WM_KEYDOWN ||
        message == WM_CHAR || message == WM_CAPTURECHANGED) {
      // The casts to short keep the sign of a coordinate, which can be negative while the mouse is
      // captured: 0xFFFB reads as -5. GetKeyState is negative while the key is down.
      seen.push_back({message, wparam, static_cast<short>(LOWORD(lparam)),
                      static_cast<short>(HIWORD(lparam)), GetKeyState(VK_SHIFT) < 0,
                      GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_LBUTTON) < 0,
                      watched_key != 0 && GetKeyState(static_cast<int>(watched_key)) < 0});
    }
    // The message is recorded before the capture changes. Releasing first would put
    // WM_CAPTURECHANGED ahead of the button-up that caused it.
    if (message == WM_LBUTTONDOWN) SetCapture(m_hWnd);
    if (message == WM_LBUTTONUP && GetCapture() == m_hWnd) ReleaseCapture();
    return CWnd::WindowProc(message, wparam, lparam);
  }
};

struct Pads {
  // These outlive the lambda that creates their windows, and both lambdas of the test reach them.
  CPad left, right, plain;
};

// Swaps the chosen pad's record with an empty one on the window's thread. The record is emptied
// that way, so the next call returns just the messages that arrived in between.
std::vector<Seen> Take(HWND top, CPad Pads::*which, Pads* pads) {
  std::vector<Seen> out;
  EXPECT_OK(automation::OnWindowThread(top, [&](CWnd&) { out.swap((pads->*which).seen); }));
  return out;
}

TEST(Pointer, ActionsFollowTheCaptureAndTheKeyStateFollowsTheKeys) {
  WNDCLASS wc;
  // This style is what turns the second press into WM_LBUTTONDBLCLK for the left and right pads;
  // the plain pad uses a class name that is not registered here.
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "PointerPad";
  RegisterClass(&wc);
  Pads pads;
  std::atomic<HWND> top_hwnd{nullptr};
  mfd::ui::test::RunUi<int>(
      [&] {
        CWnd top;
        top.Create("PointerTop", "Pointer", WS_VISIBLE | WS_POPUP, RECT{0, 0, 300, 100}, nullptr,
                   0);
        // The left pad begins at x 20 and the right one at x 100. The 80 pixels between them
        // explain the captured coordinates checked below.
        pads.left.Create("PointerPad", "", WS_CHILD | WS_VISIBLE, RECT{20, 30, 70, 50}, &top, 5);
        pads.right.Create("PointerPad", "", WS_CHILD | WS_VISIBLE, RECT{100, 30, 150, 50}, &top,
                          6);
        pads.plain.Create("PlainPad", "", WS_CHILD | WS_VISIBLE, RECT{200, 30, 250, 50}, &top, 7);
        top_hwnd = top.m_hWnd;
        return RunMessageLoop();
      },
      [&] {
        auto top = automation::WaitForTitle("Pointer");
        ASSERT_OK(top);
        const HWND w = *top;

        ASSERT_OK(automation::PointerPress(w, 5, POINT{3, 4}, Modifiers::kShift));
        // Aimed at the right pad, but the left one took the capture on the press. Point (1, 1)
        // there is (101, 31) in the parent and so (81, 1) in the left pad; the release at x 2
        // becomes 82 in the same way.
        ASSERT_OK(automation::PointerMove(w, 6, POINT{1, 1}));
        ASSERT_OK(automation::PointerRelease(w, 6, POINT{2, 2}));
        auto left = Take(w, &Pads::left, &pads);
        ASSERT_EQ(left.size(), 4u);
        EXPECT_EQ(left[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(left[0].keys, MK_LBUTTON | MK_SHIFT);
        EXPECT_EQ(left[0].x, 3);
        EXPECT_TRUE(left[0].shift && left[0].button);
        EXPECT_EQ(left[1].message, WM_MOUSEMOVE) << "the capture holder gets the move";
        EXPECT_EQ(left[1].x, 81) << "in its own client coordinates";
        EXPECT_EQ(left[1].keys & MK_LBUTTON, MK_LBUTTON);
        EXPECT_EQ(left[2].message, WM_LBUTTONUP);
        EXPECT_EQ(left[2].x, 82);
        EXPECT_FALSE(left[2].button) << "the button is up when its release arrives";
        EXPECT_EQ(left[3].message, WM_CAPTURECHANGED);
        EXPECT_TRUE(Take(w, &Pads::right, &pads).empty());

        // The release ended the capture, so the same move now goes to the right pad, with no
        // button in its flags.
        ASSERT_OK(automation::PointerMove(w, 6, POINT{1, 1}));
        auto right = Take(w, &Pads::right, &pads);
        ASSERT_EQ(right.size(), 1u) << "without capture the move reaches the window under it";
        EXPECT_EQ(right[0].keys, 0u);

        ASSERT_OK(automation::DoubleClickAt(w, 6, POINT{9, 9}));
        right = Take(w, &Pads::right, &pads);
        std::vector<UINT> messages;
        for (const Seen& s : right) {
          // The pad takes and releases the capture as it is clicked, so capture messages are mixed
          // in; they are left out to compare the clicks alone.
          if (s.message != WM_CAPTURECHANGED) messages.push_back(s.message);
        }
        EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                               WM_LBUTTONUP}));
        ASSERT_OK(automation::DoubleClickAt(w, 7, POINT{9, 9}));
        messages.clear();
        for (const Seen& s : Take(w, &Pads::plain, &pads)) {
          if (s.message != WM_CAPTURECHANGED) messages.push_back(s.message);
        }
        EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                               WM_LBUTTONUP}))
            << "without CS_DBLCLKS a second press";

        // Set on the window's thread, where WindowProc reads it, and before the key press that
        // depends on it.
        ASSERT_OK(automation::OnWindowThread(w, [&](CWnd&) { pads.left.watched_key = 'A'; }));
        ASSERT_OK(automation::PressKey(w, 5, 'A', Modifiers::kControl));
        ASSERT_OK(automation::TypeText(w, 5, " ", Modifiers::kShift));
        left = Take(w, &Pads::left, &pads);
        // Two messages in all: the pressed key arrives without a WM_CHAR, and the typed blank
        // without a WM_KEYDOWN. By then 'A' is up again, so key_down is false for the blank.
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0].message, WM_KEYDOWN);
        EXPECT_TRUE(left[0].key_down) << "the key being delivered reads as down";
        EXPECT_TRUE(left[0].control);
        EXPECT_EQ(left[1].message, WM_CHAR);
        EXPECT_TRUE(left[1].shift);
        EXPECT_FALSE(left[1].key_down);

        ASSERT_OK(automation::OnWindowThread(w, [](CWnd& c) {
          // This disables the top window, not the pad, yet the press on the pad must still be
          // refused.
          c.EnableWindow(FALSE);
        }));
        EXPECT_FALSE(automation::PointerPress(w, 5, POINT{1, 1}).ok()) << "a disabled window";
        // Must run on the window's thread, since the quit message goes to the calling thread's
        // queue; it ends RunMessageLoop and with it the first lambda.
        EXPECT_OK(automation::OnWindowThread(w, [](CWnd&) { PostQuitMessage(0); }));
      });
}

}  // namespace self_drawn_test
