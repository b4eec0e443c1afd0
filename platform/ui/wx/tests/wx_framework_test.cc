// The rendering backend shows what the box browser and the transfer dialogs
// add to the framework: accelerator keys a person types reach the dialog's
// table (and another thread's table leaves a text box its keys), a click on a column header reaches the dialog and the sort image
// shows, rows take their custom-drawn colours, an animation plays and
// stops, and a save dialog with a child template shows its own controls.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/accelerators.h"
#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/sorted_views_dialog.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_framework_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::RunTool;

// Each test runs a real dialog, sends it input through xdotool or the automation helpers, and then
// polls until the widget or the dialog's state is the expected one, because input arrives some
// time after it is sent. The tables below describe the browser dialog, its accelerators, images
// and clip, and the child template of the save dialog; the fixture registers them before a test
// opens anything. The dialog classes translate keys in PreTranslateMessage and note the resulting
// commands in OnCommand. The drivers read those notes through atomics while the dialog is still
// running.
constexpr UINT kBrowser = 4400;
constexpr char kBrowserTitle[] = "Box Browser";
constexpr UINT kKeys = 4351;
constexpr UINT kClip = 4357;
constexpr UINT kOptions = 4348;
using sorted_views_dialog::kList;
using sorted_views_dialog::kSettings;
using sorted_views_dialog::kSortArrows;
enum : int { kAnimation = 4225, kCompression = 4143 };
// All three lie above 32000, the limit by which the OnCommand handlers tell accelerator commands
// from control ids such as 4225.
constexpr WORD kSelectAll = 32836, kDelete = 32791, kRefresh = 32835;

// FVIRTKEY matches the key itself and not a character, so the first entry needs Ctrl held with A.
// A plain "a" matches no entry, which the first test relies on.
const ACCEL kKeyTable[] = {
    {FVIRTKEY | FCONTROL, 'A', kSelectAll},
    {FVIRTKEY, static_cast<WORD>(VK_DELETE), kDelete},
    {FVIRTKEY, static_cast<WORD>(VK_F5), kRefresh},
};
const AcceleratorResource kAccelerators[] = {{kKeys, kKeyTable, std::size(kKeyTable)}};
// Two 12 by 12 images side by side, 288 pixels in one colour. The images look alike, so tests tell
// them apart by index and not by pixels.
const std::vector<std::uint32_t> kArrowPixels(2 * 12 * 12, 0x00404040);
// Three frames of 16 by 16 pixels. This must stay above kClips, which takes the vector's data
// pointer while it is initialised, and the vector must not be resized afterwards.
const std::vector<std::uint32_t> kFrames(3 * 16 * 16, 0x000080FF);
const AnimationResource kClips[] = {{kClip, 16, 16, 3, 40, kFrames.data()}};

// Only kList has a column header to click, as kSettings is created with LVS_NOCOLUMNHEADER. The
// animation has no ACS_AUTOPLAY style, so it needs the explicit Play in OnInitDialog.
const ControlResource kBrowserControls[] = {
    {.id = kList, .class_name = "SysListView32", .x = 7, .y = 7, .cx = 200, .cy = 70,
     .style = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
    {.id = kSettings, .class_name = "SysListView32", .x = 7, .y = 82, .cx = 120, .cy = 30,
     .style = WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER},
    {.id = kAnimation, .class_name = "SysAnimate32", .x = 135, .y = 82, .cx = 40, .cy = 20,
     .style = WS_VISIBLE | ACS_CENTER},
    {.id = IDCANCEL, .class_name = "Button", .text = "Close", .x = 180, .y = 82, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kDialogs[] = {
    {.id = kBrowser, .caption = kBrowserTitle, .cx = 230, .cy = 120, .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
     .controls = kBrowserControls, .control_count = std::size(kBrowserControls)}};

const ControlResource kOptionControls[] = {
    {.id = 4144, .class_name = "Static", .text = "Compression", .x = 5, .y = 2, .cx = 60, .cy = 10,
     .style = WS_VISIBLE},
    {.id = kCompression, .class_name = "ComboBox", .x = 70, .y = 2, .cx = 120, .cy = 50,
     .style = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    // A list the toolkit's chooser cannot hold.
    {.id = 4145, .class_name = "ListBox", .x = 5, .y = 16, .cx = 185, .cy = 20, .style = WS_VISIBLE | WS_TABSTOP},
};
// A WS_CHILD template without a caption: it is not opened by itself but named by its id in
// NamedSaveDialog, which fills its combo box.
const DialogResource kChildTemplates[] = {{.id = kOptions, .cx = 240, .cy = 40, .style = WS_CHILD | WS_VISIBLE,
                                           .controls = kOptionControls,
                                           .control_count = std::size(kOptionControls)}};

// Called from each SetUp, but the initialiser of the function's static runs once per process, so
// the tables are registered a single time however many tests run.
void RegisterResources() {
  // Static, so the table and the pixels it points to outlive this call. Its 24 by 12 size must
  // match the pixel count of kArrowPixels.
  static const BitmapResource bitmaps[] = {{kSortArrows, 24, 12, kArrowPixels.data()}};
  static const bool registered = [] {
    RegisterResourceTables(kDialogs, {}, bitmaps);
    RegisterResourceTables(kChildTemplates);
    RegisterResourceTables(MoreResourceTables{kAccelerators, {}, kClips, {}});
    return true;
  }();
  (void)registered;
}

// Counts the header's clicks, runs the accelerator table and records the
// commands it sends; the animation plays from the start.
class BrowserDialog : public sorted_views_dialog::SortedViewsDialog {
 public:
  BrowserDialog() : SortedViewsDialog(kBrowser, kAnimation, {"scan 1", "scan 2"}) {}

  // Written by the dialog's handlers and polled by the test's driver while the dialog runs, hence
  // atomic.
  std::atomic<int> last_command{0};
  std::atomic<int> commands{0};
  std::atomic<int> header_clicks{0};

 protected:
  // The column is not recorded here; the header test tells which column was clicked from the sort
  // images.
  void HeaderClicked(int) override { ++header_clicks; }

  // The base class runs first, so the controls are ready before the clip is opened and the focus
  // set. FALSE tells the dialog manager that the focus has been placed here and must not be moved.
  BOOL OnInitDialog() override {
    SortedViewsDialog::OnInitDialog();
    keys_ = LoadAccelerators(nullptr, kKeys);
    animation.Open(kClip);
    // From frame 0 to the last frame, repeating without end, so the clip stops playing only when
    // Stop is called.
    animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
    list.SetFocus();
    return FALSE;
  }
  // The table gets the message before the dialog's own key handling. TRUE means the key became a
  // command and must not be handled again as a plain key.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (TranslateAccelerator(m_hWnd, keys_, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    // Smaller ids, such as IDCANCEL from the Close button, must go on to the base class or the
    // dialog could not be closed by them.
    if (LOWORD(wparam) >= 32000) {
      // Stored before the count goes up, so a driver that sees a higher count also reads the
      // command that raised it.
      last_command = LOWORD(wparam);
      ++commands;
      return TRUE;
    }
    return CDialog::OnCommand(wparam, lparam);
  }

 private:
  HACCEL keys_ = nullptr;
};

class WxFrameworkTest : public testing::Test {
 protected:
  void SetUp() override {
    UseVirtualDisplay();
    RegisterResources();
  }

  // The driver gets the dialog object as well as its window, so it can read the counters and reach
  // the controls.
  void WithBrowser(const std::function<void(HWND, BrowserDialog&)>& driver) {
    DriveShownDialog<BrowserDialog>(kBrowser, driver);
  }
};

// Presses xdotool `keys` in the window titled `title`.
void KeysTo(const std::string& title, const std::vector<std::string>& keys) {
  // The ASSERT macros return from this helper only; a caller goes on after a failure here and
  // meets it in its own checks.
  const unsigned long window = mfd::test::FindXWindow(title);
  ASSERT_NE(window, 0u);
  // With --sync xdotool waits until the window has the focus, so the keys that follow do not go to
  // another window.
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}).exit_code, 0);
  std::vector<std::string> argv{"xdotool", "key", "--delay", "50"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  ASSERT_EQ(RunTool(argv).exit_code, 0);
}

TEST_F(WxFrameworkTest, TypedAcceleratorsReachTheirCommandsAndPlainKeysDoNot) {
  WithBrowser([](HWND dialog, BrowserDialog& dlg) {
    Shown(Controls(dialog, {kList})[kList].first);
    struct Case {
      std::string key;
      int command;  // 0: none
    } cases[] = {{"ctrl+a", kSelectAll}, {"Delete", kDelete}, {"F5", kRefresh}};
    // The three commands differ and last_command starts at 0, so a value left by the previous case
    // cannot satisfy the next wait.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      KeysTo(kBrowserTitle, {c.key});
      EXPECT_TRUE(Eventually([&] { return dlg.last_command == c.command; }));
    }
    // Plain keys make no command: an accelerator typed after them reaches
    // its command, and it is the only one since.
    const int before = dlg.commands;
    KeysTo(kBrowserTitle, {"a", "F6", "F5"});
    // The loop's last case already left kRefresh in last_command, so the wait also needs a higher
    // count. Keys arrive in order: once F5 has made its command, a command from "a" or F6 would
    // already have been counted.
    EXPECT_TRUE(Eventually([&] { return dlg.commands > before && dlg.last_command == kRefresh; }));
    EXPECT_EQ(dlg.commands, before + 1);
  });
}

// A table only claims the keys of the threads whose loops use it: with the
// box browser's table (Ctrl+A) loaded on another thread, Ctrl+A in a text
// box selects its text for typing over.
TEST_F(WxFrameworkTest, AnotherThreadsAcceleratorsLeaveATextBoxItsKeys) {
  // Loaded on the test's own thread while the dialog runs on another. The check makes sure the
  // table exists, as without it the test would prove nothing.
  ASSERT_NE(LoadAccelerators(nullptr, kKeys), nullptr);
  constexpr UINT kNoteTemplate = 4402;
  constexpr char kNoteTitle[] = "Note Entry";
  constexpr int kNote = 4501;
  DialogTemplateBuilder b(kNoteTemplate, kNoteTitle, 160, 60);
  b.Add(kNote, "Edit", "", 7, 7, 120, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
      .Add(IDCANCEL, "Button", "Cancel", 103, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  mfd::ui::test::RunUi<INT_PTR>([&] { CDialog d(res); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kNoteTemplate, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(mfd::test::WaitUntilActive(kNoteTitle, mfd::test::kOnScreenWait));
    const HWND note = Controls(*dialog, {kNote})[kNote].first;
    // Text typed before the box has the focus would be lost or go elsewhere.
    ASSERT_TRUE(WaitForWidget(note, [](const WidgetView& v) { return v.focused; }, mfd::test::kOnScreenWait));
    ASSERT_TRUE(mfd::test::TypeText("old"));
    // Ctrl+A must find all three letters in the box, or the selection would not cover the whole
    // text.
    ASSERT_TRUE(WaitForWidget(note, [](const WidgetView& v) { return v.text == "old"; }, mfd::test::kOnScreenWait));
    ASSERT_TRUE(mfd::test::PressKeys({"ctrl+a"}));
    ASSERT_TRUE(mfd::test::TypeText("new"));
    // If the accelerator table took Ctrl+A, nothing would be selected and the box would end up
    // with "oldnew".
    EXPECT_TRUE(Eventually([&] {
      auto text = automation::GetText(*dialog, kNote);
      return text.ok() && *text == "new";
    })) << "the box shows " << ViewWidget(note)->text;
    ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  });
}

// A window whose loop translates with the box browser's table (Ctrl+A)
// opens a note dialog on its own thread once it is shown, and closes when
// the note closes.
class NoteOwner : public CDialog {
 public:
  // Below 32000, so opening the note is not counted as an accelerator command.
  static constexpr WORD kOpenNote = 4503;
  // Only the pointer to the note's template is kept, so the template must outlive this dialog.
  NoteOwner(const DialogResource* owner, const DialogResource* note) : CDialog(owner), note_(note) {}
  std::atomic<int> commands{0};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    keys_ = LoadAccelerators(nullptr, kKeys);
    // Posted and not called directly, so the note opens from the message loop after OnInitDialog
    // has returned.
    PostMessage(WM_COMMAND, kOpenNote, 0);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (TranslateAccelerator(m_hWnd, keys_, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
  }
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    if (LOWORD(wparam) == kOpenNote) {
      CDialog note(note_, this);
      // Blocks inside this handler while the note's own loop runs; the owner is ended only after
      // the note has closed.
      note.DoModal();
      EndDialog(IDCANCEL);
      return TRUE;
    }
    if (LOWORD(wparam) >= 32000) ++commands;
    return CDialog::OnCommand(wparam, lparam);
  }

 private:
  const DialogResource* note_;
  HACCEL keys_ = nullptr;
};

// The owner's loop waits while a modal dialog is open, and so does its
// table: Ctrl+A in the modal dialog's text box selects the text though
// the table is its thread's.
TEST_F(WxFrameworkTest, AnOwnersAcceleratorsLeaveItsModalDialogsTextBoxItsKeys) {
  constexpr UINT kOwnerTemplate = 4403, kNoteTemplate = 4404;
  constexpr char kNoteTitle[] = "Owned Note";
  constexpr int kNote = 4502;
  DialogTemplateBuilder owner(kOwnerTemplate, "Note Owner", 200, 80);
  owner.Add(IDCANCEL, "Button", "Close", 143, 60, 50, 14, WS_VISIBLE | WS_TABSTOP);
  DialogTemplateBuilder note(kNoteTemplate, kNoteTitle, 160, 60);
  note.Add(kNote, "Edit", "", 7, 7, 120, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
      .Add(IDCANCEL, "Button", "Cancel", 103, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
  // Points to a dialog that is local to the first callable, so it may be used only while that
  // dialog's DoModal is running.
  std::atomic<NoteOwner*> shown{nullptr};
  mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        NoteOwner d(owner.get(), note.get());
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kNoteTemplate, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(mfd::test::WaitUntilActive(kNoteTitle, mfd::test::kOnScreenWait));
        const HWND field = Controls(*dialog, {kNote})[kNote].first;
        ASSERT_TRUE(WaitForWidget(field, [](const WidgetView& v) { return v.focused; }, mfd::test::kOnScreenWait));
        ASSERT_TRUE(mfd::test::TypeText("old"));
        ASSERT_TRUE(WaitForWidget(field, [](const WidgetView& v) { return v.text == "old"; },
                                  mfd::test::kOnScreenWait));
        ASSERT_TRUE(mfd::test::PressKeys({"ctrl+a"}));
        ASSERT_TRUE(mfd::test::TypeText("new"));
        EXPECT_TRUE(Eventually([&] {
          auto text = automation::GetText(*dialog, kNote);
          return text.ok() && *text == "new";
        })) << "the box shows " << ViewWidget(field)->text;
        // Read before the click on Cancel: closing the note also ends the owner, and the pointer
        // would then dangle. Zero shows that Ctrl+A never became a command of the owner.
        EXPECT_EQ(shown.load()->commands, 0);
        ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
      });
}

TEST_F(WxFrameworkTest, AClickOnAColumnHeaderReachesTheDialogAndItsSortImageShows) {
  WithBrowser([](HWND dialog, BrowserDialog& dlg) {
    const HWND list = Controls(dialog, {kList})[kList].first;
    const WidgetView v = Shown(list);
    // The first row must start below the top of the list, which leaves room for a header; half of
    // that height is then a point inside it.
    ASSERT_GT(v.first_row_y, 4);
    for (int click = 1; click <= 2; ++click) {
      // Apart by more than a double-click's time, so each is a click.
      if (click > 1) std::this_thread::sleep_for(std::chrono::milliseconds(800));
      // Two column widths pass the first two columns, and 30 more pixels land inside the third.
      // With rows starting at y 24, the click would be at y 12.
      ClickAt(v, 2 * sorted_views_dialog::kColumnWidth + 30, v.first_row_y / 2);  // the third column's header
      ASSERT_TRUE(Eventually([&] { return dlg.header_clicks == click; })) << dlg.header_clicks;
      const int image = click == 1 ? 0 : 1;  // ascending, then descending
      // -1 stands for a column without an image, so the comparison also shows that the other two
      // columns carry no arrow.
      auto shown = WaitForWidget(list, [&](const WidgetView& w) {
        return w.column_images == std::vector<int>{-1, -1, image};
      }, mfd::test::kOnScreenWait);
      ASSERT_TRUE(shown) << testing::PrintToString(ViewWidget(list).value_or(WidgetView{}).column_images);
      // The model's header is checked as well as the widget, so the two must agree on the image.
      auto headers = automation::GetColumnHeaders(dialog, kList);
      ASSERT_TRUE(headers.ok());
      EXPECT_EQ((*headers)[2].image, image);
    }
  });
}

TEST_F(WxFrameworkTest, RowsShowTheirCustomDrawnColours) {
  WithBrowser([](HWND dialog, BrowserDialog&) {
    const HWND settings = Controls(dialog, {kSettings})[kSettings].first;
    // The whole vector is compared, so the list must have exactly two rows, in this order.
    auto shown = WaitForWidget(settings, [](const WidgetView& w) {
      return w.row_colours == std::vector<std::uint32_t>{0x000000, 0xFF0000};
    }, mfd::test::kOnScreenWait);
    EXPECT_TRUE(shown) << testing::PrintToString(ViewWidget(settings).value_or(WidgetView{}).row_colours);
  });
}

TEST_F(WxFrameworkTest, AnAnimationPlaysAndStops) {
  WithBrowser([](HWND dialog, BrowserDialog& dlg) {
    const HWND clip = Controls(dialog, {kAnimation})[kAnimation].first;
    // For an animation the view's value is 1 while it plays and 0 once stopped, and its range is
    // the number of frames.
    auto playing = WaitForWidget(clip, [](const WidgetView& w) { return w.value == 1; }, mfd::test::kOnScreenWait);
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->range, 3);  // the clip's frames
    // Stop is run on the window's own thread, as the driver must not call the control directly
    // from outside. The clip repeats endlessly, so the 0 awaited next cannot come from reaching
    // its end.
    ASSERT_TRUE(automation::OnWindowThread(dialog, [&](CWnd&) { dlg.animation.Stop(); }).ok());
    EXPECT_TRUE(WaitForWidget(clip, [](const WidgetView& w) { return w.value == 0; }, mfd::test::kOnScreenWait));
  });
}

class NamedSaveDialog : public CFileDialog {
 public:
  // FALSE makes this a save dialog. The filter string holds pairs of description and pattern,
  // ended by a double bar.
  NamedSaveDialog() : CFileDialog(FALSE, nullptr, "doc", OFN_HIDEREADONLY, "PDF (*.pdf)|*.pdf||") {
    // Added to the flags the constructor set, not replacing them. The flag makes the dialog use
    // lpTemplateName, and both must be set before DoModal.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = kOptions;
    SetTitle("Save Pages");
  }

 protected:
  BOOL OnInitDialog() override {
    CFileDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCompression));
    for (const char* row : {"Normal", "High", "Low"}) combo->AddString(row);
    // Needs the rows to be there already; index 0 selects "Normal".
    combo->SetCurSel(0);
    return TRUE;
  }
  // TRUE keeps the dialog open and FALSE accepts the name. So "refused" brings up the message and
  // leaves the dialog waiting for another name, while "taken" lets DoModal return IDOK.
  BOOL OnFileNameOK() override {
    if (GetFileTitle() != "refused") return FALSE;
    MessageBox(m_hWnd, "Enter another name.", "Save Pages", MB_OK);
    return TRUE;
  }
};

// A save dialog with a control the toolkit's chooser cannot hold shows as
// ours, with its controls, the folder a name goes in and Browse.
TEST_F(WxFrameworkTest, ASaveDialogWithAChildTemplateShowsItsControls) {
  // Declared outside the callable that runs it, so the chosen name can still be read after the
  // dialog has closed.
  NamedSaveDialog dlg;
  const std::string folder = std::filesystem::temp_directory_path().string();
  dlg.SetInitialDir(folder);
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Save Pages", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    auto c = Controls(*hwnd, {kCompression, kFileNameEditId, kFileNameLabelId, kFolderEditId, kBrowseButtonId});
    EXPECT_EQ(Shown(c[kFolderEditId].first).text, folder);
    EXPECT_TRUE(Shown(c[kBrowseButtonId].first).enabled);
    // The rows may reach the box after it shows.
    const std::vector<std::string> kinds{"Normal", "High", "Low"};
    EXPECT_TRUE(WaitForWidget(c[kCompression].first, [&](const WidgetView& v) { return v.shown && v.items == kinds; },
                              mfd::test::kOnScreenWait))
        << testing::PrintToString(ViewWidget(c[kCompression].first).value_or(WidgetView{}).items);
    Shown(c[kFileNameEditId].first);
    EXPECT_EQ(Shown(c[kFileNameLabelId].first).text, "File &name:");
    ASSERT_TRUE(automation::SetText(*hwnd, kFileNameEditId, "refused").ok());
    ASSERT_TRUE(automation::Click(*hwnd, IDOK).ok());
    // The message box is open inside OnFileNameOK, so it must be answered before the dialog can
    // take the second name.
    ASSERT_TRUE(automation::AnswerMessageBox(IDOK, mfd::test::kOnScreenWait).ok());
    ASSERT_TRUE(automation::SetText(*hwnd, kFileNameEditId, "taken").ok());
    ASSERT_TRUE(automation::Click(*hwnd, IDOK).ok());
    EXPECT_TRUE(automation::WaitForWindowGone(*hwnd, mfd::test::kOnScreenWait).ok());
  });
  EXPECT_EQ(result, IDOK);
  // The title leaves out the extension, so the default "doc" does not show in it.
  EXPECT_EQ(dlg.GetFileTitle(), "taken");
}

}  // namespace wx_framework_test
}  // namespace mfd::ui::wx
