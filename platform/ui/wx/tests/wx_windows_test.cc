// Owned windows on a person's desktop (a virtual display of its own size,
// under a window manager): the screen the model places windows on is the
// display's, a dialog or message box is kept above its owner
// (WM_TRANSIENT_FOR) and stands where the model put it, centred on the
// owner and inside the screen; a message box shows its icon and its
// buttons in Windows' order and answers Escape and Return as Windows does;
// a window with a sizing border takes the model's sizes and keeps to the
// least size its WM_GETMINMAXINFO answers; a person's resize and minimise
// reach the window as WM_SIZE, without the program's own placing coming
// back as the person's; SetForegroundWindow raises a window on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen_metrics.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_windows_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::PlaceOnScreen;
using mfd::test::ScreenPlace;

// Not the headless screen's size, so the model's screen is seen to be the
// display's.
constexpr int kScreenWidth = 1280, kScreenHeight = 960;

constexpr int kOpenChild = 1001, kAsk = 1002;
// Long enough to wrap.
constexpr char kBoxText[] =
    "The address book has changed on the device since it was read. Keep the entries you changed here "
    "and replace the others with the device's, or read the whole address book again?";
constexpr char kOwnerTitle[] = "Owner Window", kChildTitle[] = "Child Dialog";

class WxWindowsTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(kScreenWidth, kScreenHeight); }
};

// A dialog that puts itself at `place` and opens a child dialog or a
// message box from its buttons. With `busy_until`, it works on after its
// message box closes (saving what was answered, say) until that is set.
class OwnerDialog : public CDialog {
 public:
  OwnerDialog(DialogTemplateBuilder& builder, POINT place, UINT box_type, std::atomic<int>* box_answer,
              const std::atomic<bool>* busy_until = nullptr)
      : CDialog(builder.get()), place_(place), box_type_(box_type), box_answer_(box_answer),
        busy_until_(busy_until) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowPos(nullptr, place_.x, place_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    if (LOWORD(wparam) == kOpenChild) {
      DialogTemplateBuilder child(0, kChildTitle, 140, 70);
      child.Add(IDOK, "Button", "OK", 45, 50, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
      CDialog dialog(child.get(), this);
      dialog.DoModal();
      return TRUE;
    }
    if (LOWORD(wparam) == kAsk) {
      *box_answer_ = MessageBox(m_hWnd, kBoxText, "Address Book", box_type_);
      if (busy_until_ != nullptr) Eventually([this] { return busy_until_->load(); });
      return TRUE;
    }
    return CDialog::OnCommand(wparam, lparam);
  }

 private:
  POINT place_;
  UINT box_type_;
  std::atomic<int>* box_answer_;
  const std::atomic<bool>* busy_until_;
};

DialogTemplateBuilder OwnerTemplate() {
  DialogTemplateBuilder b(0, kOwnerTitle, 300, 180);
  b.Add(kOpenChild, "Button", "Child", 10, 10, 50, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(kAsk, "Button", "Ask", 70, 10, 50, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(IDCANCEL, "Button", "Close", 240, 158, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

RECT ModelRect(HWND window) {
  RECT r{};
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) { w.GetWindowRect(&r); }).ok());
  return r;
}

// Where the window titled `title` shows, once the window manager has
// mapped it.
std::optional<ScreenPlace> PlaceOf(const std::string& title, unsigned long* window = nullptr) {
  const unsigned long found = mfd::test::FindXWindow(title, std::chrono::seconds(20));
  if (window != nullptr) *window = found;
  if (found == 0) return std::nullopt;
  return PlaceOnScreen(found);
}

TEST_F(WxWindowsTest, ScreenIsTheDisplays) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kScreenWidth);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreenHeight);
  RECT area{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  // The window manager keeps no panels: all of the screen is work area.
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, kScreenWidth);
  EXPECT_EQ(area.bottom, kScreenHeight);
}

// Runs the owner at `place`; `driver` gets it once it is shown and active.
// The answer of its message box, 0 until there is one.
int RunOwner(POINT place, UINT box_type, const std::function<void(HWND)>& driver) {
  DialogTemplateBuilder b = OwnerTemplate();
  std::atomic<int> box_answer{0};
  test::RunUi<INT_PTR>(
      [&] {
        OwnerDialog owner(b, place, box_type, &box_answer);
        return owner.DoModal();
      },
      [&] {
        auto owner = automation::WaitForTitle(kOwnerTitle, std::chrono::seconds(20));
        ASSERT_TRUE(owner);
        Shown(*owner);
        ASSERT_TRUE(mfd::test::WaitUntilActive(kOwnerTitle, std::chrono::seconds(20)));
        driver(*owner);
        ASSERT_TRUE(mfd::test::WaitUntilActive(kOwnerTitle, std::chrono::seconds(20)));
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
      },
      std::chrono::seconds(60));
  return box_answer;
}

TEST_F(WxWindowsTest, ChildDialogIsKeptAboveItsOwnerCentredAndOnTheScreen) {
  struct Case {
    const char* name;
    POINT owner_at;
  };
  const Case cases[] = {
      {"owner in the middle", {400, 300}},
      {"owner near the upper left", {20, 10}},
      {"owner towards the lower right", {700, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOwner(c.owner_at, MB_OK, [&](HWND owner) {
      unsigned long owner_x = 0, child_x = 0;
      const auto owner_place = PlaceOf(kOwnerTitle, &owner_x);
      ASSERT_TRUE(owner_place);
      ASSERT_TRUE(automation::Click(owner, kOpenChild).ok());
      auto child = automation::WaitForTitle(kChildTitle, std::chrono::seconds(20));
      ASSERT_TRUE(child);
      Shown(*child);
      ASSERT_TRUE(mfd::test::WaitUntilActive(kChildTitle, std::chrono::seconds(20)));
      const auto child_place = PlaceOf(kChildTitle, &child_x);
      ASSERT_TRUE(child_place);
      EXPECT_EQ(mfd::test::TransientFor(child_x), owner_x) << "the child is not kept above its owner";
      // Where the model put it: the frames of both are alike, so the client
      // areas lie as far from the models' places.
      const RECT owner_model = ModelRect(owner), child_model = ModelRect(*child);
      EXPECT_EQ(child_place->x - child_model.left, owner_place->x - owner_model.left);
      EXPECT_EQ(child_place->y - child_model.top, owner_place->y - owner_model.top);
      EXPECT_GE(child_place->x, 0);
      EXPECT_LE(child_place->x + child_place->width, kScreenWidth);
      EXPECT_LE(child_place->y + child_place->height, kScreenHeight);
      EXPECT_NEAR(child_place->x + child_place->width / 2, owner_place->x + owner_place->width / 2, 1);
      EXPECT_NEAR(child_place->y + child_place->height / 2, owner_place->y + owner_place->height / 2, 1);
      ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
      EXPECT_TRUE(automation::WaitForWindowGone(*child, std::chrono::seconds(20)).ok());
    });
  }
}

// Whether some pixel of the rectangle has the colour.
bool ShowsColour(const ScreenPlace& place, int dx, int dy, int width, int height, std::uint32_t colour) {
  const std::vector<std::uint32_t> pixels = ScreenPixels(place.x + dx, place.y + dy, width, height);
  return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
}

TEST_F(WxWindowsTest, MessageBoxShowsItsIconAndButtonsAndAnswersKeysAsWindows) {
  struct Case {
    const char* name;
    UINT type;
    std::uint32_t icon_colour;  // a colour only the icon has
    std::vector<int> buttons;   // left to right
    std::vector<std::string> keys;
    int answer;
  };
  const Case cases[] = {
      {"Escape cancels", MB_YESNOCANCEL | MB_ICONWARNING, 0xFFB900, {IDYES, IDNO, IDCANCEL}, {"Escape"}, IDCANCEL},
      // No Cancel: Escape does nothing, Return presses the default button.
      {"Escape ignored", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0x0063B1, {IDYES, IDNO}, {"Escape", "Return"},
       IDNO},
      {"Return on OK", MB_OK | MB_ICONERROR, 0xE81123, {IDOK}, {"Return"}, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int answer = RunOwner(
        POINT{300, 200}, c.type,
        [&](HWND owner) {
          unsigned long owner_x = 0, box_x = 0;
          const auto owner_place = PlaceOf(kOwnerTitle, &owner_x);
          ASSERT_TRUE(owner_place);
          ASSERT_TRUE(automation::Click(owner, kAsk).ok());
          auto box = automation::WaitForMessageBox(std::chrono::seconds(20));
          ASSERT_TRUE(box);
          Shown(box->hwnd);
          ASSERT_TRUE(mfd::test::WaitUntilActive("Address Book", std::chrono::seconds(20)));
          const auto box_place = PlaceOf("Address Book", &box_x);
          ASSERT_TRUE(box_place);
          EXPECT_EQ(mfd::test::TransientFor(box_x), owner_x) << "the box is not kept above its owner";
          EXPECT_NEAR(box_place->x + box_place->width / 2, owner_place->x + owner_place->width / 2, 1);
          EXPECT_NEAR(box_place->y + box_place->height / 2, owner_place->y + owner_place->height / 2, 1);
          // The icon, where the model drew it.
          const auto icon = Controls(box->hwnd, {kMessageBoxIconId, kMessageBoxTextId});
          ASSERT_EQ(icon.count(kMessageBoxIconId), 1u);
          const RECT at = icon.at(kMessageBoxIconId).second;
          EXPECT_TRUE(Eventually([&] { return ShowsColour(*box_place, at.left, at.top, 32, 32, c.icon_colour); }))
              << "the icon does not show";
          // The buttons, left to right in the type's order, each whole on the box.
          std::vector<std::pair<int, int>> shown;  // x, id
          for (const auto& [id, control] : Controls(box->hwnd, c.buttons)) {
            const WidgetView v = Shown(control.first);
            EXPECT_GE(v.x, box_place->x);
            EXPECT_LE(v.x + v.width, box_place->x + box_place->width);
            EXPECT_LE(v.y + v.height, box_place->y + box_place->height);
            shown.emplace_back(v.x, id);
          }
          std::sort(shown.begin(), shown.end());
          std::vector<int> order;
          for (const auto& s : shown) order.push_back(s.second);
          EXPECT_EQ(order, c.buttons);
          // The text in full: the toolkit's label needs no more room than
          // the model gave it.
          const WidgetView text = Shown(icon.at(kMessageBoxTextId).first);
          EXPECT_LE(text.least_height, text.height) << "the text is cut";
          for (const std::string& key : c.keys) {
            ASSERT_TRUE(mfd::test::PressKeys({key}));
            if (key == "Escape" && c.keys.size() > 1) {
              EXPECT_FALSE(automation::WaitForWindowGone(box->hwnd, std::chrono::milliseconds(500)).ok())
                  << "Escape closed a box without Cancel";
            }
          }
          EXPECT_TRUE(automation::WaitForWindowGone(box->hwnd, std::chrono::seconds(20)).ok());
        });
    EXPECT_EQ(answer, c.answer);
  }
}

// A person who answers a message box with Return and presses Escape at
// once, while the program still works after the box, closes the owner: the
// key waits for the program, as typing ahead does on Windows, and is not
// lost at an owner the screen still shows disabled or without its focus.
TEST_F(WxWindowsTest, EscapeRightAfterAMessageBoxClosesItsOwner) {
  DialogTemplateBuilder b = OwnerTemplate();
  std::atomic<int> box_answer{0};
  std::atomic<bool> escape_pressed{false};
  const INT_PTR answer = test::RunUi<INT_PTR>(
      [&] {
        OwnerDialog owner(b, POINT{300, 200}, MB_OK, &box_answer, &escape_pressed);
        return owner.DoModal();
      },
      [&] {
        auto owner = automation::WaitForTitle(kOwnerTitle, std::chrono::seconds(20));
        ASSERT_TRUE(owner);
        Shown(*owner);
        ASSERT_TRUE(mfd::test::WaitUntilActive(kOwnerTitle, std::chrono::seconds(20)));
        ASSERT_TRUE(automation::Click(*owner, kAsk).ok());
        auto box = automation::WaitForMessageBox(std::chrono::seconds(20));
        ASSERT_TRUE(box);
        Shown(box->hwnd);
        ASSERT_TRUE(mfd::test::WaitUntilActive("Address Book", std::chrono::seconds(20)));
        ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        ASSERT_TRUE(automation::WaitForWindowGone(box->hwnd, std::chrono::seconds(20)).ok());
        ASSERT_TRUE(mfd::test::WaitUntilActive(kOwnerTitle, std::chrono::seconds(20)));
        const bool pressed = mfd::test::PressKeys({"Escape"});
        escape_pressed = true;
        ASSERT_TRUE(pressed);
      },
      std::chrono::seconds(60));
  EXPECT_EQ(box_answer, IDOK);
  EXPECT_EQ(answer, IDCANCEL) << "the Escape pressed as the box closed was lost";
}

// A click on the owner of an open message box leaves the keyboard with the
// box, as Windows does for a disabled owner: Return answers the box.
TEST_F(WxWindowsTest, AClickOnTheOwnerLeavesTheKeyboardWithTheMessageBox) {
  DialogTemplateBuilder b = OwnerTemplate();
  std::atomic<int> box_answer{0};
  const INT_PTR answer = test::RunUi<INT_PTR>(
      [&] {
        OwnerDialog owner(b, POINT{300, 200}, MB_OKCANCEL, &box_answer);
        return owner.DoModal();
      },
      [&] {
        auto owner = automation::WaitForTitle(kOwnerTitle, std::chrono::seconds(20));
        ASSERT_TRUE(owner);
        const WidgetView close = Shown(Controls(*owner, {IDCANCEL})[IDCANCEL].first);
        ASSERT_TRUE(mfd::test::WaitUntilActive(kOwnerTitle, std::chrono::seconds(20)));
        ASSERT_TRUE(automation::Click(*owner, kAsk).ok());
        auto box = automation::WaitForMessageBox(std::chrono::seconds(20));
        ASSERT_TRUE(box);
        Shown(box->hwnd);
        ASSERT_TRUE(mfd::test::WaitUntilActive("Address Book", std::chrono::seconds(20)));
        ClickAt(close);  // the owner's corner, clear of the centred box
        // The window manager may hand the owner the keyboard for a moment.
        (void)mfd::test::WaitUntilActive(kOwnerTitle, std::chrono::seconds(2));
        ASSERT_TRUE(mfd::test::WaitUntilActive("Address Book", std::chrono::seconds(20)))
            << "active: " << mfd::test::ActiveWindowTitle();
        ASSERT_TRUE(mfd::test::PressKeys({"Return"}));
        ASSERT_TRUE(automation::WaitForWindowGone(box->hwnd, std::chrono::seconds(20)).ok());
        ASSERT_TRUE(automation::Click(*owner, IDCANCEL).ok());
      },
      std::chrono::seconds(60));
  EXPECT_EQ(box_answer, IDOK) << "Return reached the box";
  EXPECT_EQ(answer, IDCANCEL);
}

// A dialog with a sizing border that grows itself as it starts, as the box
// browser does, answers WM_GETMINMAXINFO with a least size and keeps the
// WM_SIZE messages it hears.
constexpr char kSizableTitle[] = "Sizable Dialog";
constexpr int kGrownWidth = 520, kGrownHeight = 360;
constexpr int kLeastWidth = 420, kLeastHeight = 300;

struct SizeHeard {
  WPARAM type = 0;
  int width = 0, height = 0;

  bool operator==(const SizeHeard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SizeHeard& heard) {
  return out << "type " << heard.type << " " << heard.width << "x" << heard.height;
}

class SizableDialog : public CDialog {
 public:
  explicit SizableDialog(DialogTemplateBuilder& builder) : CDialog(builder.get()) {}

  std::vector<SizeHeard> heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    MoveWindow(60, 40, kGrownWidth, kGrownHeight);
    return TRUE;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<SizableDialog>(CDialog::GetMessageMap())
                                      .OnMessage(WM_GETMINMAXINFO, &SizableDialog::OnGetMinMaxInfo)
                                      .OnMessage(WM_SIZE, &SizableDialog::OnSize);
    return &map;
  }

 private:
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info) {
    reinterpret_cast<MINMAXINFO*>(info)->ptMinTrackSize = POINT{kLeastWidth, kLeastHeight};
    return 0;
  }
  LRESULT OnSize(WPARAM type, LPARAM size) {
    std::lock_guard lock(mutex_);
    heard_.push_back(SizeHeard{type, LOWORD(size), HIWORD(size)});
    return 0;
  }

  mutable std::mutex mutex_;
  std::vector<SizeHeard> heard_;
};

DialogTemplateBuilder SizableTemplate() {
  DialogTemplateBuilder b(0, kSizableTitle, 200, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
  b.Add(IDCANCEL, "Button", "Close", 140, 80, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

std::vector<SizeHeard> SizesHeard(HWND window) {
  std::vector<SizeHeard> heard;
  EXPECT_TRUE(automation::OnWindowThread(window, [&](CWnd& w) {
    heard = dynamic_cast<SizableDialog&>(w).heard();
  }).ok());
  return heard;
}

// The WM_SIZE messages heard since the first `skip` ones.
std::vector<SizeHeard> SizesHeardAfter(HWND window, std::size_t skip) {
  std::vector<SizeHeard> heard = SizesHeard(window);
  heard.erase(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(std::min(skip, heard.size())));
  return heard;
}

// Runs the sizable dialog on a UI thread of its own; once it shows on the
// screen at the model's size, `driver` gets its window and its X window,
// and the dialog is closed afterwards unless the driver closes it.
void DriveSizableDialog(const std::function<void(HWND, unsigned long)>& driver,
                        bool driver_closes = false) {
  DialogTemplateBuilder b = SizableTemplate();
  test::RunUi<INT_PTR>(
      [&] {
        SizableDialog dialog(b);
        return dialog.DoModal();
      },
      [&] {
        auto window = automation::WaitForTitle(kSizableTitle, std::chrono::seconds(20));
        ASSERT_TRUE(window);
        Shown(*window);
        unsigned long x_window = 0;
        ASSERT_TRUE(PlaceOf(kSizableTitle, &x_window));
        ASSERT_TRUE(Eventually([&] {
          const auto place = PlaceOnScreen(x_window);
          return place && place->width == kGrownWidth && place->height == kGrownHeight;
        })) << "the frame did not take the model's size";
        driver(*window, x_window);
        if (!driver_closes) {
          EXPECT_TRUE(automation::Close(*window).ok());
        }
      },
      std::chrono::seconds(90));
}

bool FrameSized(unsigned long x_window, int width, int height) {
  return Eventually([&] {
    const auto place = PlaceOnScreen(x_window);
    return place && place->width == width && place->height == height;
  });
}

bool ModelSized(HWND window, int width, int height) {
  return Eventually([&] {
    const RECT r = ModelRect(window);
    return r.right - r.left == width && r.bottom - r.top == height;
  });
}

bool ModelIconic(HWND window, bool iconic) {
  return Eventually([&] {
    bool now = !iconic;
    (void)automation::OnWindowThread(window, [&](CWnd& w) { now = w.IsIconic() != FALSE; });
    return now == iconic;
  });
}

bool ScreenMinimized(unsigned long x_window, bool minimized) {
  return Eventually([&] { return mfd::test::Minimized(x_window) == minimized; });
}

// The frame of a window with a sizing border takes every size the model
// gives it (the first as much as later ones), and a person cannot drag it
// below the least size the model answers.
TEST_F(WxWindowsTest, SizableWindowTakesTheModelsSizeAndStopsAtItsLeastSize) {
  DriveSizableDialog(
      [](HWND, unsigned long x_window) {
        EXPECT_EQ(mfd::test::RunTool({"xdotool", "windowsize", std::to_string(x_window), "100", "80"}).exit_code, 0);
        EXPECT_TRUE(Eventually([&] {
          const auto place = PlaceOnScreen(x_window);
          return place && place->width == kLeastWidth && place->height == kLeastHeight;
        })) << "the frame was not held at the least size";
        ASSERT_TRUE(mfd::test::WaitUntilActive(kSizableTitle, std::chrono::seconds(20)));
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
      },
      /*driver_closes=*/true);
}

// A person's drag of the border reaches the window as WM_SIZE with the
// new client size (held at the least size), and the frame keeps it; the
// program's own placings, two in a row as well, are not heard back as a
// person's: the person's next resize is the next WM_SIZE after them.
TEST_F(WxWindowsTest, APersonsResizeReachesTheWindowAndItsOwnPlacingIsNotHeardBack) {
  DriveSizableDialog([](HWND window, unsigned long x_window) {
    struct Drag {
      int width, height;       // where the person drags the border to
      int taken_w, taken_h;    // the client size the window takes
    };
    for (const Drag& drag : {Drag{600, 420, 600, 420}, Drag{100, 80, kLeastWidth, kLeastHeight}}) {
      SCOPED_TRACE(std::to_string(drag.width) + "x" + std::to_string(drag.height));
      ASSERT_EQ(mfd::test::RunTool({"xdotool", "windowsize", std::to_string(x_window), std::to_string(drag.width),
                                    std::to_string(drag.height)})
                    .exit_code,
                0);
      EXPECT_TRUE(ModelSized(window, drag.taken_w, drag.taken_h)) << "the model window kept its size";
      EXPECT_TRUE(Eventually([&] {
        const std::vector<SizeHeard> heard = SizesHeard(window);
        return !heard.empty() && heard.back() == SizeHeard{SIZE_RESTORED, drag.taken_w, drag.taken_h};
      })) << "last heard: " << testing::PrintToString(SizesHeard(window));
      EXPECT_TRUE(FrameSized(x_window, drag.taken_w, drag.taken_h));
    }

    const std::size_t before = SizesHeard(window).size();
    ASSERT_TRUE(automation::OnWindowThread(window, [](CWnd& w) {
      w.MoveWindow(60, 40, 480, 330);
      w.MoveWindow(60, 40, 500, 340);
    }).ok());
    EXPECT_TRUE(FrameSized(x_window, 500, 340)) << "the frame did not take the program's size";
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "windowsize", std::to_string(x_window), "640", "450"}).exit_code, 0);
    EXPECT_TRUE(ModelSized(window, 640, 450));
    EXPECT_EQ(SizesHeardAfter(window, before),
              (std::vector<SizeHeard>{{SIZE_RESTORED, 480, 330}, {SIZE_RESTORED, 500, 340}, {SIZE_RESTORED, 640, 450}}));
    EXPECT_TRUE(FrameSized(x_window, 640, 450));
  });
}

// A person's minimise makes the window iconic with WM_SIZE SIZE_MINIMIZED
// (its client size kept), and the program's ShowWindow(SW_RESTORE) brings
// it back on the screen; a minimise and restore of the program's own in a
// row (the first answered late) leave it shown, and the person's next
// minimise still reaches it.
TEST_F(WxWindowsTest, APersonsMinimiseReachesTheWindowAndTheProgramRestoresIt) {
  DriveSizableDialog([](HWND window, unsigned long x_window) {
    const auto restore = [&] {
      ASSERT_TRUE(automation::OnWindowThread(window, [](CWnd& w) { w.ShowWindow(SW_RESTORE); }).ok());
      EXPECT_TRUE(ScreenMinimized(x_window, false)) << "the frame stayed minimised";
      EXPECT_TRUE(ModelIconic(window, false));
    };
    const std::size_t before = SizesHeard(window).size();
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "windowminimize", std::to_string(x_window)}).exit_code, 0);
    ASSERT_TRUE(ScreenMinimized(x_window, true));
    EXPECT_TRUE(ModelIconic(window, true)) << "the model window did not learn it was minimised";
    EXPECT_EQ(SizesHeardAfter(window, before),
              (std::vector<SizeHeard>{{SIZE_MINIMIZED, kGrownWidth, kGrownHeight}}));
    restore();

    // The window manager's answer to the minimise comes after the restore
    // is shown: the GUI thread waits for it meanwhile.
    ASSERT_TRUE(automation::OnWindowThread(window, [x_window](CWnd& w) {
      w.ShowWindow(SW_MINIMIZE);
      Backend().RunOnGuiThread([x_window] { (void)ScreenMinimized(x_window, true); });
      w.ShowWindow(SW_RESTORE);
    }).ok());
    EXPECT_TRUE(ScreenMinimized(x_window, false));
    ASSERT_EQ(mfd::test::RunTool({"xdotool", "windowminimize", std::to_string(x_window)}).exit_code, 0);
    EXPECT_TRUE(ModelIconic(window, true)) << "the person's second minimise did not reach the window";
    restore();
    EXPECT_TRUE(FrameSized(x_window, kGrownWidth, kGrownHeight));
    EXPECT_EQ(SizesHeardAfter(window, before), (std::vector<SizeHeard>{{SIZE_MINIMIZED, kGrownWidth, kGrownHeight},
                                                                      {SIZE_MINIMIZED, kGrownWidth, kGrownHeight}}));
  });
}

// SetForegroundWindow from another thread brings a window another one
// covers to the front on the screen, active, as the model's foreground
// window.
TEST_F(WxWindowsTest, SetForegroundWindowRaisesTheWindowOnTheScreen) {
  constexpr char kBackTitle[] = "Back Window", kFrontTitle[] = "Front Window";
  const auto run_dialog = [](const char* title) {
    DialogTemplateBuilder b(0, title, 200, 100);
    b.Add(IDCANCEL, "Button", "Close", 140, 80, 50, 14, WS_VISIBLE | WS_TABSTOP);
    CDialog dialog(b.get());
    return dialog.DoModal();
  };
  test::RunUi<INT_PTR>(
      [&] { return run_dialog(kBackTitle); },
      [&] {
        auto back = automation::WaitForTitle(kBackTitle, std::chrono::seconds(20));
        ASSERT_TRUE(back);
        Shown(*back);
        ASSERT_TRUE(mfd::test::WaitUntilActive(kBackTitle, std::chrono::seconds(20)));
        std::thread front_thread([&] { run_dialog(kFrontTitle); });
        auto front = automation::WaitForTitle(kFrontTitle, std::chrono::seconds(20));
        EXPECT_TRUE(front);
        if (front) {
          Shown(*front);
          EXPECT_TRUE(mfd::test::WaitUntilActive(kFrontTitle, std::chrono::seconds(20)));
          EXPECT_TRUE(SetForegroundWindow(*back));
          EXPECT_EQ(GetForegroundWindow(), *back);
          EXPECT_TRUE(mfd::test::WaitUntilActive(kBackTitle, std::chrono::seconds(20)))
              << "the window was not brought to the front; active: " << mfd::test::ActiveWindowTitle();
          EXPECT_TRUE(automation::Close(*front).ok());
        }
        front_thread.join();
        EXPECT_TRUE(automation::Close(*back).ok());
      },
      std::chrono::seconds(60));
}

}  // namespace wx_windows_test
}  // namespace mfd::ui::wx
