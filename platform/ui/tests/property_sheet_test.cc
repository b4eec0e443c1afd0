// Property sheets and wizards walked page by page through automation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;

namespace property_sheet_test {

// These tests put pages on a CPropertySheet and give RunUi two callables: one runs DoModal, the
// other finds the window by its title and works its controls by id. Pages write what happens to
// them into a log vector owned by the test, and their members keep the exchanged field text. Once
// RunUi returns, the tests compare DoModal's result, those members or the log with what the walk
// should have left. The log must outlive the pages, which keep only a pointer to it.
constexpr int kField = 3001;
const ControlResource kPageControls[] = {
    {.id = kField, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12,
         .style = WS_VISIBLE | WS_TABSTOP},
};
// All five templates carry the same single edit, so kField addresses the field of whichever page
// is shown. Template 203 is a captioned popup because CHelpOwner creates it as a window of its
// own, while the others are children for a sheet to hold. Template 204 is 340 by 230 against 200
// by 150, which gives the sizing test a largest page that differs from the first.
const DialogResource kPages[] = {
    mfd::ui::template_kit::Template(200, "General", 200, 150, WS_CHILD, kPageControls),
    mfd::ui::template_kit::Template(201, "Network", 200, 150, WS_CHILD, kPageControls),
    mfd::ui::template_kit::Template(202, "Schedule", 200, 150, WS_CHILD, kPageControls),
    mfd::ui::template_kit::Template(203, "Owner", 200, 150, WS_POPUP | WS_CAPTION, kPageControls),
    mfd::ui::template_kit::Template(204, "Contact", 340, 230, WS_CHILD, kPageControls),
};
// The constructor runs when the namespace-scope kRegistration is initialised, so the templates are
// known before a test asks for a page by id.
struct Registration {
  Registration() { RegisterResourceTables(kPages); }
};
const Registration kRegistration;

// A page that keeps its field in `value` and refuses to leave while empty.
class CFieldPage : public CPropertyPage {
 public:
  explicit CFieldPage(UINT id, std::vector<std::string>* log) : CPropertyPage(id), log_(log) {}
  std::string value;

 protected:
  // DDX_Text copies in the direction dx carries: from value to the edit when the page is filled,
  // and back from the edit when it is read.
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kField, value); }
  // Runs each time the page comes up, so a page visited twice is logged twice. In a wizard the
  // page also sets the buttons for its own place in the walk.
  BOOL OnSetActive() override {
    log_->push_back("show " + std::to_string(template_id()));
    if (GetSheet()->IsWizard()) {
      // Page 200 gets Next alone, 201 gets Back and Next, and 202 gets Back and Finish. Without an
      // active page in the sheet, 202 would be treated as a middle page and get Next in place of
      // Finish.
      bool last = GetSheet()->GetActivePage() != nullptr &&
                  template_id() == 202;
      GetSheet()->SetWizardButtons(template_id() == 200 ? PSWIZB_NEXT
                                   : last               ? PSWIZB_BACK | PSWIZB_FINISH
                                                        : PSWIZB_BACK | PSWIZB_NEXT);
    }
    return TRUE;
  }
  BOOL OnKillActive() override {
    // The base call comes first because it brings the edit's text into value. Testing value before
    // it would judge the text of the previous exchange, and a field just filled would still be
    // refused.
    if (!CPropertyPage::OnKillActive()) return FALSE;
    return value.empty() ? FALSE : TRUE;
  }
  // Logs value as it stands at this moment, so an entry such as "apply 200 b" shows that the
  // edit's text had been taken over before the apply.
  BOOL OnApply() override {
    log_->push_back("apply " + std::to_string(template_id()) + " " + value);
    return CPropertyPage::OnApply();
  }

 private:
  // Borrowed from the test or from ThreePageWizard; the page never frees it.
  std::vector<std::string>* log_;
};

// The field's edit changes mark the page modified.
class CModifyingPage : public CFieldPage {
 public:
  using CFieldPage::CFieldPage;

 protected:
  const MessageMap* GetMessageMap() const override {
    // The map is built once and chained to the inherited one. Naming CFieldPage in the call
    // matters: an unqualified call is virtual and would re-enter this function while its static is
    // still being initialised.
    static const MessageMap map = MessageMapBuilder<CModifyingPage>(CFieldPage::GetMessageMap())
                                      .OnControl(EN_CHANGE, kField, &CModifyingPage::OnChange);
    return &map;
  }

 private:
  // The modified mark enables Apply and makes the page one of those that are applied. Typing is
  // what sets it here, so a page whose edit is left alone gets no OnApply.
  void OnChange() { SetModified(TRUE); }
};

// network.value stays empty, so the second page cannot be left until text is typed into it.
// general starts with "a" and is changed to "b", which is the change that Apply has to pick up.
TEST(PropertySheet, PagesSwitchByTabAndApplyModifiedOnes) {
  std::vector<std::string> log;
  CModifyingPage general(200, &log);
  CModifyingPage network(201, &log);
  general.value = "a";
  CPropertySheet sheet("Settings");
  sheet.AddPage(&general);
  sheet.AddPage(&network);
  INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Settings");
    ASSERT_OK(hwnd);
    // The tab labels are the template captions, in the order of the AddPage calls.
    EXPECT_EQ(*automation::GetItems(*hwnd, kSheetTabId), (std::vector<std::string>{"General", "Network"}));
    ASSERT_OK(automation::SetText(*hwnd, kField, "b"));  // the first page's field
    EXPECT_TRUE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
    ASSERT_OK(automation::Click(*hwnd, ID_APPLY_NOW));
    // Applying clears the modified mark, so the button goes grey again until the next edit.
    EXPECT_FALSE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
    ASSERT_OK(automation::Select(*hwnd, kSheetTabId, 1));
    // The second page is empty: it refuses to be left, so OK keeps the sheet.
    ASSERT_OK(automation::Click(*hwnd, IDOK));
    automation::WindowQuery query;
    query.title = "Settings";
    EXPECT_TRUE(automation::FindWindow(query).ok());
    ASSERT_OK(automation::SetText(*hwnd, kField, "c"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(general.value, "b");
  EXPECT_EQ(network.value, "c");
  // The first page appears under "apply" only once: it was applied by the Apply button and not
  // changed afterwards, so the final OK applies page 201 alone. The refused OK leaves no entry at
  // all.
  EXPECT_EQ(log, (std::vector<std::string>{"show 200", "apply 200 b", "show 201", "apply 201 c"}));
}

// Every page of a sheet or wizard lies inside it, the sheet's in its tab
// control, and the buttons below the pages, inside the sheet, however
// large the largest page is.
TEST(PropertySheet, IsAsLargeAsItsLargestPageNeeds) {
  for (const bool wizard : {false, true}) {
    SCOPED_TRACE(wizard ? "wizard" : "sheet");
    std::vector<std::string> log;
    // The small page is added first and shown first, so the sheet has to allow for a page that is
    // not on view when it opens.
    CFieldPage small(200, &log), large(204, &log);
    // Both pages need text, or OnKillActive would keep the sheet on the small page and the large
    // one would not be shown for measuring.
    small.value = large.value = "x";
    CPropertySheet sheet("Sized Sheet");
    sheet.AddPage(&small);
    sheet.AddPage(&large);
    if (wizard) sheet.SetWizardMode();
    mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
      auto hwnd = automation::WaitForTitle("Sized Sheet");
      ASSERT_OK(hwnd);
      if (!wizard) ASSERT_OK(automation::Select(*hwnd, kSheetTabId, 1));
      if (wizard) ASSERT_OK(automation::Click(*hwnd, ID_WIZNEXT));
      // The rectangles are read on the window's own thread, where its CWnd objects belong.
      ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd& w) {
        const auto within = [](const RECT& inner, const RECT& outer) {
          return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                 inner.bottom <= outer.bottom;
        };
        RECT client, page, holder;
        w.GetClientRect(&client);
        // The client rectangle starts at 0, 0 and must be moved to screen coordinates before it
        // can be compared with the GetWindowRect results below.
        w.ClientToScreen(&client);
        large.GetWindowRect(&page);
        EXPECT_TRUE(within(page, client)) << "the page runs out of the sheet";
        if (CWnd* tabs = w.GetDlgItem(kSheetTabId)) {
          tabs->GetWindowRect(&holder);
          EXPECT_TRUE(within(page, holder)) << "the page runs out of the tab control";
        }
        for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, ID_WIZBACK, ID_WIZNEXT}) {
          // GetDlgItem finds hidden buttons too, so those are measured along with the visible
          // ones; ids that the current mode does not create are skipped.
          CWnd* button = w.GetDlgItem(id);
          if (button == nullptr) continue;
          RECT at;
          button->GetWindowRect(&at);
          EXPECT_TRUE(within(at, client)) << "button " << id << " lies outside the sheet";
          // Equality passes: a button may start exactly where the page ends, since bottom is one
          // past the last row of a RECT.
          EXPECT_GE(at.top, page.bottom) << "button " << id << " covers the page";
        }
      }));
      ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
    });
  }
}

// Pages 200 to 202 of field pages in a wizard titled `title`; every page
// shown and applied goes into `log`.
struct ThreePageWizard {
  // The pages are added as 200, 201, 202, which is the order Next follows. Wizard mode must be set
  // before DoModal, because OnSetActive asks IsWizard when the first page comes up.
  explicit ThreePageWizard(const char* title) : wizard(title) {
    for (CFieldPage* page : {&first, &second, &third}) wizard.AddPage(page);
    wizard.SetWizardMode();
  }

  // The member order counts. Members are destroyed from last to first, so the wizard goes before
  // the pages it points to, and the pages go before the log they write to.
  std::vector<std::string> log;
  CFieldPage first{200, &log};
  CFieldPage second{201, &log};
  CFieldPage third{202, &log};
  CPropertySheet wizard;
};

TEST(PropertySheet, WizardWalksForwardAndBackToFinish) {
  ThreePageWizard pages("Download Wizard");
  INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return pages.wizard.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Download Wizard");
    ASSERT_OK(hwnd);
    // Page 200 asked for Next alone, so Back is there but disabled, while Finish is hidden
    // altogether.
    EXPECT_FALSE(*automation::IsEnabled(*hwnd, ID_WIZBACK));
    EXPECT_FALSE(*automation::IsVisible(*hwnd, ID_WIZFINISH));
    ASSERT_OK(automation::Click(*hwnd, ID_WIZNEXT));  // refused: the field is empty
    ASSERT_OK(automation::SetText(*hwnd, kField, "one"));
    ASSERT_OK(automation::Click(*hwnd, ID_WIZNEXT));
    ASSERT_OK(automation::SetText(*hwnd, kField, "two"));
    ASSERT_OK(automation::Click(*hwnd, ID_WIZBACK));
    EXPECT_EQ(*automation::GetText(*hwnd, kField), "one");
    // Both edits still hold their text after the trip back, so two presses in a row lead from 200
    // through 201 to 202 without typing.
    ASSERT_OK(automation::Click(*hwnd, ID_WIZNEXT));
    ASSERT_OK(automation::Click(*hwnd, ID_WIZNEXT));
    EXPECT_TRUE(*automation::IsVisible(*hwnd, ID_WIZFINISH));
    EXPECT_FALSE(*automation::IsVisible(*hwnd, ID_WIZNEXT));
    ASSERT_OK(automation::SetText(*hwnd, kField, "three"));
    ASSERT_OK(automation::Click(*hwnd, ID_WIZFINISH));
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(pages.first.value, "one");
  EXPECT_EQ(pages.second.value, "two");
  EXPECT_EQ(pages.third.value, "three") << "Finish takes the last page's fields";
  // The first, refused Next adds nothing, and 200 and 201 each appear twice because of the step
  // back. No "apply" entry is expected either: a wizard's Finish takes the field without calling
  // these pages' OnApply.
  EXPECT_EQ(pages.log, (std::vector<std::string>{"show 200", "show 201", "show 200", "show 201",
                                                 "show 202"}));
}

// Return presses the default button: Next, then Finish on the last page,
// which takes that page's field and refuses while it is empty.
TEST(PropertySheet, WizardWalkedByReturnFinishesOnTheLastPage) {
  ThreePageWizard pages("Return Wizard");
  INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return pages.wizard.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Return Wizard");
    ASSERT_OK(hwnd);
    for (const char* text : {"one", "two"}) {
      ASSERT_OK(automation::SetText(*hwnd, kField, text));
      // The key goes to the edit and not to a button, so it is the sheet's default-button handling
      // that has to turn it into Next or Finish.
      ASSERT_OK(automation::PressKey(*hwnd, kField, VK_RETURN));
    }
    EXPECT_TRUE(*automation::IsVisible(*hwnd, ID_WIZFINISH));
    ASSERT_OK(automation::PressKey(*hwnd, kField, VK_RETURN));  // refused: the field is empty
    automation::WindowQuery query;
    query.title = "Return Wizard";
    EXPECT_TRUE(automation::FindWindow(query).ok());
    ASSERT_OK(automation::SetText(*hwnd, kField, "three"));
    ASSERT_OK(automation::PressKey(*hwnd, kField, VK_RETURN));
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(pages.first.value, "one");
  EXPECT_EQ(pages.second.value, "two");
  EXPECT_EQ(pages.third.value, "three");
}

// Control with Tab or Page Down turns to the next page, with Shift+Tab or
// Page Up to the previous one, round the ends; a page that refuses to be
// left keeps the sheet on it, and Tab alone only moves the focus.
TEST(PropertySheet, ControlKeysTurnThePages) {
  std::vector<std::string> log;
  CFieldPage general(200, &log), network(201, &log), schedule(202, &log);
  // All three pages start filled, so each turn is allowed until the test empties a field itself.
  general.value = "a";
  network.value = "b";
  schedule.value = "c";
  CPropertySheet sheet("Turned Sheet");
  sheet.AddPage(&general);
  sheet.AddPage(&network);
  sheet.AddPage(&schedule);
  constexpr auto kCtrl = automation::Modifiers::kControl;
  // The flags are joined as unsigned values and cast back to Modifiers.
  constexpr auto kCtrlShift = static_cast<automation::Modifiers>(
      static_cast<unsigned>(automation::Modifiers::kControl) | static_cast<unsigned>(automation::Modifiers::kShift));
  INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Turned Sheet");
    ASSERT_OK(hwnd);
    // The index is read on the window's thread, since the sheet changes it there. If that call
    // fails, -1 is returned, which matches no page. The check is an EXPECT because a fatal gtest
    // assertion cannot be used in a function that returns a value.
    auto active = [&] {
      int index = -1;
      EXPECT_TRUE(automation::OnWindowThread(*hwnd, [&](CWnd&) { index = sheet.GetActiveIndex(); }).ok());
      return index;
    };
    // Each row starts from the page the row before it left, so their order matters: from page 0
    // the sheet goes to 1, 2, 0, 2 and 1, and the two presses without Control stay on 1.
    struct Press {
      UINT key;
      automation::Modifiers modifiers;
      int page;  // shown after the press
    } presses[] = {
        {VK_TAB, kCtrl, 1},         {VK_NEXT, kCtrl, 2},
        {VK_TAB, kCtrl, 0},         // round the end
        {VK_TAB, kCtrlShift, 2},    // and back round the start
        {VK_PRIOR, kCtrl, 1},       {VK_TAB, automation::Modifiers::kNone, 1},
        {VK_NEXT, automation::Modifiers::kNone, 1},
    };
    for (const Press& p : presses) {
      SCOPED_TRACE(testing::Message() << "key " << p.key << " modifiers " << static_cast<unsigned>(p.modifiers));
      ASSERT_OK(automation::PressKey(*hwnd, kField, p.key, p.modifiers));
      EXPECT_EQ(active(), p.page);
      // The tab control's selection is checked apart from the sheet's index, as a key press has to
      // move both.
      EXPECT_EQ(*automation::GetSelection(*hwnd, kSheetTabId), p.page);
    }
    ASSERT_OK(automation::SetText(*hwnd, kField, ""));  // the shown page's field
    ASSERT_OK(automation::PressKey(*hwnd, kField, VK_NEXT, kCtrl));
    EXPECT_EQ(active(), 1) << "an empty page is not left";
    ASSERT_OK(automation::SetText(*hwnd, kField, "d"));
    ASSERT_OK(automation::PressKey(*hwnd, kField, VK_NEXT, kCtrl));
    EXPECT_EQ(active(), 2);
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(network.value, "d");
}

// Help as pages, sheets and the sheet's owner answer it: each handler
// notes its name in `log`.
class CHelpPage : public CPropertyPage {
 public:
  // Built straight on CPropertyPage and not on CFieldPage, so the test can change tabs and press
  // OK with the edits empty.
  CHelpPage(UINT id, std::vector<std::string>* log) : CPropertyPage(id), log_(log) {}

 protected:
  const MessageMap* GetMessageMap() const override {
    // Registered under id 0, as the notification comes from the sheet's window and not from a
    // control on the page.
    static const MessageMap map = MessageMapBuilder<CHelpPage>(CPropertyPage::GetMessageMap())
                                      .OnNotify(PSN_HELP, 0, &CHelpPage::OnHelp);
    return &map;
  }

 private:
  void OnHelp(NMHDR* header, LRESULT*) {
    // A header naming any window but the sheet adds " elsewhere" to the entry, which then fails
    // the comparison with the expected log.
    const bool from_sheet = header->hwndFrom == GetSheet()->m_hWnd;
    log_->push_back("page " + std::to_string(template_id()) + (from_sheet ? "" : " elsewhere"));
  }
  std::vector<std::string>* log_;
};

// Stands behind the sheet as its owner and would log "owner" if WM_HELP climbed that far. Neither
// expected log contains that entry, so one stray call fails the test.
class CHelpOwner : public CDialog {
 public:
  explicit CHelpOwner(std::vector<std::string>* log) : CDialog(203), log_(log) {}

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<CHelpOwner>(CDialog::GetMessageMap())
                                      .OnMessage(WM_HELP, &CHelpOwner::OnHelp);
    return &map;
  }

 private:
  LRESULT OnHelp(WPARAM, LPARAM) {
    log_->push_back("owner");
    return TRUE;
  }
  std::vector<std::string>* log_;
};

// A sheet with a WM_HELP handler of its own, and no Help command handler.
class CHelpSheet : public CPropertySheet {
 public:
  CHelpSheet(std::string caption, CWnd* owner, std::vector<std::string>* log)
      : CPropertySheet(std::move(caption), owner), log_(log) {}

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<CHelpSheet>(CPropertySheet::GetMessageMap())
                                      .OnMessage(WM_HELP, &CHelpSheet::OnHelp);
    return &map;
  }

 private:
  // Returning TRUE marks the message as handled, so F1 ends here and the active page gets no
  // PSN_HELP for it.
  LRESULT OnHelp(WPARAM, LPARAM) {
    log_->push_back("sheet");
    return TRUE;
  }
  std::vector<std::string>* log_;
};

// F1 on a page's field and the Help button: the sheet's own WM_HELP
// handler takes F1 and no page hears of it; without one the active page
// gets PSN_HELP. The owner's help never runs for the sheet.
TEST(PropertySheet, HelpReachesTheSheetOrElseTheActivePage) {
  for (bool sheet_handles : {false, true}) {
    SCOPED_TRACE(sheet_handles ? "sheet handles WM_HELP" : "plain sheet");
    std::vector<std::string> log;
    CHelpOwner owner(&log);
    CHelpPage general(200, &log);
    CHelpPage network(201, &log);
    // Declared after the owner and the pages, so the sheet is destroyed before the objects it
    // points to. It is filled inside the callable because the owner's window has to exist first.
    std::unique_ptr<CPropertySheet> sheet;
    mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          // The explicit INT_PTR keeps the lambda's return statements at one type, which return
          // type deduction requires.
          if (!owner.Create(203)) return INT_PTR{-1};
          sheet = sheet_handles ? std::make_unique<CHelpSheet>("Help Sheet", &owner, &log)
                                : std::make_unique<CPropertySheet>("Help Sheet", &owner);
          // PSH_HASHELP adds the Help button clicked below, and PSH_NOAPPLYNOW leaves Apply out.
          sheet->SetSheetFlags(PSH_HASHELP | PSH_NOAPPLYNOW);
          sheet->AddPage(&general);
          sheet->AddPage(&network);
          const INT_PTR result = sheet->DoModal();
          // Destroyed in the same callable that created it, because a window can only be destroyed
          // by its own thread.
          owner.DestroyWindow();
          return result;
        },
        [&] {
          auto hwnd = automation::WaitForTitle("Help Sheet");
          ASSERT_OK(hwnd);
          ASSERT_OK(automation::PressKey(*hwnd, kField, VK_F1));
          ASSERT_OK(automation::Select(*hwnd, kSheetTabId, 1));
          ASSERT_OK(automation::PressKey(*hwnd, kField, VK_F1));
          ASSERT_OK(automation::Click(*hwnd, IDHELP));
          ASSERT_OK(automation::Click(*hwnd, IDOK));
        });
    // The entries stand for F1 on page 200, F1 on page 201 and the Help button, in that order. The
    // button skips the sheet's WM_HELP handler, so the third entry is "page 201" in both cases.
    const std::vector<std::string> expected =
        sheet_handles ? std::vector<std::string>{"sheet", "sheet", "page 201"}
                      : std::vector<std::string>{"page 200", "page 201", "page 201"};
    EXPECT_EQ(log, expected);
  }
}

}  // namespace property_sheet_test
