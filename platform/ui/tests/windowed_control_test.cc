// The window side of the control kit: the control's own window, its style,
// its painting through the class's OnDraw and its message map ids.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/com/object.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/windowed_control.h"

namespace windowed_control_test {

// Runs a control built on the kit through a real window under a frame: creation and style,
// painting, and the choice of message map. The fixture makes the parent before each test and drops
// the control before destroying that parent. TestControl records its OnDraw calls, so a test can
// tell from the count and the bounds whether a message reached the drawing code.
constexpr CLSID kTestClass = {0x5B0C61A2, 0x1E47, 0x4C3D,
                              {0x9A, 0x51, 0x27, 0x6E, 0x80, 0x3F, 0x11, 0xC4}};

// A control on the kit that records what it was asked to draw.
class TestControl
    : public mfd::com::Object<TestControl, mfd::com::SupportErrorInfoImpl<IOleObject>,
                              mfd::ui::WindowedOleControl> {
 public:
  const CLSID& ControlClassId() const override { return kTestClass; }
  const IID& DefaultEventsIid() const override { return kTestClass; }
  void OnDraw(HDC, const RECTL& bounds) override {
    ++draws;
    drawn = bounds;
  }
  int draws = 0;
  // Holds the bounds of the latest call only, and means nothing while draws is still 0.
  RECTL drawn;
};

class WindowedControl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, "Frame", "Host", WS_POPUP | WS_VISIBLE,
                                 RECT{0, 0, 300, 200}, nullptr, 0));
    control_ = mfd::com::ComPtr<TestControl>(new TestControl());
  }
  void TearDown() override {
    // The test lets go of the control while the parent of its window still exists.
    control_.Reset();
    parent_.DestroyWindow();
  }

  CWnd parent_;
  mfd::com::ComPtr<TestControl> control_;
};

TEST_F(WindowedControl, TakesTheContainersStyleOrItsOwn) {
  struct Case {
    DWORD given;
    DWORD expected;
  };
  // A style of 0 asks for the kit's default. A nonzero style must come through unchanged, so the
  // second case expects no clip bits to be added.
  const Case cases[] = {
      {0, mfd::ui::kControlWindowStyle},  // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS
      {WS_CHILD | WS_VISIBLE, WS_CHILD | WS_VISIBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    HWND window = control_->CreateControlWindow(parent_.m_hWnd, RECT{5, 5, 85, 45}, c.given);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(control_->ControlWindow(), window);
    CWnd* own = CWnd::FromHandle(window);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetStyle(), c.expected);
    EXPECT_EQ(own->GetExStyle(), 0u);
    EXPECT_EQ(own->GetParent(), &parent_);
    // One window at a time.
    EXPECT_EQ(control_->CreateControlWindow(parent_.m_hWnd, RECT{0, 0, 10, 10}, 0), nullptr);
    // Without this the next case could not make its window, since a second one is refused while
    // the first exists.
    control_->DestroyControlWindow();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(control_->ControlWindow(), nullptr);
  }
  // No window is left at this point, so only the null parent can be the reason for the refusal.
  EXPECT_EQ(control_->CreateControlWindow(nullptr, RECT{0, 0, 10, 10}, 0), nullptr);
}

TEST_F(WindowedControl, PaintsWithOnDrawOverItsClientArea) {
  HWND window = control_->CreateControlWindow(parent_.m_hWnd, RECT{5, 5, 85, 45}, 0);
  ASSERT_NE(window, nullptr);
  SendMessage(window, WM_PAINT, 0, 0);
  EXPECT_EQ(control_->draws, 1);
  EXPECT_EQ(control_->drawn.left, 0);
  EXPECT_EQ(control_->drawn.top, 0);
  // The window spans 5 to 85 and 5 to 45 in its parent, which is 80 by 40 in client coordinates
  // starting at 0.
  EXPECT_EQ(control_->drawn.right, 80);
  EXPECT_EQ(control_->drawn.bottom, 40);
  // The second paint must use the new size, not bounds kept from the first.
  control_->MoveControlWindow(RECT{0, 0, 50, 30});
  SendMessage(window, WM_PAINT, 0, 0);
  EXPECT_EQ(control_->drawn.right, 50);
  EXPECT_EQ(control_->drawn.bottom, 30);
}

TEST_F(WindowedControl, RefusesMessageMapsOtherThanTheFirstWithATrace) {
  HWND window = control_->CreateControlWindow(parent_.m_hWnd, RECT{0, 0, 40, 40}, 0);
  ASSERT_NE(window, nullptr);
  ::setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  // An arbitrary marker: a refused message must leave the caller's result as it was.
  LRESULT result = 77;
  const BOOL handled = control_->ProcessWindowMessage(window, WM_PAINT, 0, 0, &result, 3);
  const std::string traced = testing::internal::GetCapturedStderr();
  ::unsetenv("TRACE");
  EXPECT_FALSE(handled);
  EXPECT_EQ(result, 77);
  EXPECT_NE(traced.find("Invalid message map ID (3)"), std::string::npos) << traced;
  EXPECT_EQ(control_->draws, 0);
  // Map 0 takes a reflected notification: the default handling of the original.
  EXPECT_TRUE(control_->ProcessWindowMessage(window, OCM__BASE + WM_NOTIFY, 0, 0, &result, 0));
  EXPECT_FALSE(control_->ProcessWindowMessage(window, WM_USER + 5, 0, 0, &result, 0));
}

}  // namespace windowed_control_test
