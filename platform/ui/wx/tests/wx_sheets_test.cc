// Property sheets, wizards and the folder dialog with the rendering
// backend, walked by a person's clicks and keys from outside the process.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/data_exchange.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/wx/tests/wx_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace mfd::ui::wx {
namespace wx_sheets_test {

using namespace test_support;  // NOLINT: the backend tests' helpers
namespace automation = mfd::ui::automation;
using mfd::test::RunTool;

// Four tests drive a two-page sheet, a three-page wizard (by clicks, then by Return) and the
// folder dialog with real mouse clicks and key presses on a virtual display. In each, the first
// callback given to RunUi blocks in the modal call while the second plays the person. Typed text
// goes from the widget to the model's field and then into FieldPage::value, which is compared once
// the sheet has closed. Steps land asynchronously, so a driver waits for the model or the widget
// to catch up before acting on it.
constexpr int kField = 4510;
// The pages take 4500, 4501 and 4502 in wizard order; FieldPage::OnSetActive tells the first and
// last page by these ids.
constexpr UINT kFirstPage = 4500;
// Shared by all three pages, so kField alone does not tell one page's field from another's;
// PageField therefore asks the page itself.
const ControlResource kPageControls[] = {
    {.id = kField, .class_name = "Edit", .x = 4, .y = 4, .cx = 80, .cy = 12, .style = WS_VISIBLE | WS_TABSTOP},
};
// The captions become the tab texts that the sheet test compares, in the order the pages are
// added.
const DialogResource kPages[] = {
    {.id = kFirstPage, .caption = "General", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
    {.id = kFirstPage + 1, .caption = "Network", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
    {.id = kFirstPage + 2, .caption = "Schedule", .cx = 200, .cy = 120, .style = WS_CHILD,
     .controls = kPageControls, .control_count = 1},
};
struct Registration {
  Registration() { RegisterResourceTables(kPages); }
};
// Constructed during static initialisation, before any test body creates a FieldPage that names
// one of these templates.
const Registration kRegistration;

// A page that keeps its field in `value` and refuses to be left while it
// is empty; in a wizard it offers Back, Next and Finish as its place says.
class FieldPage : public CPropertyPage {
 public:
  explicit FieldPage(UINT id) : CPropertyPage(id) {}
  // What is set here before DoModal is the field's first text; the tests read it again only after
  // RunUi has returned.
  std::string value;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kField, value); }
  BOOL OnSetActive() override {
    // The same class serves the plain sheet, which has no Back, Next or Finish to set.
    if (GetSheet()->IsWizard()) {
      const UINT id = template_id();
      // 4500 gets Next alone, 4501 Back and Next, 4502 Back and Finish.
      GetSheet()->SetWizardButtons(id == kFirstPage       ? PSWIZB_NEXT
                                   : id == kFirstPage + 2 ? PSWIZB_BACK | PSWIZB_FINISH
                                                          : PSWIZB_BACK | PSWIZB_NEXT);
    }
    return TRUE;
  }
  // The base call must come first: it brings the typed text into `value`, which is then tested. In
  // the other order a page just filled in would still be judged by its old, empty value and could
  // not be left.
  BOOL OnKillActive() override { return CPropertyPage::OnKillActive() && !value.empty(); }
};

// The field of page `index` (made once the page was first shown).
HWND PageField(HWND sheet_window, CPropertySheet& sheet, int index) {
  HWND field = nullptr;
  // The model is read on the window's own thread. EXPECT is used because gtest's ASSERT macros
  // need a function returning void.
  EXPECT_TRUE(automation::OnWindowThread(sheet_window, [&](CWnd&) {
    CPropertyPage* page = sheet.GetPage(index);
    CWnd* edit = page != nullptr && page->m_hWnd != nullptr ? page->GetDlgItem(kField) : nullptr;
    field = edit != nullptr ? edit->m_hWnd : nullptr;
  }).ok());
  return field;
}

int ActiveIndex(HWND sheet_window, CPropertySheet& sheet) {
  // No page has index -1, so a failed read cannot pass for the page a caller waits for.
  int index = -1;
  EXPECT_TRUE(automation::OnWindowThread(sheet_window, [&](CWnd&) { index = sheet.GetActiveIndex(); }).ok());
  return index;
}

// Clicks into the field and types `text` after what it holds.
void TypeInto(HWND field, const std::string& text) {
  ClickAt(Shown(field));
  // The click puts the caret wherever it lands in the text; End moves it behind the last
  // character.
  ASSERT_EQ(RunTool({"xdotool", "key", "End"}).exit_code, 0);
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "20", text}).exit_code, 0);
}

// The model's field of the page shown holds `text` (soon).
bool FieldShows(HWND sheet_window, const std::string& text) {
  // Keys reach the model some time after xdotool returns. Callers wait here before pressing a
  // button, or the page could be left with only part of the text.
  return Eventually([&] {
    auto shown = automation::GetText(sheet_window, kField);
    return shown.ok() && *shown == text;
  });
}

class WxSheetsTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualDisplay(); }
};

TEST_F(WxSheetsTest, PropertySheetPagesByTabAndOkByClick) {
  // The sheet is given pointers to these pages, so they are declared before it and outlive it.
  FieldPage general(kFirstPage), network(kFirstPage + 1);
  // Not empty, or OnKillActive would refuse the click on the second tab.
  general.value = "a";
  CPropertySheet sheet("Printer Settings");
  sheet.AddPage(&general);
  sheet.AddPage(&network);
  const INT_PTR result = test::RunUi<INT_PTR>([&] { return sheet.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Printer Settings", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    Shown(*hwnd);
    auto c = Controls(*hwnd, {kSheetTabId, IDOK});
    const auto tabs = WaitForWidget(c[kSheetTabId].first, [](const WidgetView& w) {
      return w.items == std::vector<std::string>{"General", "Network"} && w.selection == 0;
    }, mfd::test::kOnScreenWait);
    ASSERT_TRUE(tabs) << "the sheet's tabs";
    const HWND first_field = PageField(*hwnd, sheet, 0);
    ASSERT_NE(first_field, nullptr);
    EXPECT_EQ(Shown(first_field).text, "a");

    ASSERT_EQ(tabs->item_x.size(), 2u);
    // ClickAt takes a negative offset to mean the widget's middle, so an unplaced tab would send
    // the click elsewhere.
    ASSERT_GE(tabs->item_x[1], 0) << "where the second tab lies";
    ClickAt(*tabs, tabs->item_x[1], 10);
    // The second page's field exists only once that page has been shown, so the switch is awaited
    // before PageField asks for it.
    ASSERT_TRUE(Eventually([&] { return ActiveIndex(*hwnd, sheet) == 1; }));
    const HWND second_field = PageField(*hwnd, sheet, 1);
    ASSERT_NE(second_field, nullptr);
    Shown(second_field);
    EXPECT_TRUE(WaitForWidget(first_field, [](const WidgetView& w) { return !w.shown; }, mfd::test::kOnScreenWait))
        << "the first page is hidden";

    TypeInto(second_field, "lab");
    ASSERT_TRUE(FieldShows(*hwnd, "lab"));
    ClickAt(Shown(c[IDOK].first));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(general.value, "a");
  EXPECT_EQ(network.value, "lab");
}

TEST_F(WxSheetsTest, WizardWalkedByClicksToFinish) {
  FieldPage first(kFirstPage), second(kFirstPage + 1), third(kFirstPage + 2);
  CPropertySheet wizard("Setup Wizard");
  wizard.AddPage(&first);
  wizard.AddPage(&second);
  wizard.AddPage(&third);
  // Set before DoModal, since OnSetActive asks IsWizard when the first page appears.
  wizard.SetWizardMode();
  const INT_PTR result = test::RunUi<INT_PTR>([&] { return wizard.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Setup Wizard", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    Shown(*hwnd);
    auto c = Controls(*hwnd, {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH});
    // The two unavailable buttons differ: Back stays visible but disabled, while Finish is hidden.
    EXPECT_TRUE(WaitForWidget(c[ID_WIZBACK].first, [](const WidgetView& w) { return !w.enabled; },
                              mfd::test::kOnScreenWait))
        << "no Back on the first page";
    EXPECT_TRUE(WaitForWidget(c[ID_WIZFINISH].first, [](const WidgetView& w) { return !w.shown; },
                              mfd::test::kOnScreenWait))
        << "no Finish before the last page";

    ClickAt(Shown(c[ID_WIZNEXT].first));  // refused: the field is empty
    TypeInto(PageField(*hwnd, wizard, 0), "one");
    ASSERT_TRUE(FieldShows(*hwnd, "one"));
    ClickAt(Shown(c[ID_WIZNEXT].first));
    ASSERT_TRUE(Eventually([&] { return ActiveIndex(*hwnd, wizard) == 1; }));
    TypeInto(PageField(*hwnd, wizard, 1), "two");
    ASSERT_TRUE(FieldShows(*hwnd, "two"));
    ClickAt(Shown(c[ID_WIZBACK].first));
    ASSERT_TRUE(Eventually([&] { return ActiveIndex(*hwnd, wizard) == 0; }));
    EXPECT_EQ(Shown(PageField(*hwnd, wizard, 0)).text, "one");
    // Nothing is retyped on the way forward again: both Next clicks pass only because the pages
    // still hold "one" and "two".
    ClickAt(Shown(c[ID_WIZNEXT].first));
    ASSERT_TRUE(Eventually([&] { return ActiveIndex(*hwnd, wizard) == 1; }));
    ClickAt(Shown(c[ID_WIZNEXT].first));
    ASSERT_TRUE(Eventually([&] { return ActiveIndex(*hwnd, wizard) == 2; }));
    EXPECT_TRUE(WaitForWidget(c[ID_WIZNEXT].first, [](const WidgetView& w) { return !w.shown; },
                              mfd::test::kOnScreenWait));
    TypeInto(PageField(*hwnd, wizard, 2), "three");
    ASSERT_TRUE(FieldShows(*hwnd, "three"));
    ClickAt(Shown(c[ID_WIZFINISH].first));
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(second.value, "two");
  EXPECT_EQ(third.value, "three") << "Finish takes the last page's field";
}

// Return in a page's field presses Next, and Finish on the last page.
TEST_F(WxSheetsTest, WizardWalkedByReturnToFinish) {
  FieldPage first(kFirstPage), second(kFirstPage + 1), third(kFirstPage + 2);
  CPropertySheet wizard("Keyed Wizard");
  wizard.AddPage(&first);
  wizard.AddPage(&second);
  wizard.AddPage(&third);
  wizard.SetWizardMode();
  const INT_PTR result = test::RunUi<INT_PTR>([&] { return wizard.DoModal(); }, [&] {
    auto hwnd = automation::WaitForTitle("Keyed Wizard", mfd::test::kOnScreenWait);
    ASSERT_TRUE(hwnd);
    Shown(*hwnd);
    const char* const texts[] = {"one", "two", "three"};
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(page);
      // For pages 1 and 2 this waits for the previous Return to have pressed Next; typing sooner
      // would aim at a page not yet shown. The Return on page 2 presses Finish, and the loop ends
      // without touching the closed sheet.
      ASSERT_TRUE(Eventually([&] { return ActiveIndex(*hwnd, wizard) == page; }));
      TypeInto(PageField(*hwnd, wizard, page), texts[page]);
      ASSERT_TRUE(FieldShows(*hwnd, texts[page]));
      ASSERT_EQ(RunTool({"xdotool", "key", "Return"}).exit_code, 0);
    }
  });
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(second.value, "two");
  EXPECT_EQ(third.value, "three");
}

// The folder dialog is the toolkit's own and opens on the caller's folder
// (the nearest one there when it is gone): once it is the active window,
// one Escape cancels it and one Return takes the folder it shows, though
// that folder holds folders of its own.
TEST_F(WxSheetsTest, FolderDialogAnsweredByKeys) {
  const std::filesystem::path folder = mfd::test::SandboxDir() / "tmp" / "scans";
  std::filesystem::create_directories(folder / "2024");
  std::filesystem::create_directories(folder / "2025");
  // `given` is the folder passed in and `chosen` the one expected back. In the last case neither
  // "gone" nor "deeper" exists, so the nearest existing folder, "scans", is the answer.
  struct Case {
    const char* key;
    std::string given;
    BOOL answer;
    std::string chosen;
  } cases[] = {
      {"Escape", folder.string(), FALSE, folder.string()},
      {"Return", folder.string(), TRUE, folder.string()},
      {"Return", (folder / "gone" / "deeper").string(), TRUE, folder.string()},
  };
  for (const Case& c : cases) {
    // The parentheses make a std::string first; two plain C strings cannot be added.
    SCOPED_TRACE(c.key + (" on " + c.given));
    // Serves as both input and output of BrowseForFolder; after Escape it must still hold what was
    // given.
    std::string chosen = c.given;
    const BOOL answer = test::RunUi<BOOL>(
        [&] { return BrowseForFolder(nullptr, "Scan Folder", &chosen); },
        [&] {
          auto dialog = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFolderDialog},
                                                  mfd::test::kOnScreenWait);
          ASSERT_TRUE(dialog);
          // The model's window is never shown: its caption is the toolkit's.
          ASSERT_TRUE(mfd::test::WaitUntilActive("Browse for Folder", std::chrono::seconds(30)));
          // Pressed once and never repeated, so the dialog closing shows that the very first key
          // was taken.
          ASSERT_TRUE(mfd::test::PressKeys({c.key}));
          EXPECT_TRUE(automation::WaitForWindowGone(*dialog, std::chrono::seconds(40)).ok())
              << "the first key was not taken";
        },
        std::chrono::seconds(10));
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(chosen, c.chosen);
  }
}

}  // namespace wx_sheets_test
}  // namespace mfd::ui::wx
