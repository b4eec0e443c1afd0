// Message boxes, file dialogs, menu bars and context menus with the
// rendering backend, answered from outside the process by keys and clicks.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/chooser_type_name.h"
#include "platform/ui/wx/menus.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/peers/xvfb/desktop_input.h"
#include "platform/win32/folders.h"
#include "tests/peers/xvfb/window_facts.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_dialogs_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::RunTool;

constexpr UINT kTemplateId = 4300;
constexpr int kView = 301;
constexpr UINT kOpenCommand = 40001, kDeleteCommand = 40002, kCopyCommand = 40003;

// Focuses the window titled `title` and presses `keys` (xdotool key names).
void KeysTo(const std::string& title, const std::vector<std::string>& keys) {
  const unsigned long window = mfd::test::FindXWindow(title);
  ASSERT_NE(window, 0u) << "no window titled " << title;
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}).exit_code, 0);
  std::vector<std::string> argv{"xdotool", "key", "--delay", "50"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  ASSERT_EQ(RunTool(argv).exit_code, 0);
}

// A window with a menu bar and a list whose rows have a context menu.
class MenuDialog : public CDialog {
 public:
  explicit MenuDialog(const DialogResource* res) : CDialog(res) {}
  std::atomic<UINT> command{0};
  bool grows = false;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    bar_.CreateMenu();
    auto file = std::make_unique<CMenu>();
    file->CreatePopupMenu();
    file->AppendMenu(MF_STRING, kOpenCommand, "&Open");
    file->AppendMenu(MF_STRING, kDeleteCommand, "&Delete");
    bar_.AppendPopup(std::move(file), "&File");
    SetMenu(&bar_);
    auto* view = static_cast<CListCtrl*>(GetDlgItem(kView));
    view->InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    view->InsertItem(0, "first");
    view->InsertItem(1, "second");
    return TRUE;
  }
  // With `grows`, Open adds an item to the File menu: the menu bar takes
  // another shape.
  void OnCommandId(UINT id) {
    command = id;
    if (grows && id == kOpenCommand) {
      bar_.GetSubMenu(0)->AppendMenu(MF_STRING, kCopyCommand, "&Copy");
      DrawMenuBar();
    }
  }
  void OnRightClick(NMHDR*, LRESULT*) {
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, kCopyCommand, "&Copy");
    popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 0, 0, this);
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<MenuDialog>(CDialog::GetMessageMap())
                                      .OnCommandRange(kOpenCommand, kCopyCommand, &MenuDialog::OnCommandId)
                                      .OnNotify(NM_RCLICK, kView, &MenuDialog::OnRightClick);
    return &map;
  }

 private:
  CMenu bar_;
};

class WxDialogsTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(WxDialogsTest, MessageBoxAnsweredByReturn) {
  const int answer = test::RunUi<int>(
      [] { return MessageBox(nullptr, "Keep the changes?", "Question", MB_YESNO); },
      [] {
        ASSERT_TRUE(automation::WaitForMessageBox(mfd::test::kOnScreenWait));
        KeysTo("Question", {"Return"});  // the focused first button: Yes
      });
  EXPECT_EQ(answer, IDYES);
}

// Once the toolkit's dialog titled `title` is the active window, replaces
// its name with `typed` and presses Return once, as a person does; answers
// whether the model's dialog `model` went. Generous: the toolkit's dialog
// reads its folder and checks the name slowly on a loaded machine.
bool SaveAsTyped(const std::string& title, HWND model, const std::string& typed) {
  if (!mfd::test::WaitUntilActive(title, std::chrono::seconds(30))) {
    ADD_FAILURE() << "the toolkit's dialog " << title << " never became active";
    return false;
  }
  if (!mfd::test::PressKeys({"ctrl+a"}) || !mfd::test::TypeText(typed) || !mfd::test::PressKeys({"Return"})) {
    ADD_FAILURE() << "xdotool failed";
    return false;
  }
  return automation::WaitForWindowGone(model, std::chrono::seconds(40)).ok();
}

TEST_F(WxDialogsTest, FileDialogIsTheToolkitsAndAnsweredByKeys) {
  // A bare name: the toolkit's dialog shows the model's initial folder and
  // the model adds its default extension.
  const std::filesystem::path folder = mfd::test::SandboxDir() / "tmp";
  std::string chosen, chosen_folder;
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] {
        CFileDialog dialog(FALSE, "txt", "report", OFN_OVERWRITEPROMPT, "Text (*.txt)|*.txt||");
        dialog.SetInitialDir(folder.string());
        dialog.SetTitle("Save the Report");
        const INT_PTR answered = dialog.DoModal();
        chosen = dialog.GetPathName();
        chosen_folder = dialog.GetFolderPath();
        return answered;
      },
      [&] {
        auto dialog = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog},
                                                mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(SaveAsTyped("Save the Report", *dialog, "saved")) << "the first Return was not taken";
      },
      std::chrono::seconds(10));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, (folder / "saved.txt").string());
  EXPECT_EQ(chosen_folder, folder.string());
}

// An Open dialog of the model opens the toolkit's Open chooser and a Save
// As one its Save chooser, in the model's folder; the Save chooser's name
// reaches the model, the Open chooser's Escape cancels it.
TEST_F(WxDialogsTest, FileDialogOpensTheChooserOfItsMode) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "tmp" / "books";
  std::filesystem::create_directories(folder);
  const struct {
    BOOL open;
    ShownChooser chooser;
    INT_PTR result;
    std::string path;
  } cases[] = {{FALSE, ShownChooser::kSave, IDOK, (folder / "people.csv").string()},
               {TRUE, ShownChooser::kOpen, IDCANCEL, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open ? "open" : "save");
    std::string chosen;
    const INT_PTR result = test::RunUi<INT_PTR>(
        [&] {
          CFileDialog dialog(c.open, "csv", "book.csv", OFN_HIDEREADONLY, "CSV (*.csv)|*.csv||");
          dialog.SetInitialDir(folder.string());
          dialog.SetTitle("Pick the Book");
          const INT_PTR answered = dialog.DoModal();
          chosen = dialog.GetPathName();
          return answered;
        },
        [&] {
          auto dialog = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog},
                                                  mfd::test::kOnScreenWait);
          ASSERT_TRUE(dialog);
          EXPECT_TRUE(Eventually([&] { return ShownFileChooser() == c.chooser; })) << "the chooser's mode";
          if (c.open) {
            ASSERT_TRUE(mfd::test::WaitUntilActive("Pick the Book", std::chrono::seconds(30)));
            ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
            EXPECT_TRUE(automation::WaitForWindowGone(*dialog, std::chrono::seconds(40)).ok());
          } else {
            EXPECT_TRUE(SaveAsTyped("Pick the Book", *dialog, "people"));
          }
        },
        std::chrono::seconds(10));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(chosen, c.path);
  }
}

// A save dialog whose first type fixes the name (its edit read-only), as a
// dialog that writes a file of a fixed name into a chosen folder does.
class FixedNameDialog : public CFileDialog {
 public:
  FixedNameDialog()
      : CFileDialog(FALSE, "csv", "BACKUP.tbf", OFN_HIDEREADONLY,
                    "Restore (*.tbf)|*.tbf|CSV (*.csv)|*.csv||") {}
  std::vector<int> changes;

 protected:
  BOOL OnInitDialog() override {
    CFileDialog::OnInitDialog();
    SendDlgItemMessage(kFileNameEditId, EM_SETREADONLY, TRUE);
    return TRUE;
  }
  void OnTypeChange() override {
    changes.push_back(filter_index());
    SendDlgItemMessage(kFileNameEditId, EM_SETREADONLY, filter_index() == 1);
  }
};

TEST_F(WxDialogsTest, FileDialogTypesAndAFixedNameReachTheModel) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "tmp";
  std::filesystem::create_directories(folder / "chosen");
  FixedNameDialog dialog;
  dialog.SetTitle("Save the Backup");
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] { return dialog.DoModal(); },
      [&] {
        auto shown = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog},
                                               mfd::test::kOnScreenWait);
        ASSERT_TRUE(shown);
        // The person picks another folder and types another name; the
        // first type keeps the model's name and takes the folder.
        const std::string typed = (folder / "chosen" / "mine.tbf").string();
        EXPECT_TRUE(SaveAsTyped("Save the Backup", *shown, typed)) << "the first Return was not taken";
      },
      std::chrono::seconds(10));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetPathName(), (folder / "chosen" / "BACKUP.tbf").string());
  EXPECT_EQ(dialog.GetFolderPath(), (folder / "chosen").string());
  EXPECT_TRUE(dialog.changes.empty()) << "the type was kept";
  EXPECT_EQ(dialog.filter_index(), 1);
}

// A save dialog whose caller adds a label, a drop-down list and a check
// box below the name (a child template).
constexpr UINT kOptionsTemplate = 4390;
enum : int { kCompressionLabel = 4144, kCompression = 4143, kShrink = 4217 };
const ControlResource kOptions[] = {
    {.id = kCompressionLabel, .class_name = "Static", .text = "Compression", .x = 5, .y = 2, .cx = 60, .cy = 20,
     .style = WS_VISIBLE},
    {.id = kCompression, .class_name = "ComboBox", .x = 70, .y = 2, .cx = 195, .cy = 50,
     .style = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {.id = kShrink, .class_name = "Button", .text = "Shrink to Half", .x = 70, .y = 20, .cx = 194, .cy = 10,
     .style = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
};
const DialogResource kOptionsTemplates[] = {{.id = kOptionsTemplate, .cx = 336, .cy = 40,
                                             .style = WS_CHILD | WS_VISIBLE, .controls = kOptions,
                                             .control_count = std::size(kOptions)}};

class OptionsSaveDialog : public CFileDialog {
 public:
  OptionsSaveDialog() : CFileDialog(FALSE, nullptr, "doc", OFN_HIDEREADONLY, "PDF (*.pdf)|*.pdf||") {
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = kOptionsTemplate;
  }

 protected:
  BOOL OnInitDialog() override {
    CFileDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCompression));
    for (const char* row : {"Normal", "High", "Low"}) combo->AddString(row);
    combo->SetCurSel(0);
    return TRUE;
  }
};

// A save dialog whose caller added controls is the toolkit's own chooser
// with its folders, starting in the user's documents: a bare name lands in
// that folder.
TEST_F(WxDialogsTest, FileDialogWithAddedControlsIsTheToolkitsChooser) {
  RegisterResourceTables(kOptionsTemplates);
  const std::filesystem::path documents = mfd::win32::DocumentsFolder();
  std::filesystem::create_directories(documents);
  OptionsSaveDialog dialog;
  dialog.SetTitle("Save the Scan");
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] { return dialog.DoModal(); },
      [&] {
        auto shown = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog},
                                               mfd::test::kOnScreenWait);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(Eventually([] { return ShownFileChooser() == ShownChooser::kSave; }))
            << "the toolkit's chooser is not shown";
        EXPECT_TRUE(SaveAsTyped("Save the Scan", *shown, "scan")) << "the first Return was not taken";
      },
      std::chrono::seconds(10));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetPathName(), (documents / "scan").string());
}

// The program cancels the save dialog while the toolkit's chooser shows it:
// the chooser leaves the screen.
TEST_F(WxDialogsTest, FileDialogWithAddedControlsCancelledByTheProgramLeavesTheScreen) {
  RegisterResourceTables(kOptionsTemplates);
  OptionsSaveDialog dialog;
  dialog.SetTitle("Save the Cancelled Scan");
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] { return dialog.DoModal(); },
      [&] {
        auto shown = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog},
                                               mfd::test::kOnScreenWait);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(Eventually([] { return ShownFileChooser() == ShownChooser::kSave; }));
        ASSERT_TRUE(mfd::test::WaitUntilActive("Save the Cancelled Scan", std::chrono::seconds(30)));
        ASSERT_TRUE(automation::Click(*shown, IDCANCEL).ok());
        EXPECT_TRUE(Eventually([] { return ShownFileChooser() == ShownChooser::kNone; }))
            << "the chooser stayed on the screen";
      },
      std::chrono::seconds(10));
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(WxDialogsTest, MenuBarAndContextMenuCommandsReachTheWindow) {
  DialogTemplateBuilder b(kTemplateId, "Menus", 160, 90);
  b.Add(kView, "SysListView32", "", 7, 7, 146, 60, WS_VISIBLE | WS_TABSTOP | LVS_REPORT);
  const DialogResource* res = b.get();
  std::atomic<MenuDialog*> shown{nullptr};
  test::RunUi<INT_PTR>(
      [&] {
        MenuDialog d(res);
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplateId, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        const WidgetView top = Shown(*dialog);
        // The bar lies between the frame's top and its client area.
        ASSERT_GT(top.client_y, top.y);
        WidgetView bar = top;
        bar.height = top.client_y - top.y;
        ClickAt(bar, 20);
        ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "100", "Down", "Down", "Return"}).exit_code, 0);
        EXPECT_TRUE(Eventually([&] { return shown.load()->command == kDeleteCommand; }));

        auto view = Controls(*dialog, {kView});
        const WidgetView list = Shown(view[kView].first);
        auto rows = WaitForWidget(view[kView].first, [](const WidgetView& w) { return w.row_height > 0; },
                                  mfd::test::kOnScreenWait);
        ASSERT_TRUE(rows);
        ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(list.x + 30),
                           std::to_string(list.y + rows->first_row_y + rows->row_height / 2), "click",
                           "3"})
                      .exit_code,
                  0);
        ASSERT_TRUE(automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kPopupMenu},
                                              mfd::test::kOnScreenWait));
        ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "100", "Down", "Return"}).exit_code, 0);
        EXPECT_TRUE(Eventually([&] { return shown.load()->command == kCopyCommand; }));
        ASSERT_TRUE(automation::Close(*dialog).ok());
      });
}

// A context menu the model dismisses leaves the screen, so the person's
// next click reaches the dialog rather than closing the menu.
TEST_F(WxDialogsTest, ContextMenuTheModelDismissesLeavesTheScreen) {
  DialogTemplateBuilder b(kTemplateId + 1, "Dismissed Menu", 160, 90);
  b.Add(kView, "SysListView32", "", 7, 7, 146, 50, WS_VISIBLE | WS_TABSTOP | LVS_REPORT)
      .Add(IDCANCEL, "Button", "Cancel", 103, 69, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] {
        MenuDialog d(res);
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplateId + 1, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        Shown(*dialog);
        auto c = Controls(*dialog, {kView, IDCANCEL});
        const WidgetView list = Shown(c[kView].first);
        auto rows = WaitForWidget(c[kView].first, [](const WidgetView& w) { return w.row_height > 0; },
                                  mfd::test::kOnScreenWait);
        ASSERT_TRUE(rows);
        // A loaded machine may miss a click on a list still settling: a
        // person would click again.
        const std::string x = std::to_string(list.x + 30);
        const std::string y = std::to_string(list.y + rows->first_row_y + rows->row_height / 2);
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
          ASSERT_EQ(RunTool({"xdotool", "mousemove", "0", "0", "mousemove", "--sync", x, y, "click", "3"})
                        .exit_code,
                    0);
          opened = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kPopupMenu}).ok();
        }
        ASSERT_TRUE(opened);
        ASSERT_TRUE(Eventually([] { return ContextMenuShown() == std::optional(true); }));
        ASSERT_TRUE(automation::ChooseContextMenuItem(0).ok());  // the model dismisses it
        EXPECT_TRUE(Eventually([] { return ContextMenuShown() == std::optional(false); }));
        ClickAt(Shown(c[IDCANCEL].first));
      });
  EXPECT_EQ(result, IDCANCEL);
}

// A command chosen from the menu bar with the mouse leaves the window
// where the person moved it, though the command gave the bar another shape.
TEST_F(WxDialogsTest, WindowStaysWhereMovedAfterAMouseMenuCommand) {
  DialogTemplateBuilder b(kTemplateId + 2, "Moved Window", 160, 90);
  b.Add(kView, "SysListView32", "", 7, 7, 146, 60, WS_VISIBLE | WS_TABSTOP | LVS_REPORT);
  const DialogResource* res = b.get();
  std::atomic<MenuDialog*> shown{nullptr};
  test::RunUi<INT_PTR>(
      [&] {
        MenuDialog d(res);
        d.grows = true;
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplateId + 2, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        Shown(*dialog);
        const unsigned long window = mfd::test::FindXWindow("Moved Window");
        ASSERT_NE(window, 0u);
        ASSERT_EQ(RunTool({"xdotool", "windowmove", "--sync", std::to_string(window), "420", "300"}).exit_code, 0);
        std::optional<mfd::test::ScreenPlace> moved;
        ASSERT_TRUE(Eventually([&] {
          auto now = mfd::test::PlaceOnScreen(window);
          const bool still = now && moved && now->x == moved->x && now->y == moved->y && now->x >= 420;
          moved = now;
          return still;
        }));
        const WidgetView top = Shown(*dialog);
        ASSERT_EQ(top.client_x, moved->x);
        WidgetView bar = top;
        bar.height = top.client_y - top.y;
        ClickAt(bar, 20);  // File
        ASSERT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu >= 0; }));
        // Open, the menu's first item, just below the bar.
        ASSERT_TRUE(mfd::test::ClickAt(top.x + 40, top.client_y + 12));
        ASSERT_TRUE(Eventually([&] { return shown.load()->command == kOpenCommand; }));
        ASSERT_TRUE(Eventually([&] {
          auto items = automation::GetMenuItem(*dialog, kCopyCommand);
          return items.ok() && items->exists;
        }));

        // Given time to move it back, the frame stays.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto after = mfd::test::PlaceOnScreen(window);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->x, moved->x);
        EXPECT_EQ(after->y, moved->y);
        ASSERT_TRUE(automation::Close(*dialog).ok());
        ASSERT_TRUE(automation::WaitForWindowGone(*dialog, mfd::test::kOnScreenWait).ok());
        ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", "1", "1"}).exit_code, 0);
      });
}

// Escape right after a menu of the bar was opened by a click closes the
// menu, and only the menu.
TEST_F(WxDialogsTest, EscapeClosesAMenuJustOpenedByAClick) {
  DialogTemplateBuilder b(kTemplateId + 3, "Escaped Menu", 160, 90);
  b.Add(kView, "SysListView32", "", 7, 7, 146, 60, WS_VISIBLE | WS_TABSTOP | LVS_REPORT);
  const DialogResource* res = b.get();
  std::atomic<MenuDialog*> shown{nullptr};
  test::RunUi<INT_PTR>(
      [&] {
        MenuDialog d(res);
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplateId + 3, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        const WidgetView top = Shown(*dialog);
        ASSERT_TRUE(mfd::test::WaitUntilActive("Escaped Menu"));
        WidgetView bar = top;
        bar.height = top.client_y - top.y;
        ClickAt(bar, 20);  // File
        ASSERT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu >= 0; }));
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
        EXPECT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu < 0; }))
            << "the menu stayed open";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(automation::GetWindowText(*dialog).ok()) << "Escape closed the window too";
        // The bar still opens its menu and takes a command.
        ClickAt(bar, 20);
        ASSERT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu >= 0; }));
        ASSERT_EQ(RunTool({"xdotool", "key", "--delay", "100", "Down", "Down", "Return"}).exit_code, 0);
        EXPECT_TRUE(Eventually([&] { return shown.load()->command == kDeleteCommand; }));
        ASSERT_TRUE(automation::Close(*dialog).ok());
      });
}

// A window whose View menu ticks the view chosen (its update handler) and
// whose File menu the program greys directly, as a window that follows its
// selection does.
constexpr UINT kLargeCommand = 40011, kDetailsCommand = 40012;
class ViewMenuDialog : public CDialog {
 public:
  explicit ViewMenuDialog(const DialogResource* res) : CDialog(res) {}
  UINT view = kDetailsCommand;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    bar_.CreateMenu();
    auto file = std::make_unique<CMenu>();
    file->CreatePopupMenu();
    file->AppendMenu(MF_STRING, kOpenCommand, "&Open");
    file->AppendMenu(MF_STRING | MF_GRAYED, kDeleteCommand, "&Delete");
    bar_.AppendPopup(std::move(file), "&File");
    auto view_menu = std::make_unique<CMenu>();
    view_menu->CreatePopupMenu();
    view_menu->AppendMenu(MF_STRING, kLargeCommand, "&Large Icons");
    view_menu->AppendMenu(MF_STRING | MF_CHECKED, kDetailsCommand, "&Details");
    bar_.AppendPopup(std::move(view_menu), "&View");
    SetMenu(&bar_);
    return TRUE;
  }
  void OnView(UINT id) { view = id; }
  void OnUpdateView(CCmdUI* ui) { ui->SetCheck(ui->m_nID == view ? 1 : 0); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<ViewMenuDialog>(CDialog::GetMessageMap())
                                      .OnCommandRange(kLargeCommand, kDetailsCommand, &ViewMenuDialog::OnView)
                                      .OnUpdateCommandUI(kLargeCommand, &ViewMenuDialog::OnUpdateView)
                                      .OnUpdateCommandUI(kDetailsCommand, &ViewMenuDialog::OnUpdateView);
    return &map;
  }

 private:
  CMenu bar_;
};

// The toolkit's item of `text` in the menu bar of `top`, as shown.
std::optional<MenuEntry> ShownItem(HWND top, const std::string& text) {
  const auto items = ViewMenuBar(top);
  if (!items) return std::nullopt;
  for (const MenuEntry& item : *items) {
    if (item.text == text) return item;
  }
  return std::nullopt;
}

// The model's item `command` as its menu shows it: ticked, greyed.
bool ShownAsTheModel(HWND top, UINT command, const std::string& text) {
  const auto model = automation::GetMenuItem(top, command);
  const auto shown = ShownItem(top, text);
  return model.ok() && shown && ((shown->flags & MF_CHECKED) != 0) == model->checked &&
         ((shown->flags & MF_GRAYED) == 0) == model->enabled;
}

// A menu opened by a click, or by its Alt key, shows the ticks and greys the
// window has as it opens, however the program set them meanwhile.
TEST_F(WxDialogsTest, MenuShowsTheStateOfTheMomentItOpens) {
  DialogTemplateBuilder b(kTemplateId + 4, "Menu State", 160, 90);
  b.Add(IDCANCEL, "Button", "Cancel", 103, 69, 50, 14, WS_VISIBLE | WS_TABSTOP);
  const DialogResource* res = b.get();
  test::RunUi<INT_PTR>(
      [&] {
        ViewMenuDialog d(res);
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplateId + 4, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        const WidgetView top = Shown(*dialog);
        ASSERT_TRUE(mfd::test::WaitUntilActive("Menu State"));
        // Large Icons is chosen from the menu, and the program enables
        // Delete: neither tells the screen.
        ASSERT_TRUE(automation::ClickMenuItem(*dialog, kLargeCommand).ok());
        ASSERT_TRUE(automation::OnWindowThread(*dialog, [](CWnd& w) {
          w.GetMenu()->EnableMenuItem(kDeleteCommand, MF_BYCOMMAND | MF_ENABLED);
        }).ok());
        WidgetView bar = top;
        bar.height = top.client_y - top.y;
        ClickAt(bar, 60);  // View
        ASSERT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu == 1; }));
        EXPECT_TRUE(Eventually([&] { return ShownAsTheModel(*dialog, kLargeCommand, "&Large Icons"); }))
            << "Large Icons is not ticked";
        EXPECT_TRUE(ShownAsTheModel(*dialog, kDetailsCommand, "&Details")) << "Details is still ticked";
        // As on the platform, only the ticked item draws a mark: no empty
        // box beside Details, as none beside Large Icons before.
        const auto details = ShownItem(*dialog, "&Details");
        ASSERT_TRUE(details);
        EXPECT_EQ(details->flags & kShownWithCheckBox, 0u) << "Details draws an empty check box";
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
        ASSERT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu < 0; }));
        ASSERT_TRUE(mfd::test::PressKeys({"alt+f"}));
        ASSERT_TRUE(Eventually([&] { return ViewWidget(*dialog).value_or(WidgetView{}).open_menu == 0; }));
        EXPECT_TRUE(Eventually([&] { return ShownAsTheModel(*dialog, kDeleteCommand, "&Delete"); }))
            << "Delete is still grey";
        ASSERT_TRUE(mfd::test::PressKeys({"Escape"}));
        ASSERT_TRUE(automation::Close(*dialog).ok());
      });
}

// The name a Save chooser proposes, in each type it can show: the type's
// extension in place of another type's, or added to a name without one; a
// type of no one extension, or a name with an extension of no type, is
// left.
TEST(ChooserTypeName, TheNameCarriesTheExtensionOfTheTypeShown) {
  const ChooserFileTypes types = {{"TIFF (*.tif)", "*.tif"}, {"PDF File (*.pdf)", "*.pdf"},
                                  {"JPEG (*.jpg)", "*.jpg"},  {"All files", "*"},
                                  {"Either", "*.tif;*.tiff"}};
  struct Case {
    std::string name;
    int type;
    std::string proposed;
  };
  const std::vector<Case> cases = {
      {"Letter", 0, "Letter.tif"},        {"Letter", 1, "Letter.pdf"},
      {"Letter", 2, "Letter.jpg"},        {"Letter.tif", 1, "Letter.pdf"},
      {"Letter.TIF", 2, "Letter.jpg"},    {"Letter.pdf", 0, "Letter.tif"},
      {"Letter.pdf", 1, "Letter.pdf"},    {"Report.2024", 1, "Report.2024"},
      {"Letter.tif", 3, "Letter.tif"},    {"Letter", 4, "Letter"},
      {".tif", 1, ".tif"},                {"", 1, ""},
      {"Letter", 5, "Letter"},            {"Letter", -1, "Letter"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOfType(c.name, types, c.type), c.proposed) << c.name << " in type " << c.type;
  }
}

}  // namespace wx_dialogs_test
}  // namespace mfd::ui::wx
