// Dialogs and property pages run by dialog procedures: the page structure
// at WM_INITDIALOG, the window longs, answers through DWL_MSGRESULT, and a
// page's changes told to the sheet with PSM_CHANGED / PSM_UNCHANGED.

#include "platform/ui/dialog_proc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/resources.h"
#include "platform/ui/template_kit.h"
#include "platform/win32/error.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;

namespace dialog_proc_test {

// Both templates use the same control ids, so a helper call such as SetText(kField) works the same
// on a page and on the pop-up dialog.
constexpr int kField = 3101;
constexpr int kUndo = 3102;
const ControlResource kControls[] = {
    {.id = kField, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = kUndo, .class_name = "Button", .text = "Undo", .x = 4, .y = 20, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 50, .y = 20, .cx = 40, .cy = 14,
     .style = WS_VISIBLE | WS_TABSTOP},
};
// Template 310 has WS_CHILD because a property sheet hosts it as a page. Its caption differs from
// the titles the tests pass, so a tab reading "Send" proves that the page structure's title took
// the caption's place. Template 311 is a window of its own, found by its caption "Proc Dialog".
const DialogResource kTemplates[] = {
    mfd::ui::template_kit::Template(310, "Template caption", 200, 150, WS_CHILD, kControls),
    mfd::ui::template_kit::Template(311, "Proc Dialog", 200, 150,
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME, kControls),
};
// The constructor does the work: one static object registers the templates before main starts a
// test.
struct Registration {
  Registration() { RegisterResourceTables(kTemplates); }
};
// Must stay below kTemplates, as statics of one source file are initialized in the order they are
// written.
const Registration kRegistration;

// What a page's procedure saw; the page structure's lParam points here.
struct PageLog {
  // Counts down by one with each refusal, so 1 gives one refused apply and accepted ones after it.
  int refusals_left = 0;  // PSN_APPLY answers PSNRET_INVALID this often
  std::vector<std::string> events;
  // DWL_USER as read straight after it was written; the test compares it with the address of the
  // log itself.
  LONG_PTR user_read_back = 0;
};

// Serves both pages of a sheet. Each window finds its own PageLog through DWL_USER, so the
// procedure needs no globals. WM_INITDIALOG must have filled that long before a PSN_APPLY arrives,
// since the apply branch uses the pointer without a check.
INT_PTR PageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* log = reinterpret_cast<PageLog*>(GetWindowLongPtr(hwnd, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // For a page, lparam points at the page structure and not at the caller's value, which sits
      // one step further in its lParam member. BoxProc below gets its value directly.
      const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
      SetWindowLongPtr(hwnd, DWL_USER, page->lParam);
      // The pointer fetched on entry was read before the long was set, so it has to be replaced
      // here before use.
      log = reinterpret_cast<PageLog*>(page->lParam);
      log->user_read_back = GetWindowLongPtr(hwnd, DWL_USER);
      log->events.push_back("init");
      return TRUE;
    }
    case WM_COMMAND: {
      const HWND sheet = CWnd::FromHandle(hwnd)->GetParent()->m_hWnd;
      // An edit control sends several notices under the same id, told apart by the high word. Only
      // a change of text may mark the page as modified.
      if (LOWORD(wparam) == kField && HIWORD(wparam) == EN_CHANGE) {
        // The sheet keeps the state of its pages, so the message goes to the parent, and wparam
        // names the page that changed.
        CWnd::FromHandle(sheet)->SendMessage(PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd));
        return TRUE;
      }
      if (LOWORD(wparam) == kUndo) {
        CWnd::FromHandle(sheet)->SendMessage(PSM_UNCHANGED, reinterpret_cast<WPARAM>(hwnd));
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lparam)->code == PSN_APPLY) {
        // Decided before the counter drops, because both the event text and the answer below
        // depend on it. With refusals_left at 1, the first apply is refused and leaves 0, and the
        // second is accepted.
        const bool refuse = log->refusals_left > 0;
        if (refuse) --log->refusals_left;
        log->events.push_back(refuse ? "apply refused" : "apply");
        // A dialog procedure's return value only says whether it handled the message. The answer
        // to the notification itself goes into DWL_MSGRESULT, and TRUE must follow for it to
        // count.
        SetWindowLongPtr(hwnd, DWL_MSGRESULT, refuse ? PSNRET_INVALID : PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Builds a page on template 310 whose procedure logs into the given object. Only the address of
// the log is stored, so the log must outlive the sheet.
PROPSHEETPAGEW PageOf(PageLog* log, const char16_t* title) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  // Without this flag pszTitle is ignored and the tab would show the template's caption.
  page.dwFlags = PSP_USETITLE;
  page.pszTemplate = MAKEINTRESOURCEW(310);
  page.pszTitle = title;
  page.pfnDlgProc = PageProc;
  page.lParam = reinterpret_cast<LPARAM>(log);
  return page;
}

// Runs two pages with one procedure and two logs. Only the first log is set to refuse, so the
// expected events also show that the pages do not share state.
TEST(DialogProcPage, ProceduresRunThePagesAndAnswerThroughTheWindowLongs) {
  PageLog first;
  first.refusals_left = 1;
  PageLog second;
  CDialogProcPage first_page(PageOf(&first, u"Send"));
  CDialogProcPage second_page(PageOf(&second, u"Cover"));
  CPropertySheet sheet("Proc Sheet");
  sheet.AddPage(&first_page);
  sheet.AddPage(&second_page);
  INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Proc Sheet");
    ASSERT_OK(hwnd);
    EXPECT_EQ(*automation::GetItems(*hwnd, kSheetTabId),
              (std::vector<std::string>{"Send", "Cover"}));
    EXPECT_FALSE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
    ASSERT_OK(automation::SetText(*hwnd, kField, "x"));  // PSM_CHANGED
    EXPECT_TRUE(*automation::IsEnabled(*hwnd, ID_APPLY_NOW));
    ASSERT_OK(automation::Click(*hwnd, kUndo));  // PSM_UNCHANGED
    // Goes to the second page and back, so that both pages have had their WM_INITDIALOG and the
    // field typed into next is on the first page again.
    ASSERT_OK(automation::Select(*hwnd, kSheetTabId, 1));
    ASSERT_OK(automation::Select(*hwnd, kSheetTabId, 0));
    ASSERT_OK(automation::SetText(*hwnd, kField, "y"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));  // the first page refuses once
    automation::WindowQuery query;
    query.title = "Proc Sheet";
    // The refused apply must have kept the sheet open, or the second OK would have nothing to
    // click.
    EXPECT_TRUE(automation::FindWindow(query).ok());
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(first.user_read_back, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(second.user_read_back, reinterpret_cast<LONG_PTR>(&second));
  EXPECT_EQ(first.events, (std::vector<std::string>{"init", "apply refused", "apply"}));
  // A single "apply" for two clicks on OK: after the first page's refusal the sheet did not go on
  // to ask the second page.
  EXPECT_EQ(second.events, (std::vector<std::string>{"init", "apply"}));
}

// Undo after a change leaves the page unmodified: the page's default
// answer (the procedure leaves PSN_APPLY alone) then does not apply it.
TEST(DialogProcPage, UnchangedPageIsNotModified) {
  PageLog log;
  CDialogProcPage page(PageOf(&log, u"Only"));
  CPropertySheet sheet("Unchanged Sheet");
  sheet.AddPage(&page);
  mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Unchanged Sheet");
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::SetText(*hwnd, kField, "x"));
    // The flag is set by a round trip: the edit's EN_CHANGE reaches PageProc, which sends
    // PSM_CHANGED to the sheet, which marks this page object.
    EXPECT_TRUE(page.modified());
    ASSERT_OK(automation::Click(*hwnd, kUndo));
    EXPECT_FALSE(page.modified());
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
}

// Keeps the init value in DWL_USER and ends the dialog with that value plus one. With 41 passed
// in, DialogBoxParamW returns 42, which neither the init value nor a button id would give.
INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(hwnd, DWL_USER, lparam);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    EndDialog(hwnd, GetWindowLongPtr(hwnd, DWL_USER) + 1);
    return TRUE;
  }
  // FALSE leaves the message to the framework's default handling.
  return FALSE;
}

TEST(DialogBoxParam, TheProcedureGetsTheInitValueAndEndsTheDialog) {
  INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [] { return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(311), nullptr, BoxProc, 41); }, [] {
        auto hwnd = automation::WaitForTitle("Proc Dialog");
        ASSERT_OK(hwnd);
        ASSERT_OK(automation::Click(*hwnd, IDOK));
      });
  EXPECT_EQ(result, 42);
  // No template 399 is registered, so the call fails with -1 before a window exists. That is why
  // it can run here without RunUi and a driver.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(399), nullptr, BoxProc, 0), -1)
      << "no such template";
}

// An object that subclasses a dialog or page window from its procedure:
// it answers kUndo itself and leaves everything else to the procedure and
// the framework behind it.
class Subclasser : public CWnd {
 public:
  // Commands this object answered itself, to be held against the events the procedure logged.
  std::vector<std::string> seen;
  void OnUndo() { seen.push_back("undo"); }
  // The map is chained to CWnd's, so a message other than the kUndo command finds no entry here
  // and is passed on.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapBuilder<Subclasser>(CWnd::GetMessageMap()).OnCommand(kUndo, &Subclasser::OnUndo);
    return &map;
  }
};

// The procedure's side: what it saw, and the object it subclasses with.
struct SubclassLog {
  // Not owned. It must be set before the dialog starts, because WM_INITDIALOG already uses it.
  Subclasser* object = nullptr;
  bool subclassed = false;
  bool found_object = false;  // FromHandle answered the object
  std::vector<std::string> events;
};

// Puts log->object in front of the dialog during WM_INITDIALOG and from then on logs the commands
// that still get through to the procedure.
INT_PTR SubclassingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(hwnd, DWL_USER, lparam);
    auto* log = reinterpret_cast<SubclassLog*>(lparam);
    log->subclassed = log->object->SubclassWindow(hwnd) != FALSE;
    // Once subclassed, the handle must map to the new object and no longer to the framework's own
    // dialog object.
    log->found_object = CWnd::FromHandle(hwnd) == log->object;
    return TRUE;
  }
  auto* log = reinterpret_cast<SubclassLog*>(GetWindowLongPtr(hwnd, DWL_USER));
  // The log is null for messages that come before WM_INITDIALOG has stored it, so they are passed
  // over.
  if (log != nullptr && message == WM_COMMAND) {
    switch (LOWORD(wparam)) {
      // Logged only if the object failed to answer kUndo. The test expects this entry to be
      // absent.
      case kUndo: log->events.push_back("undo"); break;
      case IDOK: log->events.push_back("ok"); break;
      case IDCANCEL: log->events.push_back("cancel"); break;
      case kField:
        if (HIWORD(wparam) == EN_CHANGE) log->events.push_back("change");
        break;
      default: break;
    }
  }
  return FALSE;  // IDOK and IDCANCEL end the dialog in the framework
}

// Runs the same dialog twice, ended by Return and then by Escape. The ending command has to pass
// through the object to the procedure, which logs it, and on to the framework, which closes the
// dialog with IDOK or IDCANCEL.
TEST(SubclassWindow, TheObjectAnswersFirstAndPassesTheRestOn) {
  Subclasser object;
  for (UINT key : {VK_RETURN, VK_ESCAPE}) {  // the second dialog reuses the object
    SCOPED_TRACE(key);
    SubclassLog log;
    log.object = &object;
    // The object lives through both rounds while the log is new in each. Without clearing, the
    // second round would see "undo" twice.
    object.seen.clear();
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(311), nullptr, SubclassingProc,
                                 reinterpret_cast<LPARAM>(&log));
        },
        [&] {
          auto hwnd = automation::WaitForTitle("Proc Dialog");
          ASSERT_OK(hwnd);
          ASSERT_OK(automation::SetText(*hwnd, kField, "typed"));  // the edit's own behaviour
          EXPECT_EQ(*automation::GetText(*hwnd, kField), "typed");
          ASSERT_OK(automation::Click(*hwnd, kUndo));
          // Dialog keys still reach the dialog behind the object.
          ASSERT_OK(automation::PressKey(*hwnd, kField, key));
        });
    EXPECT_EQ(result, key == VK_RETURN ? IDOK : IDCANCEL);
    EXPECT_TRUE(log.subclassed);
    EXPECT_TRUE(log.found_object);
    EXPECT_EQ(object.seen, (std::vector<std::string>{"undo"}));
    EXPECT_EQ(log.events, (std::vector<std::string>{"change", key == VK_RETURN ? "ok" : "cancel"}))
        << "the edit's notice and the ending command pass on; kUndo does not";
    // Also a condition for the next round, since SubclassWindow refuses an object that still has a
    // window.
    EXPECT_EQ(object.m_hWnd, nullptr) << "the object lets go of the gone window";
  }
}

// Stacks two objects on a page and takes them off from the top: second passes on to holder, and
// holder to the page. Handlers must follow whoever is on top at the time.
TEST(SubclassWindow, EndsWithTheObjectAndRefusesWhatItCannotTake) {
  Subclasser holder;
  EXPECT_FALSE(holder.SubclassWindow(nullptr));
  EXPECT_EQ(holder.UnsubclassWindow(), nullptr) << "it subclassed nothing";
  PageLog log;
  CDialogProcPage page(PageOf(&log, u"Only"));
  CPropertySheet sheet("Subclassed Sheet");
  sheet.AddPage(&page);
  mfd::ui::test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Subclassed Sheet");
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::OnWindowThread(*hwnd, [&](CWnd&) {
      // Held by pointer so that it can be destroyed in the middle of the test, while holder is
      // still attached.
      auto second = std::make_unique<Subclasser>();
      EXPECT_TRUE(holder.SubclassWindow(page.m_hWnd));
      EXPECT_FALSE(holder.SubclassWindow(page.m_hWnd)) << "it has a window already";
      EXPECT_TRUE(second->SubclassWindow(page.m_hWnd));
      EXPECT_EQ(second->passed_on_to(), &holder);
      EXPECT_EQ(holder.passed_on_to(), &page);
      second.reset();  // deleting the later object hands the window back
      EXPECT_EQ(CWnd::FromHandle(page.m_hWnd), &holder);
      // holder is on top and answers this command itself, so it is recorded in holder.seen.
      page.SendMessage(WM_COMMAND, kUndo);
      EXPECT_EQ(holder.UnsubclassWindow(), page.m_hWnd);
      EXPECT_EQ(CWnd::FromHandle(page.m_hWnd), &page);
      // The same command after the release goes to PageProc, so holder.seen stays at one entry.
      page.SendMessage(WM_COMMAND, kUndo);
    }));
    // The page has to work as before once released: its own procedure is asked to apply and logs
    // it.
    ASSERT_OK(automation::SetText(*hwnd, kField, "x"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(holder.seen, (std::vector<std::string>{"undo"})) << "only while it held the page";
  EXPECT_EQ(log.events, (std::vector<std::string>{"init", "apply"}));
}

// Zero is also a valid stored value, so only the last error tells a failure from a long that holds
// zero.
TEST(WindowLongs, FailuresAnswerZeroWithTheReason) {
  // Clears what earlier calls left behind, so the code read below comes from the call under test.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtr(nullptr, DWL_USER), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // Both the window and the index are unusable here, and the index is what gets reported.
  EXPECT_EQ(SetWindowLongPtr(nullptr, 4, 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

}  // namespace dialog_proc_test
