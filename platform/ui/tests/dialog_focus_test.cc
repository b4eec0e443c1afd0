// Where the keyboard focus is as a person meets a dialog: as it opens, once
// a message box it raised has closed, and after the focused control was
// disabled (a sheet's Apply once pressed). Keys go through automation to a
// dialog running modally on its own UI thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using automation::Modifiers;

namespace dialog_focus_test {

constexpr int kStillOpen = 99;  // the test ended the dialog itself
enum : int { kLabel = 2201, kFirst, kSecond, kThird, kAsk };

int FocusedId(HWND dialog) {
  int id = 0;
  EXPECT_OK(automation::OnWindowThread(dialog, [&](CWnd&) {
    CWnd* focus = CWnd::GetFocus();
    id = focus != nullptr ? focus->GetDlgCtrlID() : 0;
  }));
  return id;
}

void EndStillOpen(HWND dialog) {
  ASSERT_OK(automation::OnWindowThread(dialog, [](CWnd& w) { static_cast<CDialog&>(w).EndDialog(kStillOpen); }));
}

// ---- As the dialog opens ----

// What the dialog's WM_INITDIALOG does about the focus.
enum class Init {
  kDefault,           // answers TRUE: the dialog manager's first tab stop
  kOwnFocus,          // focuses kThird and answers FALSE
  kNoFocusAnswerFalse  // answers FALSE and focuses nothing
};

class COpenDlg : public CDialog {
 public:
  COpenDlg(const DialogResource* res, Init init) : CDialog(res), init_(init) {}

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (init_ == Init::kDefault) return TRUE;
    if (init_ == Init::kOwnFocus) GetDlgItem(kThird)->SetFocus();
    return FALSE;
  }

 private:
  Init init_;
};

struct OpenCase {
  const char* what;
  DWORD first_style;   // kFirst, an edit box (kSecond and kThird are too)
  DWORD second_style;
  Init init;
  int focused;  // 0: no control has the focus
};

constexpr DWORD kShownStop = WS_VISIBLE | WS_TABSTOP;

TEST(DialogFocus, OpensWithTheFocusInItsFirstField) {
  const OpenCase cases[] = {
      {"the first text box after a label", kShownStop, kShownStop, Init::kDefault, kFirst},
      {"a disabled first field is passed over", kShownStop | WS_DISABLED, kShownStop, Init::kDefault, kSecond},
      {"a first field that is no tab stop is passed over", WS_VISIBLE, kShownStop, Init::kDefault, kSecond},
      {"a hidden first field is passed over", WS_TABSTOP, kShownStop, Init::kDefault, kSecond},
      {"the first two passed over", WS_VISIBLE, kShownStop | WS_DISABLED, Init::kDefault, kThird},
      {"the focus the init set and answered FALSE for stays", kShownStop, kShownStop, Init::kOwnFocus, kThird},
      {"an init answering FALSE without a focus leaves none", kShownStop, kShownStop, Init::kNoFocusAnswerFalse, 0},
  };
  UINT template_id = 2200;
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    DialogTemplateBuilder b(++template_id, "Open", 160, 70);
    b.Add(kLabel, "Static", "&Name:", 4, 4, 30, 8, WS_VISIBLE)
        .Add(kFirst, "Edit", "", 40, 4, 80, 12, c.first_style)
        .Add(kSecond, "Edit", "", 40, 20, 80, 12, c.second_style)
        .Add(kThird, "Edit", "", 40, 36, 80, 12, kShownStop)
        .Add(IDOK, "Button", "OK", 40, 52, 40, 14, kShownStop | BS_DEFPUSHBUTTON)
        .Add(IDCANCEL, "Button", "Cancel", 84, 52, 40, 14, kShownStop);
    COpenDlg dlg(b.get(), c.init);
    int focused = -1;
    std::string typed;
    mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForDialog(template_id);
      ASSERT_OK(hwnd);
      focused = FocusedId(*hwnd);
      // A person types at once: the text goes to the field with the focus.
      ASSERT_OK(automation::TypeText(*hwnd, 0, "ab"));
      if (c.focused != 0) typed = *automation::GetText(*hwnd, c.focused);
      EndStillOpen(*hwnd);
    });
    EXPECT_EQ(focused, c.focused);
    if (c.focused != 0) {
      EXPECT_EQ(typed, "ab");
    }
  }
}

// A dialog made without a modal run (CreateIndirect) follows the same rule.
TEST(DialogFocus, AModelessDialogOpensWithTheFocusInItsFirstField) {
  DialogTemplateBuilder b(2230, "Modeless", 160, 50, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  b.Add(kFirst, "Edit", "", 4, 4, 80, 12, WS_VISIBLE | WS_DISABLED | WS_TABSTOP)
      .Add(kSecond, "Edit", "", 4, 20, 80, 12, kShownStop)
      .Add(IDOK, "Button", "OK", 90, 4, 40, 14, kShownStop);
  int focused = -1;
  mfd::ui::test::RunUi<int>(
      [&] {
        CDialog dlg(static_cast<const DialogResource*>(nullptr));
        if (!dlg.CreateIndirect(b.get(), nullptr)) return 0;
        CWnd* focus = CWnd::GetFocus();
        focused = focus != nullptr ? focus->GetDlgCtrlID() : 0;
        return 0;
      },
      [] {});
  EXPECT_EQ(focused, kSecond);
}

// ---- After a message box ----

// Who owns the box the dialog raises.
enum class BoxOwner {
  kDialog,       // the dialog itself
  kFocusedField,  // the focused control (a child window)
  kNone,         // no owner
  kNoneTaskModal,  // no owner, every window of the thread disabled
  kDisabledMain    // the dialog's own owner, which the dialog's run disabled
};

// Three fields; kAsk posted to it raises a box owned as the case says.
class CAskingDlg : public CDialog {
 public:
  CAskingDlg(const DialogResource* res, CWnd* main, BoxOwner owner) : CDialog(res, main), main_(main), owner_(owner) {}
  static constexpr UINT kAskNow = WM_APP + 7;

 protected:
  LRESULT OnAskNow(WPARAM, LPARAM) {
    HWND owner = nullptr;
    UINT type = MB_OK;
    switch (owner_) {
      case BoxOwner::kDialog: owner = m_hWnd; break;
      case BoxOwner::kFocusedField: owner = CWnd::GetFocus()->m_hWnd; break;
      case BoxOwner::kNone: break;
      case BoxOwner::kNoneTaskModal: type |= MB_TASKMODAL; break;
      case BoxOwner::kDisabledMain: owner = main_->m_hWnd; break;
    }
    MessageBox(owner, "Checked.", "Focus Box", type);
    return 0;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<CAskingDlg>(CDialog::GetMessageMap()).OnMessage(kAskNow, &CAskingDlg::OnAskNow);
    return &map;
  }

 private:
  CWnd* main_;
  BoxOwner owner_;
};

TEST(DialogFocus, AfterAMessageBoxTheFocusIsBackWhereItWas) {
  const struct {
    const char* what;
    BoxOwner owner;
  } cases[] = {
      {"a box the dialog owns", BoxOwner::kDialog},
      {"a box a field of the dialog owns", BoxOwner::kFocusedField},
      {"a box without an owner", BoxOwner::kNone},
      {"a task-modal box without an owner", BoxOwner::kNoneTaskModal},
      {"a box owned by the disabled main window", BoxOwner::kDisabledMain},
  };
  DialogTemplateBuilder main_template(2240, "Main", 200, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  main_template.Add(IDOK, "Button", "Main OK", 4, 4, 40, 14, kShownStop);
  DialogTemplateBuilder b(2241, "Asking", 160, 70);
  b.Add(kFirst, "Edit", "", 4, 4, 80, 12, kShownStop)
      .Add(kSecond, "Edit", "", 4, 20, 80, 12, kShownStop)
      .Add(kThird, "Edit", "", 4, 36, 80, 12, kShownStop)
      .Add(IDOK, "Button", "OK", 90, 4, 40, 14, kShownStop | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 90, 20, 40, 14, kShownStop);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int focused = -1;
    std::string typed;
    bool main_enabled = false;
    mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          CDialog main(static_cast<const DialogResource*>(nullptr));
          if (!main.CreateIndirect(main_template.get(), nullptr)) return INT_PTR{-1};
          CAskingDlg dlg(b.get(), &main, c.owner);
          const INT_PTR result = dlg.DoModal();
          main_enabled = main.IsWindowEnabled() != FALSE;
          return result;
        },
        [&] {
          auto hwnd = automation::WaitForDialog(2241);
          ASSERT_OK(hwnd);
          // The person is in the second field, not the first tab stop.
          ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB));
          ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) { w.PostMessage(CAskingDlg::kAskNow); }));
          auto box = automation::WaitForMessageBox();
          ASSERT_OK(box);
          ASSERT_OK(automation::PressKey(box->hwnd, 0, VK_RETURN));
          ASSERT_OK(automation::WaitForWindowGone(box->hwnd));
          focused = FocusedId(*hwnd);
          ASSERT_OK(automation::TypeText(*hwnd, 0, "x"));
          typed = *automation::GetText(*hwnd, kSecond);
          EndStillOpen(*hwnd);
        });
    EXPECT_EQ(focused, kSecond);
    EXPECT_EQ(typed, "x");
    EXPECT_TRUE(main_enabled);
  }
}

// ---- After the focused control is disabled ----

enum : int { kSelfOff = 2301, kAllOff, kLastOff };

// Buttons that disable themselves (kSelfOff, kLastOff, the last tab stop)
// or every control (kAllOff) when pressed.
class CDisablingDlg : public CDialog {
 public:
  explicit CDisablingDlg(const DialogResource* res) : CDialog(res) {}

 protected:
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    const int id = LOWORD(wparam);
    if (HIWORD(wparam) != BN_CLICKED || (id != kSelfOff && id != kAllOff && id != kLastOff)) {
      return CDialog::OnCommand(wparam, lparam);
    }
    if (id == kAllOff) {
      for (CWnd* child : GetChildren()) child->EnableWindow(FALSE);
    } else {
      GetDlgItem(id)->EnableWindow(FALSE);
    }
    return TRUE;
  }
};

TEST(DialogFocus, ADisabledFocusedControlPassesTheFocusOn) {
  const struct {
    const char* what;
    int pressed;        // focused, then pressed with Space
    int focused_after;  // 0: none
    int after_tab;
  } cases[] = {
      {"to the next tab stop", kSelfOff, kAllOff, IDOK},
      {"the last tab stop round to the first", kLastOff, kFirst, kSelfOff},
      {"to none when nothing else takes it", kAllOff, 0, 0},
  };
  DialogTemplateBuilder b(2250, "Disabling", 200, 70);
  b.Add(kFirst, "Edit", "", 4, 4, 80, 12, kShownStop)
      .Add(kSelfOff, "Button", "Self", 4, 20, 40, 14, kShownStop)
      .Add(kAllOff, "Button", "All", 48, 20, 40, 14, kShownStop)
      .Add(IDOK, "Button", "OK", 92, 20, 40, 14, kShownStop | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 136, 20, 40, 14, kShownStop)
      .Add(kLastOff, "Button", "Last", 4, 40, 40, 14, kShownStop);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int focused_after = -1, after_tab = -1;
    CDisablingDlg dlg(b.get());
    mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForDialog(2250);
      ASSERT_OK(hwnd);
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& w) {
        static_cast<CDialog&>(w).GotoDlgCtrl(w.GetDlgItem(c.pressed));
      }));
      ASSERT_OK(automation::PressKey(*hwnd, 0, VK_SPACE));
      EXPECT_FALSE(*automation::IsEnabled(*hwnd, c.pressed));
      focused_after = FocusedId(*hwnd);
      ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB));
      after_tab = FocusedId(*hwnd);
      EndStillOpen(*hwnd);
    });
    EXPECT_EQ(focused_after, c.focused_after);
    EXPECT_EQ(after_tab, c.after_tab);
  }
}

// A control disabled while another holds the focus leaves it there.
TEST(DialogFocus, DisablingAnotherControlLeavesTheFocus) {
  DialogTemplateBuilder b(2251, "Disabling", 200, 50);
  b.Add(kFirst, "Edit", "", 4, 4, 80, 12, kShownStop)
      .Add(kSecond, "Edit", "", 4, 20, 80, 12, kShownStop)
      .Add(IDOK, "Button", "OK", 92, 20, 40, 14, kShownStop | BS_DEFPUSHBUTTON);
  CDialog dlg(b.get());
  int focused = -1;
  mfd::ui::test::RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForDialog(2251);
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& w) { w.GetDlgItem(kSecond)->EnableWindow(FALSE); }));
    focused = FocusedId(*hwnd);
    EndStillOpen(*hwnd);
  });
  EXPECT_EQ(focused, kFirst);
}

// A sheet's Apply pressed from the keyboard disables itself and leaves the
// focus on OK, from which Tab goes on and Return ends the sheet.
constexpr int kPageField = 2260;
const ControlResource kPageControls[] = {
    {.id = kPageField, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12, .style = kShownStop},
};
constexpr UINT kPageTemplate = 2261;
const DialogResource kPages[] = {
    mfd::ui::template_kit::Template(kPageTemplate, "Page", 200, 120, WS_CHILD, kPageControls),
};
struct Registration {
  Registration() { RegisterResourceTables(kPages); }
};
const Registration kRegistration;

class CChangingPage : public CPropertyPage {
 public:
  CChangingPage() : CPropertyPage(kPageTemplate) {}
  int applied = 0;

 protected:
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<CChangingPage>(CPropertyPage::GetMessageMap())
                                      .OnControl(EN_CHANGE, kPageField, &CChangingPage::OnChange);
    return &map;
  }

 private:
  void OnChange() { SetModified(TRUE); }
};

TEST(DialogFocus, ApplyPressedFromTheKeyboardLeavesTheFocusOnOk) {
  for (const UINT key : {VK_SPACE, VK_RETURN}) {
    SCOPED_TRACE(key == VK_SPACE ? "Space" : "Return");
    CChangingPage page;
    CPropertySheet sheet("Apply Focus");
    sheet.AddPage(&page);
    int on_open = -1, after_apply = -1, after_tab = -1;
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
      auto hwnd = automation::WaitForTitle("Apply Focus");
      ASSERT_OK(hwnd);
      on_open = FocusedId(*hwnd);
      ASSERT_OK(automation::TypeText(*hwnd, 0, "a"));
      ASSERT_TRUE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
      // Shift+Tab from the page's field: Apply, the tab stop before it.
      ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB, Modifiers::kShift));
      ASSERT_EQ(FocusedId(*hwnd), ID_APPLY_NOW);
      ASSERT_OK(automation::PressKey(*hwnd, 0, key));
      EXPECT_FALSE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
      after_apply = FocusedId(*hwnd);
      ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB));
      after_tab = FocusedId(*hwnd);
      ASSERT_OK(automation::PressKey(*hwnd, 0, VK_TAB, Modifiers::kShift));
      ASSERT_OK(automation::PressKey(*hwnd, 0, VK_RETURN));
      EXPECT_OK(automation::WaitForWindowGone(*hwnd));
    });
    EXPECT_EQ(on_open, kPageField);
    EXPECT_EQ(page.applied, 1);  // OK finds nothing changed since Apply
    EXPECT_EQ(after_apply, IDOK);
    EXPECT_EQ(after_tab, IDCANCEL);
    EXPECT_EQ(result, IDOK);
  }
}

}  // namespace dialog_focus_test
