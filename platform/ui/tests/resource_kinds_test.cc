// Accelerator tables, tool-bar resources, module icons and animation clips
// as resources: looked up like the other kinds, refused when their sizes do
// not fit their data, and applied by a dialog through its key filter.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/accelerators.h"
#include "platform/ui/app.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tool_bar_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/win32/thread.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

namespace resource_kinds_test {

// Sample tables for each resource kind are registered at start-up and then looked up by id, both
// directly and through a dialog. In KeysDialog a key press passes PreTranslateMessage, becomes a
// command if the accelerator table matches, and ends in OnCommand, which notes the id in commands;
// tool-bar clicks end there too. Tests read and clear that vector on the window's thread. The
// other tests check handles, pixels and counts, and that entries without usable data are not
// found.
constexpr UINT kBrowserDialog = 4000;
constexpr UINT kBrowserKeys = 4351;
constexpr UINT kBrowserTools = 4058;
constexpr UINT kShortTools = 4059;  // its bitmap holds one image for two buttons
constexpr UINT kBrowserIcon = 4242;
constexpr UINT kEmptyIcon = 4243;   // no pixels
constexpr UINT kClip = 4357;
constexpr UINT kEmptyClip = 4358;   // no frames
constexpr int kList = 4005;
constexpr int kToolBarId = 19879;
constexpr WORD kSelectAll = 32836;
constexpr WORD kDelete = 32791;
constexpr WORD kRefresh = 32835;

// FVIRTKEY makes the key a virtual-key code, so 'A' means the A key whatever the case of the
// letter. Modifiers missing from an entry must be up for it to match.
const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'A', kSelectAll},
    {FVIRTKEY, static_cast<WORD>(VK_DELETE), kDelete},
    {FVIRTKEY, static_cast<WORD>(VK_F5), kRefresh},
};
const AcceleratorResource kAccelerators[] = {{kBrowserKeys, kKeys, std::size(kKeys)}};

// The 0 is a separator: it takes a place on the bar but no image, so five items need four images.
const UINT kToolItems[] = {32791, 32789, 0, 32821, 32820};
const UINT kShortItems[] = {1, 2};
const ToolBarResource kToolBars[] = {
    {kBrowserTools, 16, 16, kToolItems, std::size(kToolItems)},
    {kShortTools, 16, 16, kShortItems, std::size(kShortItems)},
};
// Four images of 16 by 16 side by side make a strip of 64 by 16, or 1024 pixels. The short strip
// below has 256 pixels, enough for one image although kShortItems lists two buttons.
const std::vector<std::uint32_t> kToolStrip(4 * 16 * 16, 0x00C0C0C0);
const std::vector<std::uint32_t> kShortStrip(16 * 16, 0x00C0C0C0);

// The second entry is the transparent pixel; the other three share one colour.
const std::uint32_t kIconPixels[4] = {0x00336699, 0xFF000000, 0x00336699, 0x00336699};
const IconResource kIcons[] = {{kBrowserIcon, 2, 2, kIconPixels}, {kEmptyIcon, 2, 2, nullptr}};

// Three frames of 2 by 2 pixels, 12 values in all. kEmptyClip points at the same pixels, so only
// its frame count of 0 can make it unusable.
const std::uint32_t kFrames[3 * 2 * 2] = {};
const AnimationResource kClips[] = {{kClip, 2, 2, 3, 100, kFrames}, {kEmptyClip, 2, 2, 0, 100, kFrames}};

const ControlResource kControls[] = {
    {.id = kList, .class_name = "SysListView32", .x = 4, .y = 4, .cx = 120, .cy = 60,
     .style = WS_VISIBLE | WS_TABSTOP | LVS_REPORT},
    {.id = kToolBarId, .class_name = "ToolbarWindow32", .x = 4, .y = 70, .cx = 120, .cy = 16,
     .style = WS_VISIBLE},
    {.id = IDCANCEL, .class_name = "Button", .text = "Close", .x = 130, .y = 4, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kDialogs[] = {{.id = kBrowserDialog, .caption = "Keys", .cx = 180, .cy = 90,
                                    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU, .controls = kControls,
                                    .control_count = std::size(kControls)}};

struct Registration {
  Registration() {
    // Each bitmap has the id of its tool bar, which is how LoadToolBar gets the images for the
    // buttons. The data() pointers are taken while this constructor runs, so kRegistration must
    // stay below the two strips: objects in one source file are initialised in the order of their
    // definitions.
    static const BitmapResource bitmaps[] = {{kBrowserTools, 64, 16, kToolStrip.data()},
                                             {kShortTools, 16, 16, kShortStrip.data()}};
    RegisterResourceTables(kDialogs, {}, bitmaps);
    RegisterResourceTables(MoreResourceTables{kAccelerators, kToolBars, kClips, kIcons});
  }
};
const Registration kRegistration;

// The browser's key handling: its accelerator table first, then the
// dialog's own keys.
class KeysDialog : public CDialog {
 public:
  KeysDialog() : CDialog(kBrowserDialog) {}
  std::vector<UINT> commands;
  CToolBar tools;

 protected:
  // The tool bar has to be attached to its control before LoadToolBar can put buttons on it. The
  // accelerator handle needs no release later, since a table loaded from a resource cannot be
  // destroyed.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    keys_ = LoadAccelerators(nullptr, kBrowserKeys);
    tools.SubclassDlgItem(kToolBarId, this);
    tools.LoadToolBar(kBrowserTools);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    // A match sends WM_COMMAND to the dialog at once and returns TRUE, so the dialog's own key
    // handling does not see that key as well. Unmatched keys go on to CDialog.
    if (keys_ != nullptr && TranslateAccelerator(m_hWnd, keys_, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    // The low word is the command id; the high word carries a notification code and must be masked
    // off. The accelerator and tool-bar ids are all above 32000, while IDCANCEL is far below and
    // still reaches CDialog to close the window.
    if (LOWORD(wparam) >= 32000) {
      commands.push_back(LOWORD(wparam));
      return TRUE;
    }
    return CDialog::OnCommand(wparam, lparam);
  }

 private:
  HACCEL keys_ = nullptr;
};

TEST(Accelerators, KeysOfTheTableReachTheirCommandsAndOtherKeysDoNot) {
  KeysDialog dlg;
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(kBrowserDialog);
    ASSERT_OK(hwnd);
    using M = automation::Modifiers;
    // Control+Shift+A is expected to do nothing although the table has Control+A, because the held
    // Shift is not part of that entry.
    struct Case {
      UINT key;
      M modifiers;
      std::vector<UINT> expected;
    } cases[] = {
        {'A', M::kControl, {kSelectAll}},
        {'A', M::kNone, {}},          // a plain key is no accelerator
        {'A', static_cast<M>(static_cast<unsigned>(M::kControl) | static_cast<unsigned>(M::kShift)), {}},
        {VK_DELETE, M::kNone, {kDelete}},
        {VK_F5, M::kNone, {kRefresh}},
        {VK_F5, M::kControl, {}},     // modifiers must match exactly
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      // The dialog's thread fills commands, so it is cleared and copied there. Clearing it before
      // each key keeps one case's command out of the next.
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) { dlg.commands.clear(); }));
      // The key goes to the list and not to the dialog, so the filter has to see messages meant
      // for child controls.
      ASSERT_OK(automation::PressKey(*hwnd, kList, c.key, c.modifiers));
      std::vector<UINT> seen;
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) { seen = dlg.commands; }));
      EXPECT_EQ(seen, c.expected);
    }
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
}

TEST(Accelerators, TablesAreKnownByHandleAndDestroyedOnlyWhenMade) {
  HACCEL loaded = LoadAccelerators(nullptr, kBrowserKeys);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(LoadAccelerators(nullptr, kBrowserKeys), loaded);  // the same table again
  EXPECT_EQ(LoadAccelerators(nullptr, 1), nullptr);
  // With no buffer and a size of 0 the call only reports how many entries the table has.
  EXPECT_EQ(CopyAcceleratorTable(loaded, nullptr, 0), 3);
  EXPECT_FALSE(DestroyAcceleratorTable(loaded));  // resources stay

  const ACCEL made_keys[] = {{FVIRTKEY | FALT, 'Q', 7}};
  HACCEL made = CreateAcceleratorTable(made_keys, 1);
  ASSERT_NE(made, nullptr);
  const DWORD here = GetCurrentThreadId();
  // Creating the table is enough for this thread to know its keys. The last flag stands for Alt,
  // which the entry requires, so the same key without it is unknown.
  EXPECT_TRUE(mfd::ui::IsAcceleratorKey(here, 'Q', false, false, true));
  EXPECT_FALSE(mfd::ui::IsAcceleratorKey(here, 'Q', false, false, false));
  // Another thread's keys stay its own until its loop translates with the
  // table (any message).
  std::thread([made] {
    const DWORD other = GetCurrentThreadId();
    EXPECT_FALSE(mfd::ui::IsAcceleratorKey(other, 'Q', false, false, true));
    MSG tick{};
    tick.message = WM_TIMER;
    // The result is 0 because a timer message is no key, yet the call itself ties the table to the
    // calling thread, as the next check shows.
    EXPECT_EQ(TranslateAccelerator(nullptr, made, &tick), 0);
    EXPECT_TRUE(mfd::ui::IsAcceleratorKey(other, 'Q', false, false, true));
  }).join();
  // A window has the tables translated for it alone.
  const auto window = reinterpret_cast<HWND>(0x5150);
  // The thread already knows Alt+Q, but a window does not until a translation names it. Afterwards
  // the key belongs to that handle alone, and the neighbouring one still lacks it.
  EXPECT_FALSE(mfd::ui::IsWindowAcceleratorKey(window, 'Q', false, false, true));
  MSG tick{};
  tick.message = WM_TIMER;
  EXPECT_EQ(TranslateAccelerator(window, made, &tick), 0);
  EXPECT_TRUE(mfd::ui::IsWindowAcceleratorKey(window, 'Q', false, false, true));
  EXPECT_FALSE(mfd::ui::IsWindowAcceleratorKey(window, 'Q', false, false, false));
  EXPECT_FALSE(mfd::ui::IsWindowAcceleratorKey(reinterpret_cast<HWND>(0x5151), 'Q', false, false, true));
  ACCEL copy[2] = {};
  // There is room for two entries but the table has one, so the result is the number copied and
  // not the size of the buffer.
  EXPECT_EQ(CopyAcceleratorTable(made, copy, 2), 1);
  EXPECT_EQ(copy[0].cmd, 7);
  EXPECT_TRUE(DestroyAcceleratorTable(made));
  EXPECT_FALSE(DestroyAcceleratorTable(made));
  // Destroying the table also withdraws its keys from the thread, and the old handle translates
  // nothing from then on.
  EXPECT_FALSE(mfd::ui::IsAcceleratorKey(here, 'Q', false, false, true));
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = 'Q';
  EXPECT_EQ(TranslateAccelerator(nullptr, made, &msg), 0);
  EXPECT_EQ(CreateAcceleratorTable(made_keys, 0), nullptr);
}

TEST(ToolBarResource, LoadsButtonsImagesAndSizeOrNothing) {
  KeysDialog dlg;
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(kBrowserDialog);
    ASSERT_OK(hwnd);
    auto items = automation::GetItems(*hwnd, kToolBarId);
    ASSERT_OK(items);
    ASSERT_EQ(items->size(), 5u);
    ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) {
      EXPECT_EQ(dlg.tools.GetItemID(0), 32791u);
      EXPECT_EQ(dlg.tools.GetButtonStyle(2), TBBS_SEPARATOR);
      EXPECT_EQ(dlg.tools.GetBitmapSize().cx, 16);
      ASSERT_EQ(dlg.tools.GetAddedBitmaps().size(), 1u);
      EXPECT_EQ(dlg.tools.GetAddedBitmaps()[0].count, 4);  // separators have no image
      // Two buttons but one image: refused, the bar as it was.
      EXPECT_FALSE(dlg.tools.LoadToolBar(kShortTools));
      EXPECT_FALSE(dlg.tools.LoadToolBar(1));
      // Both refused loads must leave the first bar whole: four buttons and the separator.
      EXPECT_EQ(dlg.tools.GetButtonCount(), 5);
    }));
    ASSERT_OK(automation::ClickToolButton(*hwnd, kToolBarId, 32821));
    // The dialog is new and no key was pressed, so the click has to be the only command noted.
    ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) { EXPECT_EQ(dlg.commands, std::vector<UINT>{32821}); }));
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
}

TEST(ModuleIcons, LoadAndDrawClippedAndUnsoundOnesAreAbsent) {
  HICON icon = LoadIcon(nullptr, kBrowserIcon);
  ASSERT_NE(icon, nullptr);
  // Loading an icon again gives the same handle, and CWinApp::LoadIcon below reaches the same one,
  // so handles can be compared for identity.
  EXPECT_EQ(LoadIcon(nullptr, kBrowserIcon), icon);
  EXPECT_NE(LoadIcon(nullptr, IDI_ERROR), icon);  // system icons keep their ids
  EXPECT_EQ(LoadIcon(nullptr, kEmptyIcon), nullptr);
  EXPECT_EQ(LoadIcon(nullptr, 9999), nullptr);
  CWinApp app("icons");
  EXPECT_EQ(app.LoadIcon(kBrowserIcon), icon);

  HDC dc = CreateCompatibleDC(nullptr);
  Bitmap white{3, 3, std::vector<std::uint32_t>(9, 0x00FFFFFF)};
  HBITMAP surface = mfd::ui::CreateBitmapFromPixels(white);
  SelectObject(dc, surface);
  // Drawn one pixel up and left: only its last row and column land, and
  // its transparent pixel leaves the surface as it was.
  ASSERT_TRUE(DrawIcon(dc, -1, -1, icon));
  // Only the icon's pixel at 1, 1 falls on the 3 by 3 surface, at 0, 0. The pixel at 1, 1 of the
  // surface lies outside the icon and stays white.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x33, 0x66, 0x99));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0xFF, 0xFF, 0xFF));
  ASSERT_TRUE(DrawIcon(dc, 2, 2, icon));  // mostly off the surface
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0x33, 0x66, 0x99));
  EXPECT_FALSE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(0x5000)));
  // The device context goes first, because a bitmap that is still selected into one cannot be
  // deleted.
  DeleteDC(dc);
  DeleteObject(surface);
}

TEST(AnimationResources, ClipsWithoutFramesOrPixelsAreAbsent) {
  ASSERT_NE(FindAnimationResource(kClip), nullptr);
  EXPECT_EQ(FindAnimationResource(kClip)->frame_count, 3);
  // The clip was registered but counts as absent, just like id 1 below, which no table has.
  EXPECT_EQ(FindAnimationResource(kEmptyClip), nullptr);
  EXPECT_EQ(FindAnimationResource(1), nullptr);
}

}  // namespace resource_kinds_test
