// What the rendering backend draws from the model: self-drawn windows,
// static bitmaps and icons, bitmap buttons, a list view's background picture
// (read back from the virtual display's screen), and texts in the dialog's
// font.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dib/dib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/message_map.h"
#include "platform/ui/caret.h"
#include "platform/ui/mouse_capture.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_output.h"
#include "platform/ui/window_class.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_drawing_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;

constexpr UINT kTemplateId = 4400;
constexpr int kSwatch = 401, kBitmap = 402, kIcon = 403, kBitmapButton = 404;
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

COLORREF ToColorref(std::uint32_t rgb) {
  return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

HBITMAP Filled(int width, int height, std::uint32_t rgb) {
  return CreateBitmapFromPixels(
      Bitmap{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, rgb)});
}

POINT PointOf(LPARAM lparam) {
  return POINT{static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF)};
}

// Runs xdotool with `args`; its exit code.
int Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return mfd::test::RunTool(args).exit_code;
}

// xdotool's arguments that move the pointer to a point of the screen, then
// do `then` there. By the screen's corner, without waiting there: a
// synchronous move to where the pointer already is (an earlier test left
// it there) would wait for ever.
std::vector<std::string> PointerTo(int x, int y, std::vector<std::string> then) {
  std::vector<std::string> args{"mousemove", "0", "0", "mousemove", "--sync",
                                std::to_string(x), std::to_string(y)};
  args.insert(args.end(), then.begin(), then.end());
  return args;
}

// A self-drawn window: fills itself with its colour on WM_PAINT. A press
// takes the mouse capture and puts a caret there; the release lets go. It
// keeps a log of its keys ("k" and the key in hex, "s" when Shift is held)
// and characters ("c" and the character in hex).
class Swatch : public CWnd {
 public:
  void Paint(std::uint32_t rgb) {
    color_ = rgb;
    Invalidate();
  }
  std::string KeyLog() {
    std::lock_guard lock(log_mutex_);
    return key_log_;
  }
  std::atomic<int> presses{0}, releases{0}, double_clicks{0};
  std::atomic<LONG> last_x{-1};  // of the last move or release

 protected:
  LRESULT OnPress(WPARAM, LPARAM lparam) {
    const POINT at = PointOf(lparam);
    SetCapture(m_hWnd);
    CreateCaret(m_hWnd, nullptr, 2, 12);
    SetCaretPos(at.x, at.y);
    ShowCaret(m_hWnd);
    ++presses;
    return 0;
  }
  LRESULT OnMove(WPARAM, LPARAM lparam) {
    last_x = PointOf(lparam).x;
    return 0;
  }
  LRESULT OnRelease(WPARAM, LPARAM lparam) {
    last_x = PointOf(lparam).x;
    ReleaseCapture();
    ++releases;
    return 0;
  }
  LRESULT OnDoubleClick(WPARAM, LPARAM) {
    ++double_clicks;
    return 0;
  }
  LRESULT OnKeyDown(WPARAM key, LPARAM) { return Log('k', key, GetKeyState(VK_SHIFT) < 0); }
  LRESULT OnChar(WPARAM ch, LPARAM) { return Log('c', ch, false); }
  LRESULT Log(char kind, WPARAM value, bool shift) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "%c%02X%s", kind, static_cast<unsigned>(value), shift ? "s" : "");
    std::lock_guard lock(log_mutex_);
    key_log_ += (key_log_.empty() ? "" : " ") + std::string(entry);
    return 0;
  }

 protected:
  LRESULT OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    HBRUSH brush = CreateSolidBrush(ToColorref(color_));
    FillRect(dc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(m_hWnd, &paint);
    return 0;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<Swatch>(CWnd::GetMessageMap())
                                      .OnMessage(WM_PAINT, &Swatch::OnPaint)
                                      .OnMessage(WM_LBUTTONDOWN, &Swatch::OnPress)
                                      .OnMessage(WM_MOUSEMOVE, &Swatch::OnMove)
                                      .OnMessage(WM_LBUTTONUP, &Swatch::OnRelease)
                                      .OnMessage(WM_LBUTTONDBLCLK, &Swatch::OnDoubleClick)
                                      .OnMessage(WM_KEYDOWN, &Swatch::OnKeyDown)
                                      .OnMessage(WM_CHAR, &Swatch::OnChar);
    return &map;
  }

 private:
  std::uint32_t color_ = kRed;
  std::mutex log_mutex_;
  std::string key_log_;
};

class PicturesDialog : public CDialog {
 public:
  explicit PicturesDialog(const DialogResource* res) : CDialog(res) {}
  ~PicturesDialog() override {
    DeleteObject(green_);
    DeleteObject(yellow_);
  }
  Swatch swatch;
  Swatch unnamed;  // without an id, its class asking for double-clicks

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    swatch.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 50, 40}, this,
                    kSwatch);
    unnamed.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, RECT{10, 50, 50, 80},
                     this, 0);
    static_cast<CStatic*>(GetDlgItem(kBitmap))->SetBitmap(green_);
    static_cast<CStatic*>(GetDlgItem(kIcon))->SetIcon(LoadIcon(nullptr, IDI_HAND));
    static_cast<CButton*>(GetDlgItem(kBitmapButton))->SetBitmap(yellow_);
    return TRUE;
  }

 private:
  HBITMAP green_ = Filled(20, 10, kGreen);
  HBITMAP yellow_ = Filled(12, 8, kYellow);
};

class WxDrawingTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }

  void WithDialog(const std::function<void(HWND, PicturesDialog&)>& driver) {
    DialogTemplateBuilder b(kTemplateId, "Pictures", 160, 80);
    b.Add(kBitmap, "Static", "", 60, 7, 30, 20, WS_VISIBLE | SS_BITMAP)
        .Add(kIcon, "Static", "", 100, 7, 30, 30, WS_VISIBLE | SS_ICON)
        .Add(kBitmapButton, "Button", "Expand", 60, 40, 30, 14, WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP)
        .Add(IDCANCEL, "Button", "Cancel", 103, 59, 50, 14, WS_VISIBLE | WS_TABSTOP);
    const DialogResource* res = b.get();
    DriveShownDialog<PicturesDialog>(kTemplateId, driver, res);
  }
};

// Where on the screen a control shows which colour.
struct Spot {
  int id;
  int dx, dy;  // from the widget's top left; -1: its middle
  std::uint32_t color;
  const char* why;
};

TEST_F(WxDrawingTest, PicturesShowTheModelsPixels) {
  WithDialog([](HWND dialog, PicturesDialog&) {
    const Spot spots[] = {
        {kSwatch, -1, -1, kRed, "what the window painted"},
        {kBitmap, 2, 2, kGreen, "the static's bitmap at its top left"},
        {kIcon, 16, 3, 0xE81123, "the error icon's red disc"},
        {kBitmapButton, -1, -1, kYellow, "the button's bitmap in its middle"},
    };
    auto controls = Controls(dialog, {kSwatch, kBitmap, kIcon, kBitmapButton});
    for (const Spot& spot : spots) {
      SCOPED_TRACE(spot.why);
      const WidgetView v = Shown(controls[spot.id].first);
      const int x = v.x + (spot.dx >= 0 ? spot.dx : v.width / 2);
      const int y = v.y + (spot.dy >= 0 ? spot.dy : v.height / 2);
      std::uint32_t seen = 0;
      EXPECT_TRUE(Eventually([&] { return (seen = ScreenPixel(x, y)) == spot.color; }))
          << std::hex << "seen 0x" << seen;
    }
    // The icon's corner is transparent, not its key colour; the bitmap
    // button shows no text.
    const WidgetView icon = Shown(controls[kIcon].first);
    EXPECT_NE(ScreenPixel(icon.x + 1, icon.y + 1), 0xFF00FFu);
    EXPECT_EQ(Shown(controls[kBitmapButton].first).text, "");
  });
}

TEST_F(WxDrawingTest, RepaintedWindowShowsItsNewPixels) {
  WithDialog([](HWND dialog, PicturesDialog& shown) {
    auto controls = Controls(dialog, {kSwatch});
    const WidgetView v = Shown(controls[kSwatch].first);
    ASSERT_TRUE(Eventually([&] { return ScreenPixel(v.x + 5, v.y + 5) == kRed; }));
    ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd&) { shown.swatch.Paint(kBlue); }).ok());
    EXPECT_TRUE(Eventually([&] { return ScreenPixel(v.x + 5, v.y + 5) == kBlue; }));
  });
}

constexpr UINT kFramedTemplate = 4402;
constexpr int kGroup = 410, kGroupedBitmap = 411, kFrame = 412;

// Pictures where a dialog frames them: it paints a blue block into its
// group box's own DC and a yellow one into its own DC inside an etched
// frame; a red bitmap static sits in the group box.
class FramedPicturesDialog : public CDialog {
 public:
  explicit FramedPicturesDialog(const DialogResource* res) : CDialog(res) {}
  ~FramedPicturesDialog() override { DeleteObject(red_); }
  static constexpr RECT kInGroup{20, 24, 36, 36};  // the group box's own coordinates
  static constexpr int kInFrame = 6;                // from the frame's top left, 10 x 10

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GetDlgItem(kGroupedBitmap)->SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(red_));
    return TRUE;
  }
  LRESULT OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    if (BeginPaint(m_hWnd, &paint) != nullptr) EndPaint(m_hWnd, &paint);
    Fill(GetDlgItem(kGroup)->m_hWnd, kInGroup, kBlue);
    RECT frame;
    GetDlgItem(kFrame)->GetWindowRect(&frame);
    Fill(m_hWnd, RECT{frame.left + kInFrame, frame.top + kInFrame, frame.left + kInFrame + 10, frame.top + kInFrame + 10},
         kYellow);
    return 0;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<FramedPicturesDialog>(CDialog::GetMessageMap()).OnMessage(WM_PAINT, &FramedPicturesDialog::OnPaint);
    return &map;
  }

 private:
  static void Fill(HWND window, const RECT& area, std::uint32_t rgb) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(ToColorref(rgb));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
  }
  HBITMAP red_ = Filled(12, 8, kRed);
};

// What a program draws into a group box's DC, or into its own DC inside a
// frame, shows on the screen, as does a bitmap static inside a group box;
// the group box's frame around the drawing stays in sight.
TEST_F(WxDrawingTest, PicturesInGroupBoxesAndFramesShow) {
  DialogTemplateBuilder b(kFramedTemplate, "Framed", 200, 100);
  b.Add(kGroup, "Button", "Pictures", 7, 7, 120, 50, WS_VISIBLE | BS_GROUPBOX)
      .Add(kGroupedBitmap, "Static", "", 60, 20, 20, 20, WS_VISIBLE | SS_BITMAP)
      .Add(kFrame, "Static", "", 140, 7, 30, 30, WS_VISIBLE | SS_ETCHEDFRAME)
      .Add(IDCANCEL, "Button", "Cancel", 143, 79, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  DriveShownDialog<FramedPicturesDialog>(kFramedTemplate, [](HWND dialog, FramedPicturesDialog&) {
    auto controls = Controls(dialog, {kGroup, kGroupedBitmap, kFrame});
    const WidgetView top = Shown(dialog);
    const RECT group = controls[kGroup].second, frame = controls[kFrame].second;
    const RECT& drawn = FramedPicturesDialog::kInGroup;
    const struct {
      int x, y;
      std::uint32_t color;
      const char* why;
    } spots[] = {
        {group.left + drawn.left, group.top + drawn.top, kBlue, "the drawing's top left in the group box"},
        {group.left + drawn.right - 1, group.top + drawn.bottom - 1, kBlue, "its bottom right"},
        {frame.left + FramedPicturesDialog::kInFrame + 5, frame.top + FramedPicturesDialog::kInFrame + 5, kYellow,
         "the dialog's drawing inside the frame"},
    };
    for (const auto& spot : spots) {
      SCOPED_TRACE(spot.why);
      std::uint32_t seen = 0;
      EXPECT_TRUE(Eventually([&] { return (seen = ScreenPixel(top.client_x + spot.x, top.client_y + spot.y)) == spot.color; }))
          << std::hex << "seen 0x" << seen;
    }
    const WidgetView bitmap = Shown(controls[kGroupedBitmap].first);
    EXPECT_TRUE(Eventually([&] { return ScreenPixel(bitmap.x + 2, bitmap.y + 2) == kRed; }))
        << "the bitmap static in the group box";
    // Just outside the drawing, the group box's own ground.
    EXPECT_NE(ScreenPixel(top.client_x + group.left + drawn.left - 2, top.client_y + group.top + drawn.top), kBlue);
  }, res);
}

// A press on a self-drawn window reaches it; the caret it then shows is
// drawn, and the capture it takes keeps a drag beyond its edge reaching it
// until the release.
TEST_F(WxDrawingTest, SelfDrawnWindowFollowsCaretAndCapture) {
  WithDialog([](HWND dialog, PicturesDialog& shown) {
    const HWND swatch = Controls(dialog, {kSwatch})[kSwatch].first;
    const WidgetView v = Shown(swatch);
    ASSERT_TRUE(Eventually([&] { return ScreenPixel(v.x + 5, v.y + 5) == kRed; }));
    ASSERT_EQ(Xdotool(PointerTo(v.x + 10, v.y + 8, {"mousedown", "1"})), 0);
    EXPECT_TRUE(Eventually([&] { return shown.swatch.presses == 1; }));
    EXPECT_TRUE(WaitForWidget(swatch, [](const WidgetView& w) { return w.captured; }, mfd::test::kOnScreenWait))
        << "the widget holds the pointer while the model's window holds the capture";
    EXPECT_TRUE(Eventually([&] { return ScreenPixel(v.x + 10, v.y + 12) == 0x000000; }))
        << "the caret, 2 by 12 pixels at the press";
    const int beyond = v.width + 30;
    ASSERT_EQ(Xdotool({"mousemove", "--sync", std::to_string(v.x + beyond), std::to_string(v.y + 8)}), 0);
    EXPECT_TRUE(Eventually([&] { return shown.swatch.last_x == beyond; }));
    ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(Eventually([&] { return shown.swatch.releases == 1; }));
    EXPECT_TRUE(WaitForWidget(swatch, [](const WidgetView& w) { return !w.captured; }, mfd::test::kOnScreenWait));
  });
}

// A window without an id takes a person's input too: keys that type no
// character (with Shift), Backspace as a key and its character, a
// double-click as the double-click its class asks for; its caret blinks.
TEST_F(WxDrawingTest, SelfDrawnWindowTakesKeysAndDoubleClicks) {
  WithDialog([](HWND, PicturesDialog& shown) {
    Swatch& unnamed = shown.unnamed;
    const WidgetView v = Shown(unnamed.m_hWnd);
    // A press within the toolkit's double-click time of an earlier test's
    // last press would be taken as that one's second click.
    ASSERT_EQ(Xdotool({"sleep", "1"}), 0);
    ASSERT_EQ(Xdotool(PointerTo(v.x + 10, v.y + 8, {"click", "1"})), 0);
    ASSERT_TRUE(Eventually([&] { return unnamed.releases == 1; }));
    EXPECT_TRUE(Eventually([&] { return ScreenPixel(v.x + 10, v.y + 12) == 0x000000; }))
        << "the caret shows";
    EXPECT_TRUE(Eventually([&] { return ScreenPixel(v.x + 10, v.y + 12) == kRed; }))
        << "and blinks";

    ASSERT_EQ(Xdotool({"key", "--delay", "50", "Left", "Delete", "BackSpace", "shift+Right", "F2"}), 0);
    EXPECT_TRUE(Eventually([&] { return unnamed.KeyLog() == "k25 k2E k08 c08 k27s k71"; }))
        << unnamed.KeyLog();

    ASSERT_EQ(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}), 0);
    EXPECT_TRUE(Eventually([&] { return unnamed.releases == 3; }));
    EXPECT_EQ(unnamed.double_clicks, 1);
    EXPECT_EQ(unnamed.presses, 2) << "the double-click's first press only";
  });
}

// Shows a plain dialog of `res` (template `id`), hands it to `driver` once
// shown, then cancels it.
void WithPlainDialog(const DialogResource* res, UINT id, const std::function<void(HWND)>& driver) {
  test::RunUi<INT_PTR>(
      [&] {
        CDialog d(res);
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(id, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        Shown(*dialog);
        driver(*dialog);
        ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
      });
}

// Widgets draw their texts in the dialog's font, as wide as the model
// measures them, so texts fit the rectangles the template gives them.
TEST_F(WxDrawingTest, TextsAreAsWideAsTheModelMeasuresThem) {
  constexpr UINT kFontsTemplate = 4401;
  constexpr int kLabel = 411, kCheck = 412, kEdit = 413;
  DialogTemplateBuilder b(kFontsTemplate, "Fonts", 200, 80);
  b.Add(kLabel, "Static", "Name of the device:", 7, 7, 150, 8, WS_VISIBLE)
      .Add(kCheck, "Button", "Search the whole network", 7, 20, 150, 10, WS_VISIBLE | BS_AUTOCHECKBOX)
      .Add(kEdit, "Edit", "192.168.100.200", 7, 34, 100, 12, WS_VISIBLE | WS_BORDER)
      .Add(IDCANCEL, "Button", "Cancel", 143, 59, 50, 14, WS_VISIBLE | WS_TABSTOP);
  WithPlainDialog(b.get(), kFontsTemplate, [](HWND dialog) {
    for (const auto& [id, control] : Controls(dialog, {kLabel, kCheck, kEdit, IDCANCEL})) {
      SCOPED_TRACE("control " + std::to_string(id));
      SIZE model{};
      std::string text;
      ASSERT_TRUE(automation::OnWindowThread(dialog, [&, hwnd = control.first](CWnd&) {
        text = CWnd::FromHandle(hwnd)->GetWindowText();
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, GetWindowFont(hwnd));
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &model);
        DeleteDC(dc);
      }).ok());
      auto v = WaitForWidget(control.first, [&](const WidgetView& w) { return w.text == text; },
                             mfd::test::kOnScreenWait);
      ASSERT_TRUE(v);
      // Within 3 %: the toolkit places glyphs at fractions of a pixel.
      EXPECT_NEAR(v->text_width, model.cx, std::max<LONG>(2, model.cx * 3 / 100)) << text;
    }
  });
}

// A 24-bit bitmap file of `width` x `height` pixels whose colour at (x, y),
// counted from the top, is `color(x, y)`.
void WriteBitmapFile(const std::filesystem::path& path, int width, int height,
                     const std::function<std::uint32_t(int, int)>& color) {
  const int stride = (width * 3 + 3) / 4 * 4;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // rows from the bottom
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = static_cast<DWORD>(stride * height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  for (int y = height - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(stride), '\0');
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = color(x, y);
      row[static_cast<std::size_t>(x) * 3] = static_cast<char>(rgb & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((rgb >> 8) & 0xFF);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(rgb >> 16);
    }
    out.write(row.data(), stride);
  }
}

constexpr UINT kListTemplate = 4402;
constexpr int kList = 421;
constexpr int kTile = 16, kSide = 2 * kTile;

// How many pixels of `seen` (a square `side` pixels wide whose top left is
// `at` from the tiles' origin) differ from `tile`'s colours repeated.
int TileMismatches(const std::vector<std::uint32_t>& seen, int side, POINT at, int tile,
                   const std::function<std::uint32_t(int, int)>& color) {
  int mismatches = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int tx = ((at.x + x) % tile + tile) % tile, ty = ((at.y + y) % tile + tile) % tile;
      if (seen[static_cast<std::size_t>(y) * side + x] != color(tx, ty)) ++mismatches;
    }
  }
  return mismatches;
}

// A list view's background picture is tiled behind its rows from their top
// left, the rows' texts drawn over it. Without a picture, or with a file
// that holds none, the plain background shows.
TEST(WxListBackgroundTest, PictureIsTiledBehindTheRows) {
  UseVirtualDisplay();
  // Quadrants: red, green above; blue, yellow below.
  const auto quadrant = [](int x, int y) {
    return y < kTile / 2 ? (x < kTile / 2 ? kRed : kGreen) : (x < kTile / 2 ? kBlue : kYellow);
  };
  const std::string picture = (mfd::test::SandboxDir() / "tiles.bmp").string();
  const std::string not_a_picture = (mfd::test::SandboxDir() / "notes.bmp").string();
  WriteBitmapFile(picture, kTile, kTile, quadrant);
  std::ofstream(not_a_picture) << "BM and then no picture";

  DialogTemplateBuilder b(kListTemplate, "Background", 200, 120);
  b.Add(kList, "SysListView32", "", 7, 7, 180, 90, WS_VISIBLE | WS_BORDER | LVS_REPORT)
      .Add(IDCANCEL, "Button", "Cancel", 137, 101, 50, 14, WS_VISIBLE | WS_TABSTOP);
  WithPlainDialog(b.get(), kListTemplate, [&](HWND dialog) {
    const HWND list = Controls(dialog, {kList})[kList].first;
    ASSERT_TRUE(automation::OnWindowThread(dialog, [](CWnd& w) {
      auto* view = static_cast<CListCtrl*>(w.GetDlgItem(kList));
      view->InsertColumn(0, "Name", LVCFMT_LEFT, 150);
      view->InsertItem(0, "WWWWWWWWWWWW");
    }).ok());
    auto v = WaitForWidget(list, [](const WidgetView& w) { return w.value == 1 && w.row_height > 0; },
                           mfd::test::kOnScreenWait);
    ASSERT_TRUE(v);
    // Where the rows begin on the screen; a square of two tiles each
    // way below the row, and the row itself.
    const POINT rows{v->x, v->y + v->first_row_y};
    const POINT block{rows.x + 5, rows.y + v->row_height + 3};
    // Pixels of `seen`, read at `from`, that differ from tiles laid from
    // the rows' top left at `origin` (within two pixels).
    const auto untiled = [&](const std::vector<std::uint32_t>& seen, POINT from, POINT origin) {
      int fewest = kSide * kSide;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          fewest = std::min(fewest, TileMismatches(seen, kSide, {from.x - origin.x + dx, from.y - origin.y + dy},
                                                   kTile, quadrant));
        }
      }
      return fewest;
    };
    const auto tiled = [&](const std::vector<std::uint32_t>& seen, POINT from) { return untiled(seen, from, rows); };
    const auto plain = [](const std::vector<std::uint32_t>& seen) {
      return !seen.empty() && std::none_of(seen.begin(), seen.end(), [](std::uint32_t c) {
        return c == kRed || c == kGreen || c == kBlue || c == kYellow;
      });
    };
    struct Step {
      const char* what;
      std::string path;
      bool shown;
    } steps[] = {
        {"a picture", picture, true},
        {"none", "", false},
        {"a file that holds no picture", not_a_picture, false},
        {"the picture again", picture, true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd& w) {
        static_cast<CListCtrl*>(w.GetDlgItem(kList))->SetBkImage(step.path);
      }).ok());
      std::vector<std::uint32_t> seen;
      const auto read = [&] { return seen = ScreenPixels(block.x, block.y, kSide, kSide); };
      if (step.shown) {
        EXPECT_TRUE(Eventually([&] { return !read().empty() && tiled(seen, block) == 0; }))
            << tiled(seen, block) << " pixels differ from the tiles";
        // Behind the row: its text over the tiles, no plain cell.
        const std::vector<std::uint32_t> row = ScreenPixels(rows.x + 2, rows.y + 2, kSide, kSide);
        ASSERT_FALSE(row.empty());
        const auto tile_pixels = std::count_if(row.begin(), row.end(), [](std::uint32_t c) {
          return c == kRed || c == kGreen || c == kBlue || c == kYellow;
        });
        EXPECT_GT(tile_pixels, kSide * kSide / 3);
        EXPECT_LT(tile_pixels, kSide * kSide) << "the row's text is drawn over the picture";
      } else {
        EXPECT_TRUE(Eventually([&] { return plain(read()); }));
      }
    }

    // Scrolled by a person's wheel, the tiles move with the rows.
    ASSERT_TRUE(automation::OnWindowThread(dialog, [](CWnd& w) {
      auto* view = static_cast<CListCtrl*>(w.GetDlgItem(kList));
      for (int row = 1; row <= 40; ++row) view->InsertItem(row, "r");
    }).ok());
    ASSERT_TRUE(WaitForWidget(list, [](const WidgetView& w) { return w.value == 41; }, mfd::test::kOnScreenWait));
    const std::string wheel_x = std::to_string(v->x + v->width / 2), wheel_y = std::to_string(v->y + v->height / 2);
    int row0 = v->first_row_y;
    // Scrolled until the rows moved by other than a whole number of tiles.
    for (int clicks = 0; clicks < 6 && (v->first_row_y - row0) % kTile == 0; ++clicks) {
      ASSERT_EQ(mfd::test::RunTool({"xdotool", "mousemove", "--sync", wheel_x, wheel_y, "click", "5"}).exit_code, 0);
      auto moved = WaitForWidget(list, [&](const WidgetView& w) { return w.first_row_y < row0; },
                                 mfd::test::kOnScreenWait);
      ASSERT_TRUE(moved) << "the wheel did not scroll the list";
      row0 = moved->first_row_y;
    }
    ASSERT_NE((v->first_row_y - row0) % kTile, 0);
    const POINT scrolled{v->x, v->y + row0};
    const POINT shown{v->x + 60, v->y + v->first_row_y + 4};  // right of the rows' texts
    std::vector<std::uint32_t> seen;
    EXPECT_TRUE(Eventually([&] {
      seen = ScreenPixels(shown.x, shown.y, kSide, kSide);
      return !seen.empty() && untiled(seen, shown, scrolled) == 0;
    })) << (seen.empty() ? -1 : untiled(seen, shown, scrolled)) << " pixels differ from the scrolled tiles";
  });
}

}  // namespace wx_drawing_test
}  // namespace mfd::ui::wx
