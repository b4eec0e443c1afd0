// Keyboard focus under a window manager, driven as a person does: after a
// message box, a child dialog, work that disabled the focused control and a
// wizard's page change, and in a dialog just opened, Return and Escape work
// at once (no Tab, no click first) and the control the model has focused
// holds the toolkit's focus; text typed at once after a dialog opens or a
// box closes, and Tab after a sheet's Apply, go where the focus is.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_focus_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::PressKeys;
using mfd::test::WaitUntilActive;

constexpr char kTitle[] = "Focus Owner";
constexpr UINT kOwnerTemplate = 4600, kChildTemplate = 4601, kFirstPage = 4602;
constexpr int kEdit = 601, kAsk = 602, kChild = 603, kWork = 604, kPageEdit = 610;
constexpr UINT_PTR kWorkTimer = 1;

const DialogResource* ChildTemplate() {
  static DialogTemplateBuilder b = [] {
    DialogTemplateBuilder child(kChildTemplate, "Focus Child", 120, 50);
    child.Add(IDOK, "Button", "OK", 10, 30, 45, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 65, 30, 45, 14, WS_VISIBLE | WS_TABSTOP);
    return child;
  }();
  return b.get();
}

// An edit box, buttons that open a message box, a child dialog or start
// work (its own button and the edit box disabled for a moment, then the
// focus put on the edit box), and OK (the default) and Cancel.
class OwnerDialog : public CDialog {
 public:
  explicit OwnerDialog(const DialogResource* res) : CDialog(res) {}
  std::atomic<int> boxes{0}, children{0}, works{0};

 protected:
  void OnAsk() {
    MessageBox(m_hWnd, "Go on?", "Focus Question", MB_OKCANCEL);
    ++boxes;
  }
  void OnChild() {
    CDialog child(ChildTemplate(), this);
    child.DoModal();
    ++children;
  }
  void OnWork() {
    GetDlgItem(kWork)->EnableWindow(FALSE);
    GetDlgItem(kEdit)->EnableWindow(FALSE);
    SetTimer(kWorkTimer, 300, nullptr);
  }
  void OnTimer(UINT_PTR) {
    KillTimer(kWorkTimer);
    GetDlgItem(kWork)->EnableWindow(TRUE);
    GetDlgItem(kEdit)->EnableWindow(TRUE);
    GotoDlgCtrl(GetDlgItem(kEdit));
    ++works;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<OwnerDialog>(CDialog::GetMessageMap())
                                      .OnCommand(kAsk, &OwnerDialog::OnAsk)
                                      .OnCommand(kChild, &OwnerDialog::OnChild)
                                      .OnCommand(kWork, &OwnerDialog::OnWork)
                                      .OnTimer(&OwnerDialog::OnTimer);
    return &map;
  }
};

const DialogResource* OwnerTemplate() {
  static DialogTemplateBuilder b = [] {
    DialogTemplateBuilder owner(kOwnerTemplate, kTitle, 200, 90);
    owner.Add(kEdit, "Edit", "", 7, 7, 100, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
        .Add(kAsk, "Button", "Ask", 7, 30, 50, 14, WS_VISIBLE | WS_TABSTOP)
        .Add(kChild, "Button", "Child", 62, 30, 50, 14, WS_VISIBLE | WS_TABSTOP)
        .Add(kWork, "Button", "Work", 117, 30, 50, 14, WS_VISIBLE | WS_TABSTOP)
        .Add(IDOK, "Button", "OK", 90, 69, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 143, 69, 50, 14, WS_VISIBLE | WS_TABSTOP);
    return owner;
  }();
  return b.get();
}

// The model has focused `control` of `dialog`, and its widget holds the
// focus of the active window.
void ExpectFocusShown(HWND dialog, HWND control) {
  auto focused = [&] {
    bool on = false;
    EXPECT_TRUE(automation::OnWindowThread(dialog, [&](CWnd&) {
      on = CWnd::GetFocus() != nullptr && CWnd::GetFocus()->m_hWnd == control;
    }).ok());
    return on;
  };
  EXPECT_TRUE(Eventually(focused)) << "the model's focus is elsewhere";
  EXPECT_TRUE(WaitForWidget(control, [](const WidgetView& v) { return v.focused && v.active; },
                            mfd::test::kOnScreenWait))
      << "the focused control's widget has no keyboard focus";
}

void ExpectFocusShown(HWND dialog, int id) { ExpectFocusShown(dialog, Controls(dialog, {id})[id].first); }

struct FocusCase {
  const char* name;
  int button;  // what the person clicks first
  // What the person does in the window that comes (none: nothing comes).
  const char* window;
  const char* answer_key;
  int focused_after;  // the control the focus comes back to
  const char* key;    // pressed in the owner then
  INT_PTR result;
};

void PrintTo(const FocusCase& c, std::ostream* out) { *out << c.name; }

class WxFocusTest : public testing::TestWithParam<FocusCase> {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_P(WxFocusTest, ReturnAndEscapeWorkAtOnce) {
  const FocusCase& c = GetParam();
  std::atomic<OwnerDialog*> shown{nullptr};
  const INT_PTR result = test::RunUi<INT_PTR>(
      [&] {
        OwnerDialog d(OwnerTemplate());
        shown = &d;
        return d.DoModal();
      },
      [&] {
        auto dialog = automation::WaitForDialog(kOwnerTemplate, mfd::test::kOnScreenWait);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(WaitUntilActive(kTitle, mfd::test::kOnScreenWait));
        ExpectFocusShown(*dialog, kEdit);  // the first tab stop
        ClickAt(Shown(Controls(*dialog, {c.button})[c.button].first));
        if (c.window != nullptr) {
          ASSERT_TRUE(WaitUntilActive(c.window, mfd::test::kOnScreenWait));
          ASSERT_TRUE(PressKeys({c.answer_key}));
          ASSERT_TRUE(WaitUntilActive(kTitle, mfd::test::kOnScreenWait));
        }
        ASSERT_TRUE(Eventually([&] {
          OwnerDialog* d = shown.load();
          return d->boxes + d->children + d->works == 1;
        }));
        ExpectFocusShown(*dialog, c.focused_after);
        ASSERT_TRUE(PressKeys({c.key}));
      },
      std::chrono::seconds(20));
  EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WxFocusTest,
    testing::Values(FocusCase{"AfterMessageBox", kAsk, "Focus Question", "Return", kAsk, "Escape", IDCANCEL},
                    FocusCase{"AfterChildDialog", kChild, "Focus Child", "Escape", kChild, "Escape", IDCANCEL},
                    // The work put the focus on the edit box: Return is the default button's.
                    FocusCase{"AfterWork", kWork, nullptr, nullptr, kEdit, "Return", IDOK}),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

// A wizard's page with one edit box.
class EditPage : public CPropertyPage {
 public:
  explicit EditPage(UINT id, DWORD buttons) : CPropertyPage(id), buttons_(buttons) {}

 protected:
  BOOL OnSetActive() override {
    GetSheet()->SetWizardButtons(buttons_);
    return TRUE;
  }

 private:
  DWORD buttons_;
};

const ControlResource kPageControls[] = {
    {.id = kPageEdit, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12, .style = WS_VISIBLE | WS_TABSTOP},
};
const DialogResource kPages[] = {
    {.id = kFirstPage, .caption = "First", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
    {.id = kFirstPage + 1, .caption = "Second", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
};
struct Registration {
  Registration() { RegisterResourceTables(kPages); }
};
const Registration kRegistration;

// Return on the first page (Next, the default) goes to the second, whose
// edit box then has the focus, and Escape cancels at once.
TEST(WxWizardFocusTest, PageChangeFocusesTheNewPage) {
  UseVirtualDisplay();
  EditPage first(kFirstPage, PSWIZB_NEXT), second(kFirstPage + 1, PSWIZB_BACK | PSWIZB_NEXT);
  CPropertySheet sheet("Focus Wizard");
  sheet.SetWizardMode();
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  const INT_PTR result = test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Focus Wizard", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(WaitUntilActive("Focus Wizard", mfd::test::kOnScreenWait));
    auto field = [&](EditPage& page) {
      HWND edit = nullptr;
      EXPECT_TRUE(automation::OnWindowThread(*hwnd, [&](CWnd&) {
        edit = page.m_hWnd != nullptr ? page.GetDlgItem(kPageEdit)->m_hWnd : nullptr;
      }).ok());
      return edit;
    };
    ExpectFocusShown(*hwnd, field(first));
    ASSERT_TRUE(PressKeys({"Return"}));
    ASSERT_TRUE(Eventually([&] { return field(second) != nullptr; }));
    ExpectFocusShown(*hwnd, field(second));
    ASSERT_TRUE(PressKeys({"Escape"}));
  });
  EXPECT_EQ(result, IDCANCEL);
}

// Two fields and OK: OK warns with a box while the fields are the same and
// then puts the focus on the first, the field in error, as a range check
// does; OK pressed once they differ ends the dialog.
class RangeDialog : public CDialog {
 public:
  explicit RangeDialog(const DialogResource* res) : CDialog(res) {}
  std::atomic<int> warnings{0};

 protected:
  void OnOK() override {
    if (GetDlgItemText(kFrom) == GetDlgItemText(kTo)) {
      MessageBox(m_hWnd, "From must come before To.", "Range Warning", MB_ICONWARNING);
      GotoDlgCtrl(GetDlgItem(kFrom));
      ++warnings;
      return;
    }
    CDialog::OnOK();
  }

 public:
  static constexpr int kFrom = 620, kTo = 621;
};

TEST(WxRangeFocusTest, AfterAWarningTheFieldInErrorHoldsTheFocus) {
  UseVirtualDisplay();
  DialogTemplateBuilder b(kOwnerTemplate + 10, "Range Owner", 200, 60);
  b.Add(RangeDialog::kFrom, "Edit", "", 7, 7, 80, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
      .Add(RangeDialog::kTo, "Edit", "", 100, 7, 80, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
      .Add(IDOK, "Button", "OK", 90, 40, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 143, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
  // The toolkit's refocus raced the model's move: it went wrong about one
  // time in three.
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    std::atomic<RangeDialog*> shown{nullptr};
    const INT_PTR result = test::RunUi<INT_PTR>(
        [&] {
          RangeDialog d(b.get());
          shown = &d;
          return d.DoModal();
        },
        [&] {
          auto dialog = automation::WaitForDialog(kOwnerTemplate + 10, mfd::test::kOnScreenWait);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive("Range Owner", mfd::test::kOnScreenWait));
          ExpectFocusShown(*dialog, RangeDialog::kFrom);
          // The person is in To when Return presses OK.
          ASSERT_TRUE(PressKeys({"Tab"}));
          ExpectFocusShown(*dialog, RangeDialog::kTo);
          ASSERT_TRUE(PressKeys({"Return"}));
          ASSERT_TRUE(WaitUntilActive("Range Warning", mfd::test::kOnScreenWait));
          ASSERT_TRUE(PressKeys({"Return"}));
          ASSERT_TRUE(Eventually([&] { return shown.load()->warnings == 1; }));
          ASSERT_TRUE(WaitUntilActive("Range Owner", mfd::test::kOnScreenWait));
          ExpectFocusShown(*dialog, RangeDialog::kFrom);
          // Typed text goes to From.
          ASSERT_TRUE(mfd::test::TypeText("1"));
          EXPECT_TRUE(Eventually([&] { return *automation::GetText(*dialog, RangeDialog::kFrom) == "1"; }));
          ASSERT_TRUE(PressKeys({"Return"}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(result, IDOK);
  }
}

// A dialog whose program puts the focus on its third button, either while
// it starts (WM_INITDIALOG answering FALSE) or once it shows (WM_SHOWWINDOW,
// as a question whose safe answer is not its first button does).
class ThirdButtonDialog : public CDialog {
 public:
  ThirdButtonDialog(const DialogResource* res, bool on_show, CWnd* owner)
      : CDialog(res, owner), on_show_(on_show) {}
  static constexpr int kFirst = 631, kSecond = 632, kThird = 633;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (on_show_) return TRUE;
    GotoDlgCtrl(GetDlgItem(kThird));
    return FALSE;
  }
  LRESULT OnShowWindow(WPARAM shown, LPARAM) {
    const LRESULT result = Default();
    if (on_show_ && shown != 0) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(kThird)->m_hWnd), TRUE);
    return result;
  }
  void OnFirst() { EndDialog(kFirst); }
  void OnSecond() { EndDialog(kSecond); }
  void OnThird() { EndDialog(kThird); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<ThirdButtonDialog>(CDialog::GetMessageMap())
                                      .OnMessage(WM_SHOWWINDOW, &ThirdButtonDialog::OnShowWindow)
                                      .OnCommand(kFirst, &ThirdButtonDialog::OnFirst)
                                      .OnCommand(kSecond, &ThirdButtonDialog::OnSecond)
                                      .OnCommand(kThird, &ThirdButtonDialog::OnThird);
    return &map;
  }

 private:
  bool on_show_;
};

// A window that asks at once once it has started (as a download's progress
// window asks whether to replace a file), and ends with the answer: its own
// activation and the question's come close together.
class AskingOwner : public CDialog {
 public:
  AskingOwner(const DialogResource* res, const DialogResource* question, bool on_show)
      : CDialog(res), question_(question), on_show_(on_show) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(kAskNow, 0, 0);
    return TRUE;
  }
  LRESULT OnAskNow(WPARAM, LPARAM) {
    ThirdButtonDialog question(question_, on_show_, this);
    EndDialog(static_cast<int>(question.DoModal()));
    return 0;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<AskingOwner>(CDialog::GetMessageMap()).OnMessage(kAskNow, &AskingOwner::OnAskNow);
    return &map;
  }

 private:
  static constexpr UINT kAskNow = WM_APP + 1;
  const DialogResource* question_;
  bool on_show_;
};

// A newly shown dialog has the focus its program set, not the toolkit's
// first button, every time it opens (the toolkit's refocus of the window
// that opened it, and its own first focus on showing, raced the program's),
// and Return presses that button.
TEST(WxShowFocusTest, ANewDialogShowsTheFocusItsProgramSet) {
  UseVirtualDisplay();
  constexpr UINT kShowTemplate = 4630, kAskingTemplate = 4631;
  constexpr char kShowTitle[] = "Show Focus";
  using D = ThirdButtonDialog;
  DialogTemplateBuilder question(kShowTemplate, kShowTitle, 200, 40);
  question.Add(D::kFirst, "Button", "First", 7, 20, 45, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(D::kSecond, "Button", "Second", 57, 20, 45, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(D::kThird, "Button", "Third", 107, 20, 45, 14, WS_VISIBLE | WS_TABSTOP)
      .Add(IDCANCEL, "Button", "Cancel", 150, 20, 45, 14, WS_VISIBLE | WS_TABSTOP);
  DialogTemplateBuilder owner(kAskingTemplate, "Show Focus Owner", 220, 60);
  owner.Add(IDCANCEL, "Button", "Stop", 80, 30, 50, 14, WS_VISIBLE | WS_TABSTOP);
  for (const bool on_show : {false, true}) {
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(testing::Message() << (on_show ? "focus set on showing" : "focus set on starting")
                                      << ", opened " << run + 1 << " times");
      const INT_PTR result = test::RunUi<INT_PTR>(
          [&] {
            AskingOwner d(owner.get(), question.get(), on_show);
            return d.DoModal();
          },
          [&] {
            auto dialog = automation::WaitForDialog(kShowTemplate, mfd::test::kOnScreenWait);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(WaitUntilActive(kShowTitle, mfd::test::kOnScreenWait));
            ExpectFocusShown(*dialog, D::kThird);
            ASSERT_TRUE(PressKeys({"Return"}));
          },
          std::chrono::seconds(20));
      EXPECT_EQ(result, D::kThird);
    }
  }
}

// A click on a radio button is where Tab goes on from: the next tab stop
// after the clicked button's group, and Shift+Tab the one before it.
TEST(WxRadioFocusTest, TabGoesOnFromAClickedRadioButton) {
  UseVirtualDisplay();
  constexpr UINT kRadioTemplate = 4620;
  constexpr char kRadioTitle[] = "Radio Owner";
  constexpr int kName = 621, kFine = 622, kStandard = 623, kCopies = 624;
  DialogTemplateBuilder b(kRadioTemplate, kRadioTitle, 200, 80);
  b.Add(kName, "Edit", "", 7, 7, 100, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
      .Add(kFine, "Button", "Fine", 7, 26, 60, 12, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON)
      .Add(kStandard, "Button", "Standard", 7, 40, 60, 12, WS_VISIBLE | BS_AUTORADIOBUTTON)
      .Add(kCopies, "Edit", "", 80, 26, 60, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_GROUP)
      .Add(IDCANCEL, "Button", "Cancel", 143, 60, 50, 14, WS_VISIBLE | WS_TABSTOP);
  test::RunUi<INT_PTR>([&] { CDialog d(b.get()); return d.DoModal(); }, [&] {
    auto dialog = automation::WaitForDialog(kRadioTemplate, mfd::test::kOnScreenWait);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntilActive(kRadioTitle, mfd::test::kOnScreenWait));
    ExpectFocusShown(*dialog, kName);
    ClickAt(Shown(Controls(*dialog, {kStandard})[kStandard].first));
    EXPECT_TRUE(Eventually([&] { return *automation::GetCheck(*dialog, kStandard) == 1; }));
    {
      SCOPED_TRACE("clicked");
      ExpectFocusShown(*dialog, kStandard);
    }
    ASSERT_TRUE(PressKeys({"Tab"}));
    {
      SCOPED_TRACE("Tab");
      ExpectFocusShown(*dialog, kCopies);
    }
    ClickAt(Shown(Controls(*dialog, {kStandard})[kStandard].first));
    {
      SCOPED_TRACE("clicked again");
      ExpectFocusShown(*dialog, kStandard);
    }
    ASSERT_TRUE(PressKeys({"shift+Tab"}));
    SCOPED_TRACE("Shift+Tab");
    ExpectFocusShown(*dialog, kName);
    ASSERT_TRUE(automation::Click(*dialog, IDCANCEL).ok());
  });
}

// A person types the moment a dialog shows: the text reaches its first
// field (a disabled one passed over), every time it opens.
TEST(WxOpenFocusTest, TypingRightAfterOpenGoesToTheFirstField) {
  UseVirtualDisplay();
  constexpr UINT kOpenTemplate = 4640;
  constexpr int kName = 641, kPlace = 642;
  for (const bool first_disabled : {false, true}) {
    const std::string title = first_disabled ? "Open Typing Disabled" : "Open Typing";
    DialogTemplateBuilder b(kOpenTemplate, title, 200, 70);
    b.Add(-1, "Static", "&Name:", 7, 9, 30, 8, WS_VISIBLE)
        .Add(kName, "Edit", "", 40, 7, 100, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER | (first_disabled ? WS_DISABLED : 0))
        .Add(kPlace, "Edit", "", 40, 25, 100, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
        .Add(IDOK, "Button", "OK", 90, 49, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 143, 49, 50, 14, WS_VISIBLE | WS_TABSTOP);
    const int field = first_disabled ? kPlace : kName;
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(testing::Message() << title << ", opened " << run + 1 << " times");
      const INT_PTR result = test::RunUi<INT_PTR>(
          [&] {
            CDialog d(b.get());
            return d.DoModal();
          },
          [&] {
            auto dialog = automation::WaitForDialog(kOpenTemplate, mfd::test::kOnScreenWait);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(WaitUntilActive(title, mfd::test::kOnScreenWait));
            ASSERT_TRUE(mfd::test::TypeText("abc"));
            EXPECT_TRUE(Eventually([&] {
              auto text = automation::GetText(*dialog, field);
              return text.ok() && *text == "abc";
            })) << "the typed text is elsewhere";
            ExpectFocusShown(*dialog, field);
            ASSERT_TRUE(PressKeys({"Escape"}));
          },
          std::chrono::seconds(20));
      EXPECT_EQ(result, IDCANCEL);
    }
  }
}

// A sheet's page whose field's changes enable Apply.
class ChangingPage : public CPropertyPage {
 public:
  explicit ChangingPage(UINT id) : CPropertyPage(id) {}
  std::atomic<int> applied{0};

 protected:
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<ChangingPage>(CPropertyPage::GetMessageMap())
                                      .OnControl(EN_CHANGE, kPageEdit, &ChangingPage::OnChange);
    return &map;
  }

 private:
  void OnChange() { SetModified(TRUE); }
};

// Apply pressed with Space disables itself: the focus is on OK then, and
// Tab goes on from there to Cancel, which Return presses.
TEST(WxApplyFocusTest, TabAfterApplyGoesOnFromOk) {
  UseVirtualDisplay();
  ChangingPage page(kFirstPage);
  CPropertySheet sheet("Apply Focus Sheet");
  sheet.AddPage(&page);
  const INT_PTR result = test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Apply Focus Sheet", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(WaitUntilActive("Apply Focus Sheet", mfd::test::kOnScreenWait));
    HWND field = nullptr;
    ASSERT_TRUE(automation::OnWindowThread(*hwnd, [&](CWnd&) { field = page.GetDlgItem(kPageEdit)->m_hWnd; }).ok());
    ExpectFocusShown(*hwnd, field);
    ASSERT_TRUE(mfd::test::TypeText("a"));
    ASSERT_TRUE(Eventually([&] { return *automation::IsEnabled(*hwnd, ID_APPLY_NOW); }));
    ASSERT_TRUE(PressKeys({"shift+Tab"}));
    ExpectFocusShown(*hwnd, ID_APPLY_NOW);
    ASSERT_TRUE(PressKeys({"space"}));
    ASSERT_TRUE(Eventually([&] { return page.applied == 1; }));
    EXPECT_FALSE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
    ExpectFocusShown(*hwnd, IDOK);
    ASSERT_TRUE(PressKeys({"Tab"}));
    ExpectFocusShown(*hwnd, IDCANCEL);
    ASSERT_TRUE(PressKeys({"Return"}));
  });
  EXPECT_EQ(result, IDCANCEL);
}

// OK only warns with a box, owned by the dialog or by nothing, and leaves
// the focus where it is: typed at once once the box is gone, the text
// goes to the field the person was in.
class WarningDialog : public CDialog {
 public:
  WarningDialog(const DialogResource* res, bool owned) : CDialog(res), owned_(owned) {}
  std::atomic<int> warnings{0};
  static constexpr int kFrom = 651, kTo = 652;

 protected:
  void OnOK() override {
    MessageBox(owned_ ? m_hWnd : nullptr, "Not yet.", "Typing Warning", MB_ICONWARNING);
    ++warnings;
  }

 private:
  bool owned_;
};

TEST(WxBoxFocusTest, TypingAfterAMessageBoxClosesGoesToTheFieldBefore) {
  UseVirtualDisplay();
  constexpr UINT kWarningTemplate = 4650;
  using D = WarningDialog;
  for (const bool owned : {true, false}) {
    const std::string title = owned ? "Typing Owner" : "Typing Owner Unowned";
    SCOPED_TRACE(title);
    DialogTemplateBuilder b(kWarningTemplate, title, 200, 60);
    b.Add(D::kFrom, "Edit", "", 7, 7, 80, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
        .Add(D::kTo, "Edit", "", 100, 7, 80, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER)
        .Add(IDOK, "Button", "OK", 90, 40, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 143, 40, 50, 14, WS_VISIBLE | WS_TABSTOP);
    std::atomic<D*> shown{nullptr};
    const INT_PTR result = test::RunUi<INT_PTR>(
        [&] {
          D d(b.get(), owned);
          shown = &d;
          return d.DoModal();
        },
        [&] {
          auto dialog = automation::WaitForDialog(kWarningTemplate, mfd::test::kOnScreenWait);
          ASSERT_TRUE(dialog);
          ASSERT_TRUE(WaitUntilActive(title, mfd::test::kOnScreenWait));
          ExpectFocusShown(*dialog, D::kFrom);
          ASSERT_TRUE(PressKeys({"Tab"}));
          ExpectFocusShown(*dialog, D::kTo);
          ASSERT_TRUE(PressKeys({"Return"}));
          ASSERT_TRUE(WaitUntilActive("Typing Warning", mfd::test::kOnScreenWait));
          ASSERT_TRUE(PressKeys({"Return"}));
          ASSERT_TRUE(WaitUntilActive(title, mfd::test::kOnScreenWait));
          ASSERT_TRUE(mfd::test::TypeText("x"));
          EXPECT_TRUE(Eventually([&] {
            auto text = automation::GetText(*dialog, D::kTo);
            return text.ok() && *text == "x";
          })) << "the typed text is elsewhere";
          EXPECT_EQ(*automation::GetText(*dialog, D::kFrom), "");
          EXPECT_EQ(shown.load()->warnings, 1);
          ExpectFocusShown(*dialog, D::kTo);
          ASSERT_TRUE(PressKeys({"Escape"}));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(result, IDCANCEL);
  }
}

}  // namespace wx_focus_test
}  // namespace mfd::ui::wx
