// The wizard's pages against the simulated device service, driven through
// automation: the box password never stored, folder rows mapped to their
// own entries when the device lists documents first, the target-folder
// rules, the options page's defaults and the engine query's answers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/autodownload/tests/wizard_device.h"
#include "boxclient/autodownload/wizard_pages.h"
#include "boxclient/autodownload/wizard_resources.h"
#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/devices/password_dialog.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/resources/browser_ids.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/help.h"
#include "platform/ui/message_map.h"
#include "platform/ui/messages.h"
#include "platform/ui/text_metrics.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/wait.h"

namespace wizard_test {

namespace automation = mfd::ui::automation;

// The fixture runs the wizard's pages against the simulated device: one callable shows a page or
// the whole wizard modally while a second finds its window by template and works its controls by
// id. What a page did is then read from the three places it leaves results: the settings behind
// ADSettings(), the registry values under kAutoDownloadKey, and the back end's selection.
// Connect() has to succeed first, since the pages take their boxes from context_. The settings and
// the back end outlive a fixture object, so TearDown and the loops inside tests put them back by
// hand.
class WizardTest : public testing::Test, protected wizard_device::WizardDevice {
 protected:
  // The wizard's last page is the summary, which has its own dialog table, so both dialog tables
  // are registered before a page can be made from its template. Once for the suite is enough, as
  // no test changes them.
  static void SetUpTestSuite() {
    RegisterResourceTables(WizardDialogTable(), {}, SummaryBitmapTable());
    RegisterResourceTables(SummaryDialogTable(), {}, mfd::boxlib::BitmapTable());
  }
  // A fatal failure here makes gtest skip the test's body, so no test works with an empty box
  // list. TearDown still runs then, so Disconnect also has to cope with a connection that was
  // never opened.
  void SetUp() override {
    ASSERT_TRUE(Connect());
  }
  void TearDown() override {
    Disconnect();
    // Several tests or pages turn this on. Left at 1, it would make the next test's target page
    // add the longest folder name to its length check.
    ADSettings().useFolderSelection = 0;
  }

  // The row of the box numbered `number`.
  int RowOf(DWORD number) const {
    // Rows follow the order in which the device lists its boxes, so tests look a row up and never
    // take it for the box number. Rows count from 0, and the registry remembers the last chosen
    // box by the same kind of row.
    for (std::size_t i = 0; i < context_.boxes.size(); ++i) {
      if (context_.boxes[i].number == number) return static_cast<int>(i);
    }
    // No list row is -1, so tests that depend on the row check it with ASSERT_GE before using it.
    return -1;
  }
  // A text id the language library lacks gives "?", so a comparison with it fails visibly and does
  // not pass on two empty strings.
  std::string Text(UINT id) const {
    return mfd::win32::LoadStringText(language_.get(), id).value_or("?");
  }
  // Shows one page by itself, without the wizard's sequence around it, and answers what DoModal
  // returned. The driver has to end the page, by an accepted Next or by Cancel, because DoModal
  // returns only then. If the window does not appear, ASSERT_OK leaves the second callable and the
  // driver is not called.
  template <typename Page>
  INT_PTR RunPage(UINT template_id, const std::function<void(HWND)>& driver) {
    return mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          // The page is built in the callable that runs it, so its window belongs to that thread.
          // It works on the fixture's own context_, which is how tests see afterwards what a page
          // wrote there, such as longest_folder_name.
          Page page(language_.get(), &context_);
          return page.DoModal();
        },
        [&] {
          auto window = automation::WaitForDialog(template_id);
          ASSERT_OK(window);
          driver(*window);
        });
  }
  // An absent value gives nullopt and a stored empty text gives "", so a test can tell "never
  // written" from "written empty". This is for text values; a DWORD, such as the last selected
  // row, is read through a RegValueEntry of its own.
  static std::optional<std::string> StoredText(const char* name) {
    RegValueEntry entry;
    entry.name = name;
    CSHLIBException error;
    if (CSHLIBBackEndData::ReadRegValues(kAutoDownloadKey, &entry, &error) != 1) return {};
    return entry.text;
  }

};

// Starts with a password already in the registry, so the final check proves that the page removes
// one as well as that it writes none. The accepted password is then expected in one place, the
// back end's selection.
TEST_F(WizardTest, ThePasswordIsCheckedAndNeverStoredAndAnOldStoredOneGoes) {
  // What an older version left in the clear.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kAutoDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size 4 counts the terminating zero of the three letters, as REG_SZ data does.
  RegSetValueEx(key, kBoxPasswordValue, 0, REG_SZ, reinterpret_cast<const BYTE*>("old"), 4);
  RegCloseKey(key);
  const int protected_row = RowOf(2);
  ASSERT_GE(protected_row, 0);
  const INT_PTR result = RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    ASSERT_OK(automation::Select(page, kIdBoxList, protected_row));
    EXPECT_TRUE(automation::IsEnabled(page, kIdPassword).value());
    // A protected box without a password cannot go on: Next follows the field's content, off when
    // it is empty and on again with the first text.
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardNext).value());
    // Typed or pasted, every character stays.
    ASSERT_OK(automation::TypeText(page, kIdPassword, "ab.c-d"));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "ab.c-d");
    ASSERT_OK(automation::SetText(page, kIdPassword, "a/b cd"));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "a/b cd");
    EXPECT_TRUE(automation::IsEnabled(page, kIdWizardNext).value());
    ASSERT_OK(automation::SetText(page, kIdPassword, ""));
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardNext).value());
    // The field holds ten characters, so of these twelve the last two are cut, for text set in one
    // go as well.
    ASSERT_OK(automation::SetText(page, kIdPassword, "0123456789ab"));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "0123456789");
    // A wrong password passes the page's own checks and is refused only on Next. The page stays
    // open with its field emptied, which is why the right one can be typed next without clearing
    // anything.
    ASSERT_OK(automation::SetText(page, kIdPassword, "wrong"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(52));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "");
    ASSERT_OK(automation::TypeText(page, kIdPassword, "secret"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  EXPECT_EQ(result, kWizardNext);
  EXPECT_EQ(ADSettings().boxNumber, 2u);
  EXPECT_EQ(ADSettings().boxLabel, "002 Protected box");
  EXPECT_EQ(TheBackEnd().selection().password, "secret");
  EXPECT_FALSE(StoredText(kBoxPasswordValue).has_value());
  RegValueEntry row;
  row.name = kLastSelectedBoxIdValue;
  CSHLIBException error;
  ASSERT_EQ(CSHLIBBackEndData::ReadRegValues(kAutoDownloadKey, &row, &error), 1);
  // The stored value is compared with the looked-up row, so the check still means something if the
  // device lists its boxes in another order.
  EXPECT_EQ(row.dword, static_cast<DWORD>(protected_row)) << "the row, not the box number";
}

// A protected box chosen: the focus goes to its password, which reaches
// the device as typed; a name beyond ASCII is listed and kept readable.
TEST_F(WizardTest, AProtectedBoxTakesItsPasswordAsTyped) {
  // The literals are split after \x9f and \x9c because a hex escape takes in every hex digit that
  // follows: without the split, the "e" and the "b" behind them would become part of the escape.
  const struct {
    DWORD box;
    const char* device_password;  // set on the device first, when not null
    const char* typed;
    const char* label;
  } cases[] = {
      {4, nullptr, "Gr\xc3\xbc\xc3\x9f" "e", "004 \xc3\x9c" "berweisungen"},
      {2, "Ab-12.x/9", "Ab-12.x/9", "002 Protected box"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The change lasts as long as peer_, which is a member of the fixture, so the next test starts
    // with the device's own passwords again. The text goes into the JSON unescaped, so a case may
    // not hold a quote or a backslash.
    if (c.device_password != nullptr) {
      ASSERT_TRUE(peer_.Control(kOffice, "password",
                                std::string(R"({"box": )") + std::to_string(c.box) +
                                    R"(, "password": ")" + c.device_password + R"("})"));
    }
    const int row = RowOf(c.box);
    ASSERT_GE(row, 0);
    const INT_PTR result = RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
      EXPECT_EQ(automation::GetItems(page, kIdBoxList).value().at(row), c.label);
      ASSERT_OK(automation::Select(page, kIdBoxList, row));
      // Windows keeps the focus per thread, so the question has to be asked on the page's own
      // thread; asked from here, it would not see the page's focus.
      EXPECT_OK(automation::OnWindowThread(page, [](CWnd& dialog) {
        EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(kIdPassword));
      }));
      // No control is named, so the text goes to whatever has the focus. Finding it in the
      // password field on the next line shows that choosing the box had moved the focus there.
      ASSERT_OK(automation::TypeText(page, 0, c.typed));
      EXPECT_EQ(automation::GetText(page, kIdPassword).value(), c.typed);
      ASSERT_OK(automation::Click(page, kIdWizardNext));
      // A refused password leaves a message box over a page that is still open. Answering it and
      // cancelling lets DoModal return, so the test fails with the refusal's text and does not
      // hang.
      if (!automation::WaitForWindowGone(page).ok()) {
        ADD_FAILURE() << "refused: " << mfd::test::AnswerBox(IDOK);
        ASSERT_OK(automation::Click(page, IDCANCEL));
      }
    });
    EXPECT_EQ(result, kWizardNext);
    EXPECT_EQ(ADSettings().boxLabel, c.label);
    // The screen's texts are UTF-8, but the selection keeps the password in the ANSI code page, so
    // the expected value is converted before comparing. For the plain ASCII case both forms are
    // the same.
    EXPECT_EQ(TheBackEnd().selection().password, mfd::win32::ToAnsi(c.typed));
  }
}

// Runs the box page and the folders page one after the other, the second working on the collection
// that the first one's Advanced fetched.
TEST_F(WizardTest, AdvancedRefusedShowsTheCodesTextAndTheFolderRowsMapToTheirEntries) {
  const int open_row = RowOf(1);
  ASSERT_GE(open_row, 0);
  // With a count of 1 the fault hits just the first collection call: the first Advanced is
  // refused, and the second, later in the same visit, goes through.
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "collection", "code": 1216, "count": 1})"));
  const INT_PTR advanced = RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    ASSERT_OK(automation::Select(page, kIdBoxList, open_row));
    EXPECT_FALSE(automation::IsEnabled(page, kIdPassword).value());
    EXPECT_TRUE(automation::IsEnabled(page, kIdAdvanced).value());
    ASSERT_OK(automation::Click(page, kIdAdvanced));
    EXPECT_FALSE(mfd::test::AnswerBox(IDOK).empty());
    // After a refusal Advanced stays off until a box is chosen, so the same request is not simply
    // repeated by another click.
    EXPECT_FALSE(automation::IsEnabled(page, kIdAdvanced).value());
    // Choosing the box again enables it.
    ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(3)));
    // Going by way of box 3 makes this a real change of the selection; the row was already
    // selected when Advanced was refused.
    ASSERT_OK(automation::Select(page, kIdBoxList, open_row));
    ASSERT_OK(automation::Click(page, kIdAdvanced));
  });
  // Fatal on purpose: without an accepted Advanced there is no collection for the folders page to
  // list.
  ASSERT_EQ(advanced, kWizardAdvanced);
  EXPECT_EQ(ADSettings().useFolderSelection, 1);

  // Box 1 lists its four documents before folder 10.
  const INT_PTR next = RunPage<CADWizardDlgStep1_New>(kWizardFoldersTemplate, [&](HWND page) {
    // The list holds folders only, so its row 0 is entry 4 of the collection, behind entries 0 to
    // 3. A page that took the row for the entry's index would pick a document here, and the number
    // checked below would not be 10.
    EXPECT_EQ(automation::GetItems(page, kIdFolderList).value(),
              std::vector<std::string>{"010 Letters"});
    EXPECT_TRUE(automation::GetItemCheck(page, kIdFolderList, 0).value());
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  ASSERT_EQ(next, kWizardNext);
  // The arrays read next have folderCount elements, so the count is settled before element 0 is
  // touched. Both are kept as untyped pointers and have to be cast to int.
  ASSERT_EQ(ADSettings().folderCount, 1);
  EXPECT_EQ(static_cast<int*>(ADSettings().folderNumbers)[0], 10);
  EXPECT_EQ(static_cast<int*>(ADSettings().folderKinds)[0], 0);
  // This is the bare name without the "010 " that the list shows before it, since the target page
  // adds up lengths of folder names with it.
  EXPECT_EQ(context_.longest_folder_name, "Letters");
}

// Calls the two helpers directly, with no page involved: one turns typed text into the form that
// is stored, the other makes the folders.
TEST_F(WizardTest, TargetFolderTexts) {
  // An accepted path starts with "/", has each run of slashes reduced to one and ends in exactly
  // one: "//data//in" becomes "/data/in/". Whatever does not start with "/" is refused, and so
  // "~/data" is not expanded to a home folder.
  const struct {
    const char* text;
    const char* folder;  // "": refused
  } rows[] = {
      {"/data", "/data/"},         {"/data///", "/data/"}, {"//data//in", "/data/in/"},
      {"data/in", ""},             {"", ""},               {"~/data", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(NormalizeTargetFolder(row.text), row.folder) << row.text;
  }
  // None of the three levels exists yet and one has a space in its name, so a single call has to
  // make them from the top down.
  const std::string deep = (mfd::test::SandboxDir() / "a/b c/d").string();
  EXPECT_TRUE(CreateFolderTree(deep + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // A plain file where a folder is needed makes the call answer false; it must not replace the
  // file or throw.
  std::ofstream(mfd::test::SandboxDir() / "file") << "x";
  EXPECT_FALSE(CreateFolderTree((mfd::test::SandboxDir() / "file/sub").string()));
}

// One visit to the page goes through the refusals first and the accepted path last, since each
// refusal leaves the page open for the next entry.
TEST_F(WizardTest, TheTargetPageStartsInTheDocumentsFolderAndCountsTheLengthRules) {
  const std::string documents = (mfd::test::SandboxDir() / "home").string();
  const std::string base = (mfd::test::SandboxDir() / "t").string() + "/";
  // Exactly 256 characters with the final slash, the longest path allowed. With a base of 20
  // characters, for instance, 235 x's and one slash are added: 20 + 235 + 1 = 256. The base's
  // length depends on the sandbox, so the filling is computed.
  const std::string at_256 = base + std::string(256 - base.size() - 1, 'x') + "/";
  const INT_PTR result = RunPage<CADWizardDlgStep2>(kWizardTargetTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), documents);
    // Browse: the folder dialog's choice, with its "/".
    const std::string chosen = (mfd::test::SandboxDir() / "tmp").string();
    ASSERT_OK(automation::Click(page, kIdBrowse));
    ASSERT_OK(automation::AnswerFolderDialog(chosen));
    EXPECT_TRUE(mfd::test::WaitUntil(
        [&] { return automation::GetText(page, kIdTargetFolder).value() == chosen + "/"; },
        std::chrono::seconds(10)));
    // The second Browse is cancelled, and the field has to keep the first one's choice.
    ASSERT_OK(automation::Click(page, kIdBrowse));
    ASSERT_OK(automation::AnswerFolderDialog(std::nullopt));
    // The page takes input again only once the cancelled dialog is gone.
    ASSERT_TRUE(mfd::test::WaitUntil(
        [&] {
          const auto enabled = automation::IsEnabled(page, kIdTargetFolder);
          return enabled.ok() && *enabled;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), chosen + "/") << "cancelled";
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, "relative/path"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(377));
    // The length is checked after the path is normalized: the 256 characters and the "y" get a
    // closing slash, which makes 258. The message therefore shows the path with "y/" and not as
    // typed.
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, at_256 + "y"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), "The folder path " + at_256 + "y/ is longer than 256 characters.");
    // With a folder selection, the longest chosen folder and its "/" count.
    ADSettings().useFolderSelection = 1;
    // The same 256 characters that fit alone no longer do: with the 7 of "Letters" and its slash
    // they come to 264.
    context_.longest_folder_name = "Letters";
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, at_256));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), "The folder path " + at_256 +
                                              " leaves no room for the box's folders: with the longest folder name "
                                              "it is longer than 256 characters.");
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), "");
    // With the selection off the very same path passes the length check, so what comes next is the
    // question whether to create it.
    ADSettings().useFolderSelection = 0;
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, at_256));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    // No is not a refusal of the path: it keeps both the page and the text, so the following Next
    // asks the same question again.
    EXPECT_EQ(mfd::test::AnswerBox(IDNO), Text(376));
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), at_256) << "kept";
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDYES), Text(376));
  });
  EXPECT_EQ(result, kWizardNext);
  // The setting, the folder on the disk and the registry value are compared with one text, since
  // all three come from the normalized path.
  EXPECT_EQ(ADSettings().targetFolder, at_256);
  EXPECT_TRUE(std::filesystem::is_directory(at_256));
  EXPECT_EQ(StoredText(kTargetFolderValue), at_256);
}

// "Please enter a full folder path." (377) answered a full path over 256
// characters and one that could not be created after "Create it?" Yes.
TEST_F(WizardTest, EachFolderRefusalNamesTheFolderAndItsReason) {
  namespace fs = std::filesystem;
  const fs::path sandbox = mfd::test::SandboxDir() / "refusals";
  // The folder must exist before the file and the link are put in it; neither of those calls makes
  // missing parents.
  fs::create_directories(sandbox);
  std::ofstream(sandbox / "file") << "in the way";
  // The link's target is relative to the link's own folder, so it points to itself and resolving
  // any path through it fails with the system's "Too many levels of symbolic links".
  fs::create_symlink("loop", sandbox / "loop");
  const std::string base = sandbox.string() + "/";
  // One character over the limit: the filling brings the path to 256 and the final slash makes it
  // 257.
  const std::string long_path = base + std::string(256 - base.size(), 'x') + "/";
  // The reason decides when the refusal comes. A path that cannot be resolved is turned down
  // before any question, while one below a plain file counts as missing, is offered for creation
  // and fails only after Yes.
  const struct Row {
    std::string typed;
    bool with_folders;
    bool asks_to_create;  // "Create it?" comes first and is answered Yes
    std::string text;
  } rows[] = {
      {"relative/path", false, false, Text(377)},
      {long_path, false, false, "The folder path " + long_path + " is longer than 256 characters."},
      {base + "short/", true, false,
       "The folder path " + base + "short/ leaves no room for the box's folders: with the longest folder "
       "name it is longer than 256 characters."},
      {base + "loop/in/", false, false,
       "The folder " + base + "loop/in/ cannot be used: Too many levels of symbolic links."},
      {base + "file/sub/", false, true,
       "The folder " + base + "file/sub/ could not be created: Not a directory."},
  };
  // All rows run in one visit, which works because a refusal keeps the page open. The visit ends
  // by Cancel, so its result says nothing and is dropped.
  RunPage<CADWizardDlgStep2>(kWizardTargetTemplate, [&](HWND page) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.typed);
      ADSettings().useFolderSelection = row.with_folders ? 1 : 0;
      // The name is set for each row but counts only where the selection is on. There "short/"
      // adds 6 characters, the name 250 and its slash 1, so the sum is over 256 however short the
      // sandbox's path is.
      context_.longest_folder_name = std::string(250, 'L');
      ASSERT_OK(automation::SetText(page, kIdTargetFolder, row.typed));
      ASSERT_OK(automation::Click(page, kIdWizardNext));
      if (row.asks_to_create) {
        // The question has to be answered before the refusal's own box can appear, so the order of
        // these two answers matters.
        EXPECT_EQ(mfd::test::AnswerBox(IDYES), Text(376));
      }
      EXPECT_EQ(mfd::test::AnswerBox(IDOK), row.text);
      EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), "") << "emptied";
    }
    ADSettings().useFolderSelection = 0;
    ASSERT_OK(automation::Click(page, IDCANCEL));
  });
}

// Three visits to the options page, each with another answer of the device to the engine query:
// known, not available, and failed. The first visit's stored values are what the second one starts
// from.
TEST_F(WizardTest, TheOptionsPageDefaultsPollingAsTypedAndTheEngineAnswers) {
  const INT_PTR stored = RunPage<CADWizardDlgStep3>(kWizardOptionsTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetText(page, kIdPolling).value(), "5");
    EXPECT_EQ(automation::GetSelection(page, kIdFormat).value(), 2);
    EXPECT_EQ(automation::GetSelection(page, kIdCompression).value(), 0);
    EXPECT_EQ(automation::GetCheck(page, kIdDelete).value(), BST_CHECKED);
    // The interval is judged by its value, not its text, so "00" is refused like "0", and the page
    // stays open after both.
    for (const char* zero : {"0", "00"}) {
      ASSERT_OK(automation::SetText(page, kIdPolling, zero));
      ASSERT_OK(automation::Click(page, kIdWizardNext));
      EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(255));
    }
    // Two forms of one entry: the settings get the number 5, while the registry keeps "0005" as
    // typed. The next visit reads the registry and so shows "0005" again.
    ASSERT_OK(automation::SetText(page, kIdPolling, "0005"));
    ASSERT_OK(automation::SetCheck(page, kIdDelete, BST_UNCHECKED));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  EXPECT_EQ(stored, kWizardNext);
  EXPECT_EQ(ADSettings().pollMinutes, 5);
  EXPECT_EQ(ADSettings().deleteAfterDownload, 0);
  EXPECT_EQ(StoredText(kPollingIntervalValue), "0005");

  // No engine information: delete is forced.
  ASSERT_TRUE(peer_.Control(kOffice, "engine", R"({"available": false})"));
  // The visit before stored delete as off, yet here it is ticked and locked: the device's answer
  // outweighs the stored choice, and Next carries the forced 1 into the settings.
  const INT_PTR forced = RunPage<CADWizardDlgStep3>(kWizardOptionsTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetText(page, kIdPolling).value(), "0005");
    EXPECT_FALSE(automation::IsEnabled(page, kIdDelete).value());
    EXPECT_EQ(automation::GetCheck(page, kIdDelete).value(), BST_CHECKED);
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  EXPECT_EQ(forced, kWizardNext);
  EXPECT_EQ(ADSettings().deleteAfterDownload, 1);

  // Another failure goes back with 516.
  ASSERT_TRUE(peer_.Control(kOffice, "engine", R"({"available": true})"));
  // The device has to be made available again first, or the query would end as in the visit
  // before. The fault then fails one engine call with a code that is not taken for missing engine
  // information.
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "engine", "code": 1359, "count": 1})"));
  // RunPage is no use here because it waits for the page's window, and the first thing to answer
  // is a message box. The page ends itself with kWizardBack once that box is closed.
  const INT_PTR back = mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        CADWizardDlgStep3 page(language_.get(), &context_);
        return page.DoModal();
      },
      [&] { EXPECT_EQ(mfd::test::AnswerBox(IDOK).rfind(Text(516), 0), 0u); });
  EXPECT_EQ(back, kWizardBack);
}

// The text `control` shows on one line, in its own font, is no wider than
// the control: none of it is cut.
testing::AssertionResult TextFitsItsControl(CWnd* control) {
  // A missing control is a failure with a message, not a crash on the page's thread. Callers run
  // this inside OnWindowThread because it handles the control's window directly.
  if (control == nullptr) return testing::AssertionFailure() << "no control";
  const std::string text = control->GetWindowText();
  RECT frame{};
  control->GetWindowRect(&frame);
  HDC dc = GetDC(control->m_hWnd);
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The device context is released before either return, so no path through the function keeps it.
  ReleaseDC(control->m_hWnd, dc);
  // Only widths are compared, so the frame may stay in screen coordinates. A text exactly as wide
  // as its control still fits.
  if (extent.cx <= frame.right - frame.left) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\"" << text << "\" needs " << extent.cx
                                     << " pixels, its place is " << frame.right - frame.left;
}

// The notes of the first page and of each file format are shown whole.
TEST_F(WizardTest, TheNotesFitTheirPlaces) {
  RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    ASSERT_OK(automation::OnWindowThread(
        page, [](CWnd& w) { EXPECT_TRUE(TextFitsItsControl(w.GetDlgItem(kIdAdvancedNote))); }));
    ASSERT_OK(automation::Click(page, IDCANCEL));
  });
  RunPage<CADWizardDlgStep3>(kWizardOptionsTemplate, [&](HWND page) {
    // One control shows the note of whichever format is selected, so each row is selected first
    // and the note measured afterwards; checking once would cover a single note.
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(row);
      ASSERT_OK(automation::Select(page, kIdFormat, row));
      ASSERT_OK(automation::OnWindowThread(
          page, [](CWnd& w) { EXPECT_TRUE(TextFitsItsControl(w.GetDlgItem(kIdFormatNote))); }));
    }
    ASSERT_OK(automation::Click(page, IDCANCEL));
  });
}

// The browser's stand-in: a window of the page's thread counting the
// connection-error notice (WM_SHLIB_VIEW_NOTIFY, wParam 3) and the Shrink
// To Half command.
class NoticeCounter : public CWnd {
 public:
  // The window is a popup that is never shown; it exists to have a handle that pages can send to.
  // It belongs to the thread that constructs it, so it is created in the callable that runs the
  // page and gets its messages from that page's loop.
  explicit NoticeCounter(std::atomic<int>* notices) : notices_(notices) {
    CreateEx(0, "WizardBrowser", "Browser", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
  }
  ~NoticeCounter() override { DestroyWindow(); }

 protected:
  // The map is static because the caller is handed a pointer to it. It is chained to CWnd's map,
  // so messages not named here are handled as in a plain window.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapBuilder<NoticeCounter>(CWnd::GetMessageMap())
                                      .OnMessage(WM_SHLIB_VIEW_NOTIFY, &NoticeCounter::OnNotice)
                                      .OnCommand(mfd::boxlib::kCmdShrinkToHalf,
                                                 &NoticeCounter::OnShrinkToHalf);
    return &map;
  }

 private:
  LRESULT OnNotice(WPARAM code, LPARAM) {
    // Other codes of the same message are ignored, so a count really stands for a connection
    // error.
    if (code == 3) ++*notices_;
    return 0;
  }
  void OnShrinkToHalf() { ++*notices_; }
  // Borrowed, so the counter has to outlive the window. It is atomic because a test's driver may
  // read it while the page's thread is still counting.
  std::atomic<int>* notices_;
};

// One step of a pass: the page that must show and what the user does there.
// A shown control of a page, in the page's client coordinates.
struct PlacedControl {
  int id = 0;
  RECT rect{};
  bool holder = false;  // a group box or the banner: others lie on it
};

// The comparisons are strict because right and bottom lie just outside a rectangle: a control from
// 0 to 10 and its neighbour from 10 to 20 touch but do not overlap.
bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Shared edges count as held, so a control that fills its group box or the page to the border is
// accepted.
bool Holds(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
std::string Describe(const PlacedControl& c) {
  return std::to_string(c.id) + " (" + std::to_string(c.rect.left) + "," +
         std::to_string(c.rect.top) + "-" + std::to_string(c.rect.right) + "," +
         std::to_string(c.rect.bottom) + ")";
}

// Every shown control of `page` lies inside its client area, and no two
// cover each other, except a control that a group box or the banner holds
// whole.
testing::AssertionResult LaidOutWithinThePage(HWND page) {
  // The rectangles are collected on the page's thread and compared here afterwards, so the page is
  // held up only for the reading.
  std::vector<PlacedControl> shown;
  RECT client{};
  auto read = automation::OnWindowThread(page, [&](CWnd& w) {
    w.GetClientRect(&client);
    for (CWnd* c : w.GetChildren()) {
      if (!c->IsWindowVisible()) continue;
      PlacedControl placed{c->GetDlgCtrlID()};
      c->GetWindowRect(&placed.rect);
      // GetWindowRect answers in screen coordinates. They are brought into the page's own, where
      // the client area starts at 0,0, so that they can be compared with it.
      w.ScreenToClient(&placed.rect);
      // A combo box's rectangle also holds its list, shown only when open.
      if (c->GetClassName() == "ComboBox") {
        placed.rect.bottom = placed.rect.top + static_cast<CComboBox*>(c)->GetClosedHeight();
      }
      placed.holder = placed.id == kIdWizardBanner ||
                      (c->GetClassName() == "Button" &&
                       (c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX);
      shown.push_back(placed);
    }
  });
  // Without this, a page that could not be read would have an empty list and pass as well laid
  // out.
  if (!read.ok()) return testing::AssertionFailure() << "the page cannot be read";
  // This only gathers the messages. An AssertionResult's verdict is fixed when it is made and
  // streaming text into it does not change it, so the verdict is kept in fine and the text copied
  // at the end.
  testing::AssertionResult result = testing::AssertionSuccess();
  bool fine = true;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (!Holds(client, shown[i].rect)) {
      fine = false;
      result << "\n" << Describe(shown[i]) << " leaves the page (" << client.right << "x"
             << client.bottom << ")";
    }
    // Starting behind i compares each pair once and never a control with itself.
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const PlacedControl& a = shown[i];
      const PlacedControl& b = shown[j];
      if (!Intersect(a.rect, b.rect)) continue;
      // Exactly one of the two must be a holder, and it must hold the other whole. A control that
      // sticks out of its group box is reported, and so are two holders that overlap.
      if ((a.holder && !b.holder && Holds(a.rect, b.rect)) ||
          (b.holder && !a.holder && Holds(b.rect, a.rect))) {
        continue;
      }
      fine = false;
      result << "\n" << Describe(a) << " and " << Describe(b) << " overlap";
    }
  }
  return fine ? testing::AssertionSuccess() : testing::AssertionFailure() << result.message();
}

// The act has to make its page close: the loops that run steps wait for the window to go before
// they look for the next page.
struct Step {
  UINT page;
  std::function<void(HWND)> act;
};

// Each row is a complete run of the wizard, given as the pages expected in order with one action
// on each. A page that does not come when expected fails the wait for its template, so the
// sequence itself is checked along with the result.
TEST_F(WizardTest, ThePageSequence) {
  const int open_row = RowOf(1);
  ASSERT_GE(open_row, 0);
  // The returned function keeps control by value, since it runs long after the parameter of this
  // outer call is gone.
  const auto press = [](int control) {
    return [control](HWND page) { ASSERT_OK(automation::Click(page, control)); };
  };
  // Box 3 is chosen first so that selecting box 1 is a change even when the page already opens
  // with box 1 remembered from an earlier visit or row.
  const auto choose_open_box = [&](int control) {
    return [&, control](HWND page) {
      ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(3)));
      ASSERT_OK(automation::Select(page, kIdBoxList, open_row));
      ASSERT_OK(automation::Click(page, control));
    };
  };
  // Looks at the count when the page has just come up, before its own button acts, and so shows
  // what the previous page's button did.
  const auto folder_count_is = [](int count, int control) {
    return [count, control](HWND page) {
      EXPECT_EQ(ADSettings().folderCount, count);
      ASSERT_OK(automation::Click(page, control));
    };
  };
  const auto escape = [](HWND page) { ASSERT_OK(automation::PressKey(page, kIdFinish, VK_ESCAPE)); };
  const auto close_box = [](HWND page) { ASSERT_OK(automation::Close(page)); };
  // folders_after is the count when the wizard has ended: 1 after Finish or control 1, which keep
  // the chosen folder, and 0 after the ways of cancelling. In the long row it goes 1 on the
  // options page, 1 after that page's Back, 0 after the target page's Back, and 1 again through
  // the folders page's Next.
  const struct {
    const char* what;
    std::vector<Step> steps;
    INT_PTR result;
    int folders_after;
  } rows[] = {
      {"Cancel on the box page", {{kWizardBoxTemplate, press(IDCANCEL)}}, IDCANCEL, 0},
      {"Next, Back from the target to the box page, Cancel",
       {{kWizardBoxTemplate, choose_open_box(kIdWizardNext)},
        {kWizardTargetTemplate, press(kIdWizardBack)},
        {kWizardBoxTemplate, press(IDCANCEL)}},
       IDCANCEL, 0},
      {"Advanced, Back, Advanced, and on to Finish with every Back on the way",
       {{kWizardBoxTemplate, choose_open_box(kIdAdvanced)},
        {kWizardFoldersTemplate, press(kIdWizardBack)},
        {kWizardBoxTemplate, choose_open_box(kIdAdvanced)},
        {kWizardFoldersTemplate, press(kIdWizardNext)},
        {kWizardTargetTemplate, press(kIdWizardNext)},
        {kWizardOptionsTemplate, folder_count_is(1, kIdWizardBack)},
        {kWizardTargetTemplate, folder_count_is(1, kIdWizardBack)},  // 132's Back keeps them
        {kWizardFoldersTemplate, folder_count_is(0, kIdWizardNext)},  // 134's released them
        {kWizardTargetTemplate, press(kIdWizardNext)},
        {kWizardOptionsTemplate, press(kIdWizardNext)},
        {kSummaryTemplate, press(kIdBack)},
        {kWizardOptionsTemplate, press(kIdWizardNext)},
        {kSummaryTemplate, press(kIdFinish)}},
       kWizardFinish, 1},
      {"control 1 on the summary ends without starting",
       {{kWizardBoxTemplate, choose_open_box(kIdAdvanced)},
        {kWizardFoldersTemplate, press(kIdWizardNext)},
        {kWizardTargetTemplate, press(kIdWizardNext)},
        {kWizardOptionsTemplate, press(kIdWizardNext)},
        {kSummaryTemplate, press(IDOK)}},
       IDOK, 1},
      {"Escape on the summary releases the folders",
       {{kWizardBoxTemplate, choose_open_box(kIdAdvanced)},
        {kWizardFoldersTemplate, press(kIdWizardNext)},
        {kWizardTargetTemplate, press(kIdWizardNext)},
        {kWizardOptionsTemplate, press(kIdWizardNext)},
        {kSummaryTemplate, escape}},
       IDCANCEL, 0},
      {"the close box of the target page releases the folders",
       {{kWizardBoxTemplate, choose_open_box(kIdAdvanced)},
        {kWizardFoldersTemplate, press(kIdWizardNext)},
        {kWizardTargetTemplate, close_box}},
       IDCANCEL, 0},
      {"Cancel on the options page releases the folders",
       {{kWizardBoxTemplate, choose_open_box(kIdAdvanced)},
        {kWizardFoldersTemplate, press(kIdWizardNext)},
        {kWizardTargetTemplate, press(kIdWizardNext)},
        {kWizardOptionsTemplate, press(IDCANCEL)}},
       IDCANCEL, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Finish sets this to 1 and nothing in the loop takes it back, so it is cleared first;
    // otherwise a row after the finished one would seem to have started a download.
    ADValues().ListAllOnNextRun = 0;
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
        [&] {
          for (const Step& step : row.steps) {
            auto page = automation::WaitForDialog(step.page);
            ASSERT_OK(page);
            step.act(*page);
            // Walks come back to templates they have already visited, so a page still closing
            // could be mistaken for a later visit. Waiting for it to go keeps each step on its own
            // window.
            ASSERT_OK(automation::WaitForWindowGone(*page));
          }
        },
        std::chrono::seconds(30));
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(ADSettings().folderCount, row.folders_after);
    EXPECT_EQ(ADValues().ListAllOnNextRun.load(), row.result == kWizardFinish ? 1 : 0);
    if (row.result == kWizardFinish) {
      EXPECT_EQ(ADSettings().boxNumber, 1u);
      // No step typed a folder, so this is the page's starting folder with the slash that Next
      // adds.
      EXPECT_EQ(ADSettings().targetFolder, (mfd::test::SandboxDir() / "home").string() + "/");
      EXPECT_EQ(TheBackEnd().current_collection(), nullptr) << "released on Finish";
    }
    // Rows that end with a folder still chosen would otherwise pass their count on to the next
    // row.
    ReleaseFolderSelection(ADSettings());
  }
}

// The folders ticked on their page are the settings' and the summary
// names them beside the box; none ticked names none.
TEST_F(WizardTest, TheChosenFoldersReachTheSettingsAndTheSummary) {
  const int open_row = RowOf(1);
  ASSERT_GE(open_row, 0);
  const auto press = [](int control) {
    return [control](HWND page) { ASSERT_OK(automation::Click(page, control)); };
  };
  // Both cases run on the same settings, and the ticked one goes first, so the unticked one also
  // shows that no name is left over from it.
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    std::string box_value;
    const std::vector<Step> steps = {
        {kWizardBoxTemplate,
         [&](HWND page) {
           ASSERT_OK(automation::Select(page, kIdBoxList, open_row));
           ASSERT_OK(automation::Click(page, kIdAdvanced));
         }},
        {kWizardFoldersTemplate,
         [&](HWND page) {
           // The tick is set explicitly in both cases, so the result does not depend on how the
           // page starts its rows.
           ASSERT_OK(automation::SetItemCheck(page, kIdFolderList, 0, ticked));
           ASSERT_OK(automation::Click(page, kIdWizardNext));
         }},
        {kWizardTargetTemplate, press(kIdWizardNext)},
        {kWizardOptionsTemplate, press(kIdWizardNext)},
        {kSummaryTemplate,
         [&](HWND page) {
           // The text must be read while the summary is open, because the click on the next lines
           // takes the window away. If it cannot be read, an empty text makes the comparison after
           // the run fail.
           auto shown = automation::GetText(page, kIdBoxValue);
           box_value = shown.ok() ? *shown : std::string();
           ASSERT_OK(automation::Click(page, IDOK));
         }},
    };
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
        [&] {
          for (const Step& step : steps) {
            auto page = automation::WaitForDialog(step.page);
            ASSERT_OK(page);
            step.act(*page);
            ASSERT_OK(automation::WaitForWindowGone(*page));
          }
        },
        std::chrono::seconds(30));
    EXPECT_EQ(result, IDOK);
    const std::vector<std::string> chosen =
        ticked ? std::vector<std::string>{"010 Letters"} : std::vector<std::string>{};
    EXPECT_EQ(ADSettings().folderCount, ticked ? 1 : 0);
    // The settings keep the names as the list shows them, number first, unlike the bare name that
    // the length check uses.
    EXPECT_EQ(ADSettings().folderNames, chosen);
    // With no folder the value is the box's label alone, without empty brackets. With one it is
    // the label, " (", texts 508 and 408, and then "010 Letters)".
    EXPECT_EQ(box_value, ADSettings().boxLabel +
                             (ticked ? " (" + Text(508) + Text(408) + "010 Letters)" : ""));
    ReleaseFolderSelection(ADSettings());
    // The release has to clear the names together with the count, or a later summary could name
    // folders that are no longer chosen.
    EXPECT_TRUE(ADSettings().folderNames.empty());
  }
}

// Each page of a walk through every page, as the pages placed their
// controls: inside the page and apart.
TEST_F(WizardTest, EveryPageKeepsItsControlsInsideAndApart) {
  // The layout is checked before the click, since the click closes the page. It is an EXPECT, so
  // one badly placed control does not keep the later pages from being checked.
  const auto check_then = [](int control) {
    return [control](HWND page) {
      EXPECT_TRUE(LaidOutWithinThePage(page));
      ASSERT_OK(automation::Click(page, control));
    };
  };
  const std::vector<Step> steps = {
      {kWizardBoxTemplate,
       [&](HWND page) {
         // A box has to be chosen before Advanced can be pressed. The layout is therefore checked
         // with an open box selected.
         ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(1)));
         check_then(kIdAdvanced)(page);
       }},
      {kWizardFoldersTemplate, check_then(kIdWizardNext)},
      {kWizardTargetTemplate, check_then(kIdWizardNext)},
      {kWizardOptionsTemplate, check_then(kIdWizardNext)},
      {kSummaryTemplate, check_then(IDOK)},
  };
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
      [&] {
        for (const Step& step : steps) {
          SCOPED_TRACE(step.page);
          auto page = automation::WaitForDialog(step.page);
          ASSERT_OK(page);
          step.act(*page);
          ASSERT_OK(automation::WaitForWindowGone(*page));
        }
      },
      std::chrono::seconds(30));
  EXPECT_EQ(result, IDOK);
  ReleaseFolderSelection(ADSettings());
}

// The question has three answers with different ends: Yes creates the folder and goes on, No
// returns to the page, and Cancel, given here, ends the whole wizard.
TEST_F(WizardTest, CancellingTheCreateQuestionEndsTheWizardWithNothingStored) {
  const std::string missing = (mfd::test::SandboxDir() / "new/folder").string();
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] { return RunAutoDownloadWizard(language_.get(), &context_); },
      [&] {
        auto box_page = automation::WaitForDialog(kWizardBoxTemplate);
        ASSERT_OK(box_page);
        ASSERT_OK(automation::Select(*box_page, kIdBoxList, RowOf(1)));
        ASSERT_OK(automation::Click(*box_page, kIdWizardNext));
        auto target_page = automation::WaitForDialog(kWizardTargetTemplate);
        ASSERT_OK(target_page);
        ASSERT_OK(automation::SetText(*target_page, kIdTargetFolder, missing));
        ASSERT_OK(automation::Click(*target_page, kIdWizardNext));
        // No click follows this answer, so the wizard has to close itself; if the page stayed
        // open, the run would not end with IDCANCEL.
        EXPECT_EQ(mfd::test::AnswerBox(IDCANCEL), Text(376));
      });
  EXPECT_EQ(result, IDCANCEL);
  // The value was absent when the test began, so nullopt shows that the page did not write it
  // before asking.
  EXPECT_FALSE(StoredText(kTargetFolderValue).has_value());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// F1 on a page without the help file installed: the page's own message
// box names the file.
TEST_F(WizardTest, F1WithoutTheHelpFileIsToldByThePagesOwnBox) {
  // The recorded calls are kept outside the fixture, so those of earlier tests are dropped before
  // this one counts its own.
  ClearRecordedHelpCalls();
  // The folder is never made, so the help file cannot be found whatever its name. Text 348
  // supplies that name, and the box has to show the full path.
  context_.help_folder = (mfd::test::SandboxDir() / "no help here").string();
  const std::string file = context_.help_folder + "/" + Text(348);
  const INT_PTR result = RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    ASSERT_OK(automation::PressKey(page, kIdBoxList, VK_F1));
    auto box = automation::WaitForMessageBox();
    ASSERT_OK(box);
    // The box has to belong to the page, so that it lies over it and blocks it, and not over the
    // browser or no window at all.
    EXPECT_TRUE(mfd::test::BoxOwnedBy(box->hwnd, page));
    EXPECT_NE(box->text.find(file), std::string::npos) << box->text;
    // The box comes first: while it is open, the page under it takes no input and could not be
    // cancelled.
    ASSERT_OK(automation::AnswerMessageBox(IDOK));
    ASSERT_OK(automation::Click(page, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  // The request is recorded although the file is missing, so the check for the file does not keep
  // the call from being made.
  ASSERT_EQ(RecordedHelpCalls().size(), 1u);
  EXPECT_EQ(RecordedHelpCalls()[0].file, file);
}

// Combines two things on one visit: F1 with the help file in place, and two failures of Advanced,
// of which one concerns the browser.
TEST_F(WizardTest, OnlyAFatalAdvancedFailureTellsTheBrowserAndF1AsksForTheWizardsHelp) {
  // Stands in for the desktop's opener as long as it is in scope, so it is declared before the
  // page runs and lasts to the end of the test.
  const mfd::test::RecordingOpener opener;
  ClearRecordedHelpCalls();
  context_.help_folder = mfd::test::SandboxDir().string();
  // A file with some content is enough for F1 to find its help. Without it the page would show a
  // message box, and the clicks below would be blocked.
  std::ofstream(mfd::test::SandboxDir() / Text(348)) << "help";
  std::atomic<int> notices{0};
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        // The browser's stand-in: a window that counts the connection notices.
        NoticeCounter browser(&notices);
        // The browser's window is made before the page and, as a local declared earlier, destroyed
        // after it, so the handle in the context is valid for the page's whole life.
        context_.browser = browser.m_hWnd;
        CADWizardDlgStep1 page(language_.get(), &context_);
        return page.DoModal();
      },
      [&] {
        auto page = automation::WaitForDialog(kWizardBoxTemplate);
        ASSERT_OK(page);
        ASSERT_OK(automation::PressKey(*page, kIdBoxList, VK_F1));
        // A refused password is no connection error; a failed call is.
        for (const DWORD code : {1216u, 1359u}) {
          SCOPED_TRACE(code);
          ASSERT_TRUE(peer_.Control(kOffice, "fault",
                                    R"({"operation": "collection", "count": 1, "code": )" +
                                        std::to_string(code) + "}"));
          // A failed Advanced switches the button off, so the box is chosen anew in each round
          // before the next click.
          ASSERT_OK(automation::Select(*page, kIdBoxList, RowOf(3)));
          ASSERT_OK(automation::Select(*page, kIdBoxList, RowOf(1)));
          ASSERT_OK(automation::Click(*page, kIdAdvanced));
          EXPECT_FALSE(mfd::test::AnswerBox(IDOK).empty());
          // The count runs on through both rounds: still 0 after 1216 and then 1 after 1359. With
          // the codes in the other order the expected values would have to change.
          EXPECT_EQ(notices.load(), code == 1216 ? 0 : 1);
        }
        ASSERT_OK(automation::Click(*page, IDCANCEL));
      });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(notices.load(), 1);
  const std::vector<HelpCall> calls = RecordedHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, mfd::boxlib::kAutoDownloadHelpContext);
}

// The registry is filled before the page opens, because the page reads its starting values from
// there.
TEST_F(WizardTest, StoredOptionsOutsideTheirRowsGiveTheDefaultsAndTheIntervalKeepsFourDigits) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kAutoDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The format list has the rows 0 to 3, so 4 is the first value outside it. 0xFFFFFFFF is -1 when
  // read as a signed int, so a check against the upper end alone would let it through.
  const DWORD format = 4, compression = 0xFFFFFFFFu;
  RegSetValueEx(key, kFileFormatValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&format),
                sizeof format);
  RegSetValueEx(key, kCompressionValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&compression),
                sizeof compression);
  RegCloseKey(key);
  const INT_PTR result = RunPage<CADWizardDlgStep3>(kWizardOptionsTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetSelection(page, kIdFormat).value(), 2);
    EXPECT_EQ(automation::GetSelection(page, kIdCompression).value(), 0);
    // Twelve digits are cut to the first four, giving "1234", which makes 9999 the longest
    // interval that can be entered.
    ASSERT_OK(automation::SetText(page, kIdPolling, "123456789012"));
    EXPECT_EQ(automation::GetText(page, kIdPolling).value(), "1234");
    ASSERT_OK(automation::SetText(page, kIdPolling, "9999"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  EXPECT_EQ(result, kWizardNext);
  EXPECT_EQ(ADSettings().pollMinutes, 9999);
  EXPECT_EQ(ADSettings().fileFormat, kPdf);
  EXPECT_EQ(ADSettings().compression, 0);
}

// Lets a page open normally, makes its writes fail just for Next, and then checks that it stays
// open and leaves the settings as they were.
TEST_F(WizardTest, AFailedRegistryWriteOnNextIsReportedAndThePageStays) {
  // A registry root below a plain file cannot be made.
  std::ofstream(mfd::test::SandboxDir() / "plain") << "x";
  const std::string unwritable = (mfd::test::SandboxDir() / "plain" / "registry").string();
  const std::string folder = mfd::test::SandboxDir().string() + "/";
  const struct {
    // A new row here also needs a branch where the page is made from its template below; without
    // one the pointer stays null.
    UINT page;
    std::function<void(HWND)> ready;  // what the user does before Next
  } rows[] = {
      {kWizardBoxTemplate,
       [&](HWND page) { ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(1))); }},
      {kWizardTargetTemplate,
       [&](HWND page) { ASSERT_OK(automation::SetText(page, kIdTargetFolder, folder)); }},
      {kWizardOptionsTemplate, [](HWND) {}},
  };
  // Copied into a string because the calls to setenv below may invalidate what getenv returned.
  // The variable has to be set before this test starts, as a string cannot be made from a null
  // pointer.
  const std::string registry = std::getenv("REGISTRY_ROOT");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    // Emptied before the page runs, so that a label or folder found afterwards could only have
    // come from the refused Next.
    ADSettings().boxLabel.clear();
    ADSettings().targetFolder.clear();
    ADSettings().pollMinutes = -1;
    const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          std::unique_ptr<CDialog> page;
          if (row.page == kWizardBoxTemplate) page = std::make_unique<CADWizardDlgStep1>(language_.get(), &context_);
          if (row.page == kWizardTargetTemplate) page = std::make_unique<CADWizardDlgStep2>(language_.get(), &context_);
          if (row.page == kWizardOptionsTemplate) page = std::make_unique<CADWizardDlgStep3>(language_.get(), &context_);
          return page->DoModal();
        },
        [&] {
          auto page = automation::WaitForDialog(row.page);
          ASSERT_OK(page);
          row.ready(*page);
          // Switched only once the page is up and filled in: its starting values still come from
          // the working registry, and the write on Next is what fails.
          setenv("REGISTRY_ROOT", unwritable.c_str(), 1);
          ASSERT_OK(automation::Click(*page, kIdWizardNext));
          EXPECT_FALSE(mfd::test::AnswerBox(IDOK).empty());
          // The environment belongs to the whole process, so the working root is put back before
          // the page closes and the next row reads from it. The message box has been answered by
          // then, so the failed write is over.
          setenv("REGISTRY_ROOT", registry.c_str(), 1);
          ASSERT_OK(automation::Click(*page, IDCANCEL));
        });
    // Had Next been accepted despite the failed write, the page would have ended with kWizardNext
    // and there would have been nothing left to cancel.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ADSettings().boxLabel, "");
    EXPECT_EQ(ADSettings().targetFolder, "");
  }
}

// Follows the three controls that depend on the chosen box through one visit: nothing chosen, a
// protected box, an open one, and nothing again.
TEST_F(WizardTest, TheBoxListsChoicesEnableWhatTheBoxNeeds) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kAutoDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The first row past the end: with four boxes, for example, the rows are 0 to 3 and this is 4. A
  // bound that is off by one would accept it.
  const DWORD beyond = static_cast<DWORD>(context_.boxes.size());
  RegSetValueEx(key, kLastSelectedBoxIdValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&beyond),
                sizeof beyond);
  RegCloseKey(key);
  // The order is password, Next, Advanced. Next and Advanced change together in these steps, while
  // the password field is on for the protected box alone.
  const auto enabled = [](HWND page) {
    return std::vector<bool>{automation::IsEnabled(page, kIdPassword).value(),
                             automation::IsEnabled(page, kIdWizardNext).value(),
                             automation::IsEnabled(page, kIdAdvanced).value()};
  };
  RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    // A remembered row beyond the list selects nothing.
    EXPECT_EQ(automation::GetSelection(page, kIdBoxList).value(), -1);
    EXPECT_EQ(enabled(page), (std::vector<bool>{false, false, false}));
    // There is no page before this one to go back to.
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardBack).value());
    ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(2)));
    EXPECT_EQ(enabled(page), (std::vector<bool>{true, false, false}));
    ASSERT_OK(automation::TypeText(page, kIdPassword, "s"));
    EXPECT_EQ(enabled(page), (std::vector<bool>{true, true, true}));
    // An open box after a protected one: the typed password goes.
    ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(1)));
    EXPECT_EQ(enabled(page), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "");
    // A click into the list's empty area leaves no row selected.
    ASSERT_OK(automation::PointerPress(page, kIdBoxList, POINT{5, 400}));
    ASSERT_OK(automation::PointerRelease(page, kIdBoxList, POINT{5, 400}));
    EXPECT_EQ(enabled(page), (std::vector<bool>{false, false, false}));
    ASSERT_OK(automation::Click(page, IDCANCEL));
  });
}

TEST_F(WizardTest, NoFolderTickedGivesAnEmptySelectionAndTheFolderFieldSwallowsWhatNoPathHolds) {
  CSHLIBException error;
  // The box page is not run here, so its part is done by hand: the selection is set and the
  // collection fetched, in that order, because the folders page lists the back end's current
  // collection.
  TheBackEnd().selection() = BoxSelection{1, "", 0, 0};
  DWORD count = 0;
  ASSERT_NE(TheBackEnd().GetCollection(0, &count, &error), nullptr);
  // The old name has to be replaced even when no folder is ticked; left in place, it would count
  // in the target page's length check.
  context_.longest_folder_name = "from an earlier pass";
  const INT_PTR result = RunPage<CADWizardDlgStep1_New>(kWizardFoldersTemplate, [&](HWND page) {
    ASSERT_OK(automation::SetItemCheck(page, kIdFolderList, 0, false));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  EXPECT_EQ(result, kWizardNext);
  EXPECT_EQ(ADSettings().folderCount, 0);
  EXPECT_EQ(context_.longest_folder_name, "");

  RunPage<CADWizardDlgStep2>(kWizardTargetTemplate, [&](HWND page) {
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, ""));
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardNext).value());
    // Seven characters are dropped as they are typed: the star, question mark, double quote, both
    // angle brackets, bar and backslash. The slash stays, so "/abcdefgh/i" is left.
    ASSERT_OK(automation::TypeText(page, kIdTargetFolder, "/a*b?c\"d<e>f|g\\h/i"));
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), "/abcdefgh/i");
    EXPECT_TRUE(automation::IsEnabled(page, kIdWizardNext).value());
    // Blanks alone count as no path, so Next is off although the field is not empty.
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, "   "));
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardNext).value());
    ASSERT_OK(automation::Click(page, IDCANCEL));
  });
}

TEST_F(WizardTest, ShrinkToHalfGoesToTheBrowsersCommand) {
  std::atomic<int> commands{0};
  // Set before the page is made, because its check box takes its starting state from the device's
  // texts in the context.
  device_.shrink_to_half = 1;
  mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        NoticeCounter browser(&commands);
        context_.browser = browser.m_hWnd;
        CADWizardDlgStep3 page(language_.get(), &context_);
        return page.DoModal();
      },
      [&] {
        auto page = automation::WaitForDialog(kWizardOptionsTemplate);
        ASSERT_OK(page);
        EXPECT_EQ(automation::GetCheck(*page, kIdShrink).value(), BST_CHECKED);
        ASSERT_OK(automation::Click(*page, kIdShrink));
        ASSERT_OK(automation::Click(*page, IDCANCEL));
      });
  // Read after the run has ended. The single count belongs to the click; opening the page with the
  // box already ticked sends nothing.
  EXPECT_EQ(commands.load(), 1);
}

}  // namespace wizard_test
