// The controls the box browser and the transfer dialogs add: a list view's
// header with sort images and clicks, custom-drawn row colours, icon
// spacing and work areas, the animation control, status-bar panes with a
// bitmap and a progress bar, the drop-down width of a combo box, replacing
// one image of an image list, and a minimised window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/header_ctrl.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/status_bar_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/sorted_views_dialog.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

namespace view_controls_test {

constexpr UINT kViewsDialog = 4100;
constexpr UINT kClip = 18023;
using sorted_views_dialog::kList;
using sorted_views_dialog::kSettings;
using sorted_views_dialog::kSortArrows;
// The ids are shared by the dialog table and the tests. kProgress has no entry in kControls: that
// window exists only while a status-bar pane shows its progress bar, between ShowPaneProgress and
// RemovePaneProgress.
enum : int { kAnimation = 18008, kStatus = 59393, kCombo = 4143, kProgress = 4099 };

// Two 12 by 12 images side by side, 288 pixels for the 24 by 12 bitmap registered below. Every
// pixel is zero, so an image replaced with red later can be told from its neighbour.
const std::vector<std::uint32_t> kArrowPixels(2 * 12 * 12, 0x00000000);
const std::uint32_t kFrames[4 * 2 * 2] = {};
// The values are the id, width 2, height 2, 4 frames and 50 ms per frame, so kFrames needs 4 * 2 *
// 2 = 16 pixels. A change here must be matched in the frame checks of the animation test.
const AnimationResource kClips[] = {{kClip, 2, 2, 4, 50, kFrames}};

// Some styles are what the tests rest on. LVS_NOSORTHEADER on kSettings makes a click on its
// header fail, and kAnimation lacks ACS_AUTOPLAY, so opening a clip does not start it until the
// test adds that style.
const ControlResource kControls[] = {
    {.id = kList, .class_name = "SysListView32", .x = 4, .y = 4, .cx = 160, .cy = 60,
     .style = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
    {.id = kSettings, .class_name = "SysListView32", .x = 4, .y = 68, .cx = 100, .cy = 22,
     .style = WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER},
    {.id = kAnimation, .class_name = "SysAnimate32", .text = "Animate1", .x = 110, .y = 68, .cx = 60,
     .cy = 20, .style = WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT},
    {.id = kCombo, .class_name = "ComboBox", .x = 4, .y = 94, .cx = 60, .cy = 40,
     .style = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {.id = kStatus, .class_name = "msctls_statusbar32", .x = 0, .y = 110, .cx = 180, .cy = 10,
     .style = WS_VISIBLE},
    {.id = IDCANCEL, .class_name = "Button", .text = "Close", .x = 130, .y = 94, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kDialogs[] = {{.id = kViewsDialog, .caption = "Views", .cx = 180, .cy = 122,
                                    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU, .controls = kControls,
                                    .control_count = std::size(kControls)}};

// The constructor registers the resources during static initialisation, so they are in place
// before a test opens the dialog. The bitmap table is static so that it outlives the constructor
// call.
struct Registration {
  Registration() {
    static const BitmapResource bitmaps[] = {{kSortArrows, 24, 12, kArrowPixels.data()}};
    RegisterResourceTables(kDialogs, {}, bitmaps);
    RegisterResourceTables(MoreResourceTables{{}, {}, kClips, {}});
  }
};
// This must stay below kArrowPixels. Objects of one source file are initialised in the order of
// their definitions, and the constructor takes the vector's data pointer, which would not be valid
// before the vector is built.
const Registration kRegistration;

// Records the header's and the list's clicks and the animation's notices.
class ViewsDialog : public sorted_views_dialog::SortedViewsDialog {
 public:
  // The names are given out of order and make three rows in kList, the number the row colour test
  // expects there.
  ViewsDialog() : SortedViewsDialog(kViewsDialog, kAnimation, {"b", "a", "c"}) {}

  // The handlers fill these three vectors on the UI thread while the dialog runs. The tests read
  // them inside OnWindowThread, so no lock is needed.
  std::vector<int> header_clicks;
  std::vector<int> column_clicks;
  std::vector<int> animation_notices;

 protected:
  void HeaderClicked(int column) override { header_clicks.push_back(column); }

  // NMLISTVIEW begins with an NMHDR, so the cast is valid for LVN_COLUMNCLICK. The column clicked
  // is in iSubItem.
  void OnColumnClick(NMHDR* header, LRESULT*) {
    column_clicks.push_back(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  }
  void OnAnimationStart() { animation_notices.push_back(ACN_START); }
  void OnAnimationStop() { animation_notices.push_back(ACN_STOP); }

  const MessageMap* GetMessageMap() const override {
    // The map is built once, on the first call, and is chained to the base dialog's map, so
    // messages not listed here still reach the base class's handlers.
    static const MessageMap map = MessageMapBuilder<ViewsDialog>(SortedViewsDialog::GetMessageMap())
                                      .OnNotify(LVN_COLUMNCLICK, kList, &ViewsDialog::OnColumnClick)
                                      .OnControl(ACN_START, kAnimation, &ViewsDialog::OnAnimationStart)
                                      .OnControl(ACN_STOP, kAnimation, &ViewsDialog::OnAnimationStop);
    return &map;
  }
};

// Runs the dialog while `drive` works on it, then closes it.
void WithViews(ViewsDialog& dlg, const std::function<void(HWND)>& drive) {
  // DoModal blocks its own thread while the second lambda drives the dialog from the test thread.
  // RunUi returns only after the UI thread has been joined, so dlg, which the caller owns,
  // outlives its use there.
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    // The driver starts as soon as the UI thread is launched, perhaps before the dialog exists, so
    // it has to wait for it.
    auto hwnd = automation::WaitForDialog(kViewsDialog);
    // A failed assertion leaves only this lambda. The closing click is then skipped, and RunUi
    // ends the modal loop with WM_QUIT after its ten-second limit.
    ASSERT_OK(hwnd);
    // A fatal assertion inside drive returns from drive alone, so the click below still closes the
    // dialog.
    drive(*hwnd);
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
}

TEST(ListHeader, ClicksNotifyTheirColumnAndTheSortImageReadsBack) {
  ViewsDialog dlg;
  WithViews(dlg, [&](HWND hwnd) {
    // The first click sorts column 2 ascending with image 0, and the second turns it to descending
    // with image 1. Only the state after both is checked.
    ASSERT_OK(automation::ClickColumn(hwnd, kList, 2));
    ASSERT_OK(automation::ClickColumn(hwnd, kList, 2));
    auto headers = automation::GetColumnHeaders(hwnd, kList);
    ASSERT_OK(headers);
    ASSERT_EQ(headers->size(), 3u);
    EXPECT_EQ((*headers)[2].text, "Size");
    // The mask leaves out other format bits such as alignment. Both bits must be set: the column
    // shows an image, and it stands to the right of the text.
    EXPECT_EQ((*headers)[2].format & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT), HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    EXPECT_EQ((*headers)[2].image, 1);  // the second click on a column sorts descending

    ASSERT_OK(automation::ClickColumn(hwnd, kList, 0));
    headers = automation::GetColumnHeaders(hwnd, kList);
    ASSERT_OK(headers);
    EXPECT_EQ((*headers)[0].format & HDF_IMAGE, HDF_IMAGE);
    // Column 0 was not the sorted column, so its first click starts at ascending, image 0,
    // although column 2 was descending.
    EXPECT_EQ((*headers)[0].image, 0);
    EXPECT_EQ((*headers)[2].format & HDF_IMAGE, 0);  // the arrow moved

    // Out of range, and a list whose header takes no clicks.
    EXPECT_EQ(automation::ClickColumn(hwnd, kList, 3).error().kind, mfd::ErrorKind::kInvalidArgument);
    // This column exists, so the error is kBusy rather than kInvalidArgument: the header is there
    // but takes no clicks.
    EXPECT_EQ(automation::ClickColumn(hwnd, kSettings, 0).error().kind, mfd::ErrorKind::kBusy);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // Three entries for five attempts: the two refused clicks reached neither the header hook
      // nor the list's notification handler.
      EXPECT_EQ(dlg.header_clicks, (std::vector<int>{2, 2, 0}));
      EXPECT_EQ(dlg.column_clicks, (std::vector<int>{2, 2, 0}));
      CHeaderCtrl* header = dlg.list.GetHeaderCtrl();
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(header->GetImageList(), &dlg.arrows);
      EXPECT_EQ(header->GetItemCount(), 3);
      // The buffer is filled with 'x' so that the terminator must come from GetItem. Its size of 3
      // counts the terminator, which leaves room for two characters of the title.
      char text[3] = {'x', 'x', 'x'};
      HDITEM item;
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = 3;
      ASSERT_TRUE(header->GetItem(0, &item));
      EXPECT_STREQ(text, "Na");  // cut to the buffer, terminated
      // With three columns the valid indexes are 0 to 2.
      EXPECT_FALSE(header->GetItem(3, &item));
      // A column inserted into the list is an item of the header.
      dlg.list.InsertColumn(3, "Date");
      EXPECT_EQ(header->GetItemCount(), 4);
    }));
  });
}

TEST(ListCustomDraw, EachRowKeepsTheColourItWasDrawnIn) {
  ViewsDialog dlg;
  WithViews(dlg, [&](HWND hwnd) {
    auto colours = automation::GetItemTextColors(hwnd, kSettings);
    ASSERT_OK(colours);
    // Row 0 follows shrink_on and row 1 follows download_on, with red for a setting that is on. At
    // the start only the second is on.
    EXPECT_EQ(*colours, (std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 0, 0)}));
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      dlg.shrink_on = true;
      dlg.download_on = false;
      // Changing the flags does not itself ask for a redraw. The two rows must be drawn again for
      // the parent to be asked for their new colours.
      dlg.settings.RedrawItems(0, 1);
    }));
    colours = automation::GetItemTextColors(hwnd, kSettings);
    ASSERT_OK(colours);
    EXPECT_EQ(*colours, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 0)}));
    // Rows the parent does not colour take the view's colour.
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) { dlg.settings.SetTextColor(RGB(0, 0, 128)); }));
    colours = automation::GetItemTextColors(hwnd, kSettings);
    ASSERT_OK(colours);
    // Row 0 keeps the red its parent gives it. Row 1 is off and gets no colour from the parent, so
    // it shows the new view colour.
    EXPECT_EQ(*colours, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 128)}));
    // A list that asks nothing of its parent draws every row in its colour.
    colours = automation::GetItemTextColors(hwnd, kList);
    ASSERT_OK(colours);
    EXPECT_EQ(*colours, std::vector<COLORREF>(3, RGB(0, 0, 0)));
  });
}

TEST(ListIconLayout, SpacingWorkAreasAndArrangeAreKept) {
  ViewsDialog dlg;
  WithViews(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      CListCtrl& list = dlg.list;
      // Passing -1 for both values returns to the default spacing, which gives the next call a
      // known previous value.
      list.SetIconSpacing(-1, -1);
      EXPECT_EQ(list.SetIconSpacing(114, 117), 0u);  // the default was in force
      EXPECT_EQ(list.GetIconSpacing().cx, 114);
      // Each call answers the spacing it replaced, with the width in the low word and the height
      // in the high word: 117 * 65536 + 114 = 7667826.
      EXPECT_EQ(list.SetIconSpacing(-1, -1), static_cast<DWORD>(MAKELPARAM(114, 117)));
      EXPECT_EQ(list.GetIconSpacing().cx, 0);
      const RECT area{0, 0, 565, 0};
      EXPECT_TRUE(list.SetWorkAreas(1, &area));
      EXPECT_EQ(list.GetNumberOfWorkAreas(), 1);
      RECT read{};
      list.GetWorkAreas(1, &read);
      EXPECT_EQ(read.right, 565);
      // One area more than the maximum is refused, as is a count of 2 without an array below. The
      // earlier single area must survive both.
      EXPECT_FALSE(list.SetWorkAreas(LV_MAX_WORKAREAS + 1, &area));
      EXPECT_FALSE(list.SetWorkAreas(2, nullptr));
      EXPECT_EQ(list.GetNumberOfWorkAreas(), 1);  // refused calls change nothing
      // The count is compared with its earlier value, so arranging done while the dialog was set
      // up does not matter.
      const int before = list.arrange_count();
      EXPECT_TRUE(list.Arrange(LVA_DEFAULT));
      EXPECT_EQ(list.arrange_count(), before + 1);
    }));
  });
}

TEST(AnimationControl, PlaysStopsAndReportsItsState) {
  ViewsDialog dlg;
  WithViews(dlg, [&](HWND hwnd) {
    auto state = automation::GetAnimation(hwnd, kAnimation);
    ASSERT_OK(state);
    // Clip 0 stands for no open clip.
    EXPECT_EQ(state->clip, 0u);
    EXPECT_FALSE(state->playing);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_FALSE(dlg.animation.Play(0, 0, static_cast<UINT>(-1)));  // nothing open
      EXPECT_FALSE(dlg.animation.Open(9999));
      ASSERT_TRUE(dlg.animation.Open(kClip));
      // The clip has frames 0 to 3, so a range ending at 9 is refused and playing does not start.
      EXPECT_FALSE(dlg.animation.Play(2, 9, 1));  // past the last frame
      // The message form takes the repeat count in wparam, where -1 means for ever, and the first
      // and last frame packed in lparam. Zero there plays from frame 0 to frame 0, hence the
      // last_frame of 0 read below.
      EXPECT_TRUE(dlg.animation.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), 0));
    }));
    state = automation::GetAnimation(hwnd, kAnimation);
    ASSERT_OK(state);
    EXPECT_EQ(state->clip, kClip);
    EXPECT_TRUE(state->playing);
    EXPECT_EQ(state->repeat, -1);
    EXPECT_EQ(state->last_frame, 0u);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      EXPECT_TRUE(dlg.animation.SendMessage(ACM_ISPLAYING));
      EXPECT_TRUE(dlg.animation.SendMessage(ACM_STOP));
    }));
    state = automation::GetAnimation(hwnd, kAnimation);
    ASSERT_OK(state);
    EXPECT_FALSE(state->playing);
    // Stopping ends playback but leaves the clip open; only Close drops it.
    EXPECT_EQ(state->clip, kClip);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd&) {
      // One start and one stop: the refused Play and Open calls sent no notice.
      EXPECT_EQ(dlg.animation_notices, (std::vector<int>{ACN_START, ACN_STOP}));
      // Auto-play starts every frame for ever as the clip opens.
      dlg.animation.ModifyStyle(0, ACS_AUTOPLAY);
      ASSERT_TRUE(dlg.animation.Open(kClip));
      EXPECT_TRUE(dlg.animation.IsPlaying());
      // Four frames make 3 the last index, unlike the explicit play above, which ended at frame 0.
      EXPECT_EQ(dlg.animation.last_frame(), 3u);
      // The control keeps the clip's frames for a backend, whatever
      // resource scope it was opened in.
      const AnimationClip* frames = dlg.animation.open_clip();
      ASSERT_NE(frames, nullptr);
      EXPECT_EQ(std::tie(frames->width, frames->height, frames->frame_count, frames->frame_ms),
                std::make_tuple(2, 2, 4, 50));
      // With both ends given, std::equal compares the lengths too, so a copy with too few or too
      // many pixels fails.
      EXPECT_TRUE(std::equal(frames->pixels.begin(), frames->pixels.end(), std::begin(kFrames), std::end(kFrames)));
      EXPECT_TRUE(dlg.animation.Close());
      EXPECT_FALSE(dlg.animation.IsPlaying());
      EXPECT_EQ(dlg.animation.clip(), 0u);
      EXPECT_EQ(dlg.animation.open_clip(), nullptr);
    }));
  });
}

TEST(StatusBarPanes, ExtendedInformationAndAProgressBarOverAPane) {
  ViewsDialog dlg;
  WithViews(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd& top) {
      auto* status = static_cast<CStatusBarCtrl*>(top.GetDlgItem(kStatus));
      // These are right edges, not widths: panes 0 and 1 are each 100 wide, and -1 stretches the
      // last one to the end of the bar.
      const int edges[] = {100, 200, -1};
      ASSERT_TRUE(status->SetParts(3, edges));
      CBitmap icon;
      ASSERT_TRUE(icon.LoadBitmap(kSortArrows));
      StatusPaneInfo pane;
      ASSERT_TRUE(status->GetPaneInfoEx(0, &pane));
      EXPECT_EQ(pane.width, 100);
      pane.text = "Ready";
      pane.bitmap = icon;
      pane.style = SBPS_NOBORDERS;
      // Narrowing pane 0 from 100 to 80 moves its edge by -20, so the next edge goes from 200 to
      // 180. The -1 of the last pane is a marker, not a position, and stays.
      pane.width = 80;
      ASSERT_TRUE(status->SetPaneInfoEx(0, pane));
      int read_edges[3] = {};
      status->GetParts(3, read_edges);
      EXPECT_EQ(read_edges[0], 80);
      EXPECT_EQ(read_edges[1], 180);  // the panes after it moved with it
      EXPECT_EQ(read_edges[2], -1);
      StatusPaneInfo read;
      ASSERT_TRUE(status->GetPaneInfoEx(0, &read));
      EXPECT_EQ(read.text, "Ready");
      EXPECT_EQ(read.bitmap, static_cast<HBITMAP>(icon));
      EXPECT_EQ(read.style, SBPS_NOBORDERS);
      // Three panes have indexes 0 to 2, so 3 is refused. The width of -2 below is refused
      // although its pane exists.
      EXPECT_FALSE(status->SetPaneInfoEx(3, pane));
      pane.width = -2;
      EXPECT_FALSE(status->SetPaneInfoEx(1, pane));

      CProgressCtrl* progress = status->ShowPaneProgress(1, kProgress);
      ASSERT_NE(progress, nullptr);
      RECT pane_rect{}, bar_rect{};
      status->GetRect(1, &pane_rect);
      progress->GetWindowRect(&bar_rect);
      // Only the widths are compared, since GetRect answers in the bar's own coordinates and
      // GetWindowRect in those of the screen.
      EXPECT_EQ(bar_rect.right - bar_rect.left, pane_rect.right - pane_rect.left);
      progress->SetRange32(0, 30);
      progress->SetPos(10);
      // A pane that does not exist gives null and leaves the bar over pane 1 alone; its position
      // is still read as 10 below.
      EXPECT_EQ(status->ShowPaneProgress(7, kProgress), nullptr);
      status->SetPaneInfoEx(0, StatusPaneInfo{});  // the bitmap goes before its object
    }));
    auto position = automation::GetPosition(hwnd, kProgress);
    ASSERT_OK(position);
    EXPECT_EQ(*position, 10);
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd& top) {
      auto* status = static_cast<CStatusBarCtrl*>(top.GetDlgItem(kStatus));
      status->RemovePaneProgress();
      EXPECT_EQ(status->GetPaneProgress(), nullptr);
    }));
    // Removing the bar takes its window away as well, so its id is no longer found in the dialog.
    EXPECT_EQ(automation::GetPosition(hwnd, kProgress).error().kind, mfd::ErrorKind::kNotFound);
  });
}

TEST(SmallControlAdditions, DropDownWidthImageReplacementAndMinimisedState) {
  ViewsDialog dlg;
  WithViews(dlg, [&](HWND hwnd) {
    ASSERT_OK(automation::OnWindowThread(hwnd, [&](CWnd& top) {
      auto* combo = static_cast<CComboBox*>(top.GetDlgItem(kCombo));
      RECT r{};
      combo->GetWindowRect(&r);
      const int box = static_cast<int>(r.right - r.left);
      // The call answers the width now in force, which is why a request of 1 below gives back the
      // width of the box.
      EXPECT_EQ(combo->SetDroppedWidth(static_cast<UINT>(box + 200)), box + 200);
      EXPECT_EQ(combo->SetDroppedWidth(1), box);  // never narrower than the box
      EXPECT_EQ(combo->SetDroppedWidth(0x8000), CB_ERR);

      // 144 pixels are one 12 by 12 image, the size of the images in the list. A replacement must
      // match it, so the 4 by 4 bitmap below is refused.
      Bitmap red{12, 12, std::vector<std::uint32_t>(144, 0x00FF0000)};
      EXPECT_TRUE(dlg.arrows.Replace(1, red));
      EXPECT_EQ(dlg.arrows.images()[1][0], 0x00FF0000u);
      EXPECT_EQ(dlg.arrows.images()[0][0], 0x00000000u);  // the others stay
      // The list holds two images, so index 2 is past the end; Replace does not append.
      EXPECT_FALSE(dlg.arrows.Replace(2, red));
      Bitmap small{4, 4, std::vector<std::uint32_t>(16, 0)};
      EXPECT_FALSE(dlg.arrows.Replace(0, small));

      EXPECT_FALSE(top.IsIconic());
      top.ShowWindow(SW_MINIMIZE);
      EXPECT_TRUE(top.IsIconic());
      EXPECT_TRUE(top.IsWindowVisible());  // minimised, still shown
      top.ShowWindow(SW_SHOW);
      EXPECT_TRUE(top.IsIconic());  // plain showing keeps it
      // Only restoring ends the minimised state, and it leaves the dialog in its normal state
      // before WithViews closes it.
      top.ShowWindow(SW_RESTORE);
      EXPECT_FALSE(top.IsIconic());
    }));
  });
}

}  // namespace view_controls_test
