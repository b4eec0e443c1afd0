// The rendering backend on a virtual display: dialogs appear as real
// windows at their template's size, show what the model holds, and input
// from outside the process (xdotool, the close protocol) reaches the model
// as automation's messages.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_backend_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mfd::test::RunTool;

constexpr UINT kTemplateId = 4100;
constexpr char kTitle[] = "Backend Test";
constexpr int kLabel = 100, kName = 101, kPassword = 102, kNotes = 103, kRemember = 104,
              kOne = 105, kTwo = 106, kGroup = 107, kList = 108, kDrop = 109, kProgress = 110,
              kApply = 111;

// The one dialog of these tests: every basic control kind.
class TestDialog : public CDialog {
 public:
  explicit TestDialog(const DialogResource* res) : CDialog(res) {}
  std::atomic<int> applied{0};
  std::atomic<int> name_changes{0};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(kName, "set by the model");
    SetDlgItemText(kNotes, "line one\r\nline two");
    CheckDlgButton(kRemember, BST_CHECKED);
    CheckRadioButton(kOne, kTwo, kTwo);
    for (const char* row : {"alpha", "beta", "gamma"}) {
      static_cast<CListBox*>(GetDlgItem(kList))->AddString(row);
      static_cast<CComboBox*>(GetDlgItem(kDrop))->AddString(row);
    }
    static_cast<CComboBox*>(GetDlgItem(kDrop))->SetCurSel(2);
    auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(kProgress));
    progress->SetRange32(0, 200);
    progress->SetPos(50);
    return TRUE;
  }
  void OnApply() { ++applied; }
  void OnNameChange() { ++name_changes; }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<TestDialog>(CDialog::GetMessageMap())
                                      .OnCommand(kApply, &TestDialog::OnApply)
                                      .OnControl(EN_CHANGE, kName, &TestDialog::OnNameChange);
    return &map;
  }
};

DialogTemplateBuilder MakeTemplate() {
  DialogTemplateBuilder b(kTemplateId, kTitle, 260, 150);
  b.Add(kLabel, "Static", "&Name:", 7, 9, 40, 8, WS_VISIBLE | SS_LEFT)
      .Add(kName, "Edit", "", 50, 7, 100, 14, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL)
      .Add(kPassword, "Edit", "", 50, 25, 100, 14, WS_VISIBLE | WS_TABSTOP | ES_PASSWORD)
      .Add(kNotes, "Edit", "", 160, 7, 90, 40, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN)
      .Add(kGroup, "Button", "Options", 7, 42, 140, 34, WS_VISIBLE | BS_GROUPBOX)
      .Add(kRemember, "Button", "&Remember", 12, 52, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX)
      .Add(kOne, "Button", "One", 80, 52, 30, 10, WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON)
      .Add(kTwo, "Button", "Two", 80, 63, 30, 10, WS_VISIBLE | BS_AUTORADIOBUTTON)
      .Add(kList, "ListBox", "", 7, 80, 80, 50, WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY)
      .Add(kDrop, "ComboBox", "", 100, 80, 80, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST)
      .Add(kProgress, "msctls_progress32", "", 100, 100, 150, 10, WS_VISIBLE)
      .Add(IDOK, "Button", "OK", 90, 130, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 145, 130, 50, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(kApply, "Button", "&Apply", 200, 130, 50, 14, WS_VISIBLE | WS_TABSTOP);
  return b;
}

class WxBackendTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(WxBackendTest, DialogShowsTheModelAtTheTemplatesSize) {
  DialogTemplateBuilder b = MakeTemplate();
  const DialogResource* res = b.get();
  INT_PTR result = test::RunUi<INT_PTR>([&] { TestDialog d(res); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kTemplateId, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    RECT frame{};
    ASSERT_TRUE(automation::OnWindowThread(*dialog, [&](CWnd& w) { w.GetWindowRect(&frame); }).ok());
    WidgetView top = Shown(*dialog);
    EXPECT_EQ(top.text, kTitle);
    EXPECT_EQ(top.client_width, frame.right - frame.left);
    EXPECT_EQ(top.client_height, frame.bottom - frame.top);

    const std::vector<int> ids{kLabel, kName, kPassword, kNotes, kGroup, kRemember, kOne,
                               kTwo,   kList, kDrop,     kProgress, IDOK, IDCANCEL, kApply};
    // A drop-down list is as tall as its open list in the model; closed,
    // the widget is as tall as the model's closed box.
    ExpectPlacedAsTheModel(*dialog, ids, /*own_height=*/{kDrop});

    struct Expected {
      int id;
      std::string text;
      std::vector<std::string> items;
      int selection;
      int value;
    } expected[] = {
        {kLabel, "&Name:", {}, -1, 0},
        {kName, "set by the model", {}, -1, 0},
        {kNotes, "line one\nline two", {}, -1, 0},
        {kRemember, "&Remember", {}, -1, 1},
        {kOne, "One", {}, -1, 0},
        {kTwo, "Two", {}, -1, 1},
        {kList, "", {"alpha", "beta", "gamma"}, -1, 0},
        {kDrop, "", {"alpha", "beta", "gamma"}, 2, 0},
        {kProgress, "", {}, -1, 50},
        {kApply, "&Apply", {}, -1, 0},
    };
    auto controls = Controls(*dialog, ids);
    for (const Expected& e : expected) {
      SCOPED_TRACE("control " + std::to_string(e.id));
      auto v = ViewWidget(controls[e.id].first);
      ASSERT_TRUE(v);
      if (!e.text.empty()) {
        EXPECT_EQ(v->text, e.text);
      }
      EXPECT_EQ(v->items, e.items);
      if (!e.items.empty()) {
        EXPECT_EQ(v->selection, e.selection);
      }
      EXPECT_EQ(v->value, e.value);
    }
    EXPECT_EQ(ViewWidget(controls[kProgress].first)->range, 200);

    // For people to look at (KEEP_TEST_SANDBOX keeps it), never compared
    // byte for byte.
    const fs::path shot = mfd::test::SandboxDir() / "basic_controls.png";
    EXPECT_EQ(RunTool({"import", "-window", "root", shot.string()}).exit_code, 0);

    ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  });
  EXPECT_EQ(result, IDCANCEL);
}

// A model change after the dialog is up reaches the widget.
TEST_F(WxBackendTest, ModelChangesAppearInTheWidgets) {
  DialogTemplateBuilder b = MakeTemplate();
  const DialogResource* res = b.get();
  test::RunUi<INT_PTR>([&] { TestDialog d(res); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kTemplateId, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    auto controls = Controls(*dialog, {kName, kList, kRemember, kProgress, kApply});
    Shown(*dialog);
    ASSERT_TRUE(automation::OnWindowThread(*dialog, [](CWnd& w) {
      w.SetDlgItemText(kName, "changed");
      static_cast<CListBox*>(w.GetDlgItem(kList))->DeleteString(0);
      static_cast<CListBox*>(w.GetDlgItem(kList))->SetCurSel(1);
      w.CheckDlgButton(kRemember, BST_UNCHECKED);
      static_cast<CProgressCtrl*>(w.GetDlgItem(kProgress))->SetPos(150);
      w.GetDlgItem(kApply)->EnableWindow(FALSE);
    }).ok());
    EXPECT_TRUE(WaitForWidget(controls[kName].first, [](const WidgetView& v) { return v.text == "changed"; },
                              mfd::test::kOnScreenWait));
    EXPECT_TRUE(WaitForWidget(controls[kList].first, [](const WidgetView& v) {
      return v.items == std::vector<std::string>{"beta", "gamma"} && v.selection == 1;
    }, mfd::test::kOnScreenWait));
    EXPECT_TRUE(WaitForWidget(controls[kRemember].first, [](const WidgetView& v) { return v.value == 0; },
                              mfd::test::kOnScreenWait));
    EXPECT_TRUE(WaitForWidget(controls[kProgress].first, [](const WidgetView& v) { return v.value == 150; },
                              mfd::test::kOnScreenWait));
    EXPECT_TRUE(WaitForWidget(controls[kApply].first, [](const WidgetView& v) { return !v.enabled; },
                              mfd::test::kOnScreenWait));
    ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  });
}

TEST_F(WxBackendTest, InputFromOutsideReachesTheModel) {
  DialogTemplateBuilder b = MakeTemplate();
  const DialogResource* res = b.get();
  std::atomic<TestDialog*> shown{nullptr};
  INT_PTR result = test::RunUi<INT_PTR>(
      [&] {
        TestDialog d(res);
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kTemplateId, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        auto controls = Controls(*dialog, {kName, kList, kApply});
        Shown(*dialog);
        const unsigned long window = mfd::test::FindXWindow(kTitle);
        ASSERT_NE(window, 0u);
        ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}).exit_code, 0);

        // A click on a button reaches its BN_CLICKED handler.
        ClickAt(Shown(controls[kApply].first));
        EXPECT_TRUE(Eventually([&] { return shown.load()->applied == 1; }));

        // Typed text reaches the edit's model text, with EN_CHANGE.
        ClickAt(Shown(controls[kName].first));
        const int changes_before = shown.load()->name_changes;
        ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+a", "BackSpace"}).exit_code, 0);
        ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "20", "typed"}).exit_code, 0);
        EXPECT_TRUE(Eventually([&] {
          auto text = automation::GetText(*dialog, kName);
          return text.ok() && *text == "typed";
        }));
        EXPECT_GT(shown.load()->name_changes, changes_before);

        // A row clicked becomes the model's selection.
        ClickAt(Shown(controls[kList].first), -1, 6);
        EXPECT_TRUE(Eventually([&] {
          auto selected = automation::GetSelection(*dialog, kList);
          return selected.ok() && *selected == 0;
        }));

        // Escape ends the dialog with IDCANCEL.
        ASSERT_EQ(RunTool({"xdotool", "key", "Escape"}).exit_code, 0);
      });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(WxBackendTest, CloseBoxEndsAModalDialogWithCancel) {
  DialogTemplateBuilder b = MakeTemplate();
  const DialogResource* res = b.get();
  INT_PTR result = test::RunUi<INT_PTR>([&] { TestDialog d(res); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kTemplateId, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    Shown(*dialog);
    const unsigned long window = mfd::test::FindXWindow(kTitle);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(mfd::test::SendCloseRequest(window));
  });
  EXPECT_EQ(result, IDCANCEL);
}

// The backend a process gets: the rendering one only with a display and
// without UI_BACKEND=headless; GTK is never loaded otherwise.
TEST_F(WxBackendTest, BackendChoiceAndNoToolkitWhenHeadless) {
  const std::string probe = (mfd::test::ProgramDir() / "ui_backend_probe").string();
  const std::string display = std::string("DISPLAY=") + ::getenv("DISPLAY");
  struct Case {
    std::vector<std::string> env;
    const char* output;
  } cases[] = {
      {{"-u", "DISPLAY", "UI_BACKEND=wx"}, "headless 0\n"},  // no display
      {{display, "UI_BACKEND=headless"}, "headless 0\n"},
      {{display, "UI_BACKEND=wx"}, "wx 1\n"},
      {{"-u", "UI_BACKEND", display}, "wx 1\n"},
      {{"DISPLAY=:9999", "UI_BACKEND=wx"}, "headless 1\n"},  // no such display: falls back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    std::vector<std::string> argv{"env", "-u", "WAYLAND_DISPLAY"};
    argv.insert(argv.end(), c.env.begin(), c.env.end());
    argv.push_back(probe);
    // Generous: the probe starts the toolkit, slow on a loaded machine.
    mfd::test::ToolRun run = RunTool(argv, std::chrono::seconds(60));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, c.output);
  }
  // The fallback says why, in one trace line.
  mfd::test::ToolRun traced = RunTool({"sh", "-c", "DISPLAY=:9999 UI_BACKEND=wx TRACE=1 " + probe + " 2>&1 >/dev/null"},
                                      std::chrono::seconds(60));
  EXPECT_NE(traced.output.find("dialogs run headless"), std::string::npos) << traced.output;
}

// A process ends promptly and cleanly while its window is busy as it exits
// (its menu bar rebuilt without pause, its context menu open), whichever
// thread started the backend.
TEST_F(WxBackendTest, ProcessEndsPromptlyWhileItsWindowIsBusy) {
  const std::string probe = (mfd::test::ProgramDir() / "busy_exit_probe").string();
  const char* starters[] = {"main", "window"};
  // Side by side, as each starts the toolkit, slow on a loaded machine; each
  // on a display of its own, as one probe's open menu holds its display's
  // pointer grab, and the other's menu would then never show.
  mfd::test::XvfbDisplay displays[std::size(starters)];
  std::vector<std::future<mfd::test::ToolRun>> runs;
  for (std::size_t i = 0; i < std::size(starters); ++i) {
    ASSERT_TRUE(displays[i].StartAside());
    const std::string command = "DISPLAY=" + displays[i].name() + " " + probe + " " + starters[i] + " 2>&1";
    runs.push_back(std::async(std::launch::async, [command] {
      return RunTool({"sh", "-c", command}, std::chrono::seconds(150));
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(starters[i]);
    const mfd::test::ToolRun run = runs[i].get();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("ready\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("did not end"), std::string::npos) << run.output;
  }
}

}  // namespace wx_backend_test
}  // namespace mfd::ui::wx
