// The wizard's pages against the simulated device service, driven through
// automation: the box password never stored, folder rows mapped to their
// own entries when the device lists documents first, the target-folder
// rules, the options page's defaults and the engine query's answers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "boxclient/autodownload/ad_settings.h"
#include "boxclient/autodownload/summary_resources.h"
#include "boxclient/autodownload/wizard_pages.h"
#include "boxclient/autodownload/wizard_resources.h"
#include "boxclient/backend_data.h"
#include "boxclient/devices/device_list.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/registry/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/win32/module.h"
#include "tests/peers/boxdevice/box_device_peer.h"
#include "tests/support/assert_ok.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace wizard_test {

namespace automation = mfd::ui::automation;
constexpr const char* kOffice = "127.0.0.1";

class WizardTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterResourceTables(WizardDialogTable(), {}, SummaryBitmapTable());
    RegisterResourceTables({}, {}, mfd::boxlib::BitmapTable());
  }
  void SetUp() override {
    ASSERT_TRUE(peer_.running());
    setenv("BOX_SERVICE_PORT", std::to_string(peer_.port()).c_str(), 1);
    CSHLIBException error;
    ASSERT_EQ(TheBackEnd().OpenConnection(kOffice, &error), 1) << error.GetCode();
    DWORD count = 0;
    ASSERT_NE(TheBackEnd().GetBoxList(&count, &boxes_, &error), nullptr);
    context_.boxes = {boxes_.get(), count};
    context_.device = &device_;
    context_.current_box_index = &box_index_;
    device_.device_name = "Office device";
  }
  void TearDown() override {
    CSHLIBException error;
    TheBackEnd().CloseConnection(&error);
    TheBackEnd().ReleaseCurrentCollection();
    ReleaseFolderSelection(ADSettings());
    ADSettings().useFolderSelection = 0;
  }

  // The row of the box numbered `number`.
  int RowOf(DWORD number) const {
    for (std::size_t i = 0; i < context_.boxes.size(); ++i) {
      if (context_.boxes[i].number == number) return static_cast<int>(i);
    }
    return -1;
  }
  std::string Text(UINT id) const {
    return mfd::win32::LoadStringText(language_.get(), id).value_or("?");
  }
  template <typename Page>
  INT_PTR RunPage(UINT template_id, const std::function<void(HWND)>& driver) {
    return mfd::ui::test::RunUi<INT_PTR>(
        [&] {
          Page page(language_.get(), &context_);
          return page.DoModal();
        },
        [&] {
          auto window = automation::WaitForDialog(template_id);
          ASSERT_OK(window);
          driver(*window);
        });
  }
  static std::optional<std::string> StoredText(const char* name) {
    RegValueEntry entry;
    entry.name = name;
    CSHLIBException error;
    if (CSHLIBBackEndData::ReadRegValues(kAutoDownloadKey, &entry, &error) != 1) return {};
    return entry.text;
  }

  mfd::test::BoxDevicePeer peer_{{{kOffice, "office"}}};
  mfd::win32::Library language_{"QXLang.dll"};
  BoxBlock<BOX_RECORD> boxes_;
  DeviceListTexts device_;
  int box_index_ = -1;
  WizardContext context_;
};

TEST_F(WizardTest, ThePasswordIsCheckedAndNeverStoredAndAnOldStoredOneGoes) {
  // What an older version left in the clear.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kAutoDownloadKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, kBoxPasswordValue, 0, REG_SZ, reinterpret_cast<const BYTE*>("old"), 4);
  RegCloseKey(key);
  const int protected_row = RowOf(2);
  ASSERT_GE(protected_row, 0);
  const INT_PTR result = RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    ASSERT_OK(automation::Select(page, kIdBoxList, protected_row));
    EXPECT_TRUE(automation::IsEnabled(page, kIdPassword).value());
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardNext).value());
    // Typed or pasted, a refused character cuts the text there.
    ASSERT_OK(automation::TypeText(page, kIdPassword, "ab.cd"));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "abcd");
    ASSERT_OK(automation::SetText(page, kIdPassword, "ab.cd"));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "ab");
    EXPECT_FALSE(automation::IsEnabled(page, kIdWizardNext).value());
    ASSERT_OK(automation::SetText(page, kIdPassword, "0123456789ab"));
    EXPECT_EQ(automation::GetText(page, kIdPassword).value(), "0123456789");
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
}

TEST_F(WizardTest, AdvancedRefusedShowsTheCodesTextAndTheFolderRowsMapToTheirEntries) {
  const int open_row = RowOf(1);
  ASSERT_GE(open_row, 0);
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "collection", "code": 1216, "count": 1})"));
  const INT_PTR advanced = RunPage<CADWizardDlgStep1>(kWizardBoxTemplate, [&](HWND page) {
    ASSERT_OK(automation::Select(page, kIdBoxList, open_row));
    EXPECT_FALSE(automation::IsEnabled(page, kIdPassword).value());
    EXPECT_TRUE(automation::IsEnabled(page, kIdAdvanced).value());
    ASSERT_OK(automation::Click(page, kIdAdvanced));
    EXPECT_FALSE(mfd::test::AnswerBox(IDOK).empty());
    EXPECT_FALSE(automation::IsEnabled(page, kIdAdvanced).value());
    // Choosing the box again enables it.
    ASSERT_OK(automation::Select(page, kIdBoxList, RowOf(3)));
    ASSERT_OK(automation::Select(page, kIdBoxList, open_row));
    ASSERT_OK(automation::Click(page, kIdAdvanced));
  });
  ASSERT_EQ(advanced, kWizardAdvanced);
  EXPECT_EQ(ADSettings().useFolderSelection, 1);

  // Box 1 lists its four documents before folder 10.
  const INT_PTR next = RunPage<CADWizardDlgStep1_New>(kWizardFoldersTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetItems(page, kIdFolderList).value(),
              std::vector<std::string>{"010 Letters"});
    EXPECT_TRUE(automation::GetItemCheck(page, kIdFolderList, 0).value());
    ASSERT_OK(automation::Click(page, kIdWizardNext));
  });
  ASSERT_EQ(next, kWizardNext);
  ASSERT_EQ(ADSettings().folderCount, 1);
  EXPECT_EQ(static_cast<int*>(ADSettings().folderNumbers)[0], 10);
  EXPECT_EQ(static_cast<int*>(ADSettings().folderKinds)[0], 0);
  EXPECT_EQ(context_.longest_folder_name, "Letters");
}

TEST_F(WizardTest, TargetFolderTexts) {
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
  const std::string deep = (mfd::test::SandboxDir() / "a/b c/d").string();
  EXPECT_TRUE(CreateFolderTree(deep + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  std::ofstream(mfd::test::SandboxDir() / "file") << "x";
  EXPECT_FALSE(CreateFolderTree((mfd::test::SandboxDir() / "file/sub").string()));
}

TEST_F(WizardTest, TheTargetPageStartsInTheDocumentsFolderAndCountsTheLengthRules) {
  const std::string documents = (mfd::test::SandboxDir() / "home").string();
  const std::string base = (mfd::test::SandboxDir() / "t").string() + "/";
  const std::string at_256 = base + std::string(256 - base.size() - 1, 'x') + "/";
  const INT_PTR result = RunPage<CADWizardDlgStep2>(kWizardTargetTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), documents);
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, "relative/path"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(377));
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, at_256 + "y"));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(377));
    // With a folder selection, the longest chosen folder and its "/" count.
    ADSettings().useFolderSelection = 1;
    context_.longest_folder_name = "Letters";
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, at_256));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(515));
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), "");
    ADSettings().useFolderSelection = 0;
    ASSERT_OK(automation::SetText(page, kIdTargetFolder, at_256));
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDNO), Text(376));
    EXPECT_EQ(automation::GetText(page, kIdTargetFolder).value(), at_256) << "kept";
    ASSERT_OK(automation::Click(page, kIdWizardNext));
    EXPECT_EQ(mfd::test::AnswerBox(IDYES), Text(376));
  });
  EXPECT_EQ(result, kWizardNext);
  EXPECT_EQ(ADSettings().targetFolder, at_256);
  EXPECT_TRUE(std::filesystem::is_directory(at_256));
  EXPECT_EQ(StoredText(kTargetFolderValue), at_256);
}

TEST_F(WizardTest, TheOptionsPageDefaultsPollingAsTypedAndTheEngineAnswers) {
  const INT_PTR stored = RunPage<CADWizardDlgStep3>(kWizardOptionsTemplate, [&](HWND page) {
    EXPECT_EQ(automation::GetText(page, kIdPolling).value(), "5");
    EXPECT_EQ(automation::GetSelection(page, kIdFormat).value(), 2);
    EXPECT_EQ(automation::GetSelection(page, kIdCompression).value(), 0);
    EXPECT_EQ(automation::GetCheck(page, kIdDelete).value(), BST_CHECKED);
    for (const char* zero : {"0", "00"}) {
      ASSERT_OK(automation::SetText(page, kIdPolling, zero));
      ASSERT_OK(automation::Click(page, kIdWizardNext));
      EXPECT_EQ(mfd::test::AnswerBox(IDOK), Text(255));
    }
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
  ASSERT_TRUE(peer_.Control(kOffice, "fault", R"({"operation": "engine", "code": 1359, "count": 1})"));
  const INT_PTR back = mfd::ui::test::RunUi<INT_PTR>(
      [&] {
        CADWizardDlgStep3 page(language_.get(), &context_);
        return page.DoModal();
      },
      [&] { EXPECT_EQ(mfd::test::AnswerBox(IDOK).rfind(Text(516), 0), 0u); });
  EXPECT_EQ(back, kWizardBack);
}

}  // namespace wizard_test
