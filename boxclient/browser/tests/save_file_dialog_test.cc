// The save-as dialog with the download options: the type shown first and
// the types offered, which options apply, the names refused, the replace
// question, a typed extension not doubled, and the compression row taken
// as shown when Save is pressed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/page_choice.h"
#include "boxclient/browser/save_file_dialog.h"
#include "boxclient/browser/tests/browser_fixture.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/win32/module.h"
#include "tests/support/assert_ok.h"
#include "tests/support/test_env.h"
#include "tests/support/ui_test_support.h"

namespace save_file_dialog_test {

using browser_fixture::Text;
namespace automation = mfd::ui::automation;
namespace fs = std::filesystem;
using namespace mfd::boxlib;  // NOLINT: the template's ids

constexpr UINT kSaveOptionsWithoutCheck = 4998;
const ControlResource kComboAlone[] = {
    {.id = kIdCompressionCombo, .class_name = "ComboBox", .x = 70, .y = 2, .cx = 195, .cy = 50,
     .style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST},
};
const DialogResource kBrokenTemplates[] = {
    {.id = kSaveOptionsWithoutCheck, .cx = 336, .cy = 40, .style = WS_CHILD | WS_VISIBLE,
     .controls = kComboAlone, .control_count = std::size(kComboAlone)}};

HMODULE Language() {
  static const mfd::win32::Library library(kLangLibraryName);
  return library.get();
}

// The page choice of pages given as (colour mode, attribute).
PageChoice ChoiceOf(const std::vector<std::pair<DWORD, DWORD>>& pages) {
  PageChoice choice;
  for (const auto& [mode, attribute] : pages) FoldPageIntoChoice(mode, attribute, &choice);
  return choice;
}

fs::path Folder() {
  const fs::path folder = mfd::test::SandboxDir() / "save_as";
  fs::create_directories(folder);
  return folder;
}

struct Outcome {
  INT_PTR result = 0;
  std::string path;
  std::string extension;
  int index = 0;
};

// The dialog as the save command runs it, for the pages of `choice`, in
// `folder`, with `driver` given its window.
Outcome RunSave(const PageChoice& choice, const std::function<void(HWND)>& driver,
                const fs::path& folder = Folder()) {
  const std::string filter = BuildSaveFilter(Language(), choice.all_attribute_2);
  CSaveFileDialog dialog(FALSE, nullptr, "Mixed", OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                         filter.c_str(), nullptr, Language(), choice);
  dialog.SetInitialDir(folder.string());
  Outcome outcome;
  outcome.result = mfd::ui::test::RunUi<INT_PTR>([&] { return dialog.DoModal(); }, [&] {
    auto window = automation::WaitForWindow(
        {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
    ASSERT_OK(window);
    driver(*window);
  });
  outcome.path = dialog.GetPathName();
  outcome.extension = dialog.GetTargetName();
  outcome.index = dialog.filter_index();
  return outcome;
}

testing::AssertionResult Save(HWND window, const std::string& name) {
  RETURN_FAILURE_IF_NOT_OK(automation::SetText(window, kFileNameEditId, name));
  RETURN_FAILURE_IF_NOT_OK(automation::Click(window, IDOK));
  return testing::AssertionSuccess();
}

class BoxlibSaveFileDialog : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterResourceTables(kBrokenTemplates); }
  void SetUp() override {
    TheBackEnd().set_shrink_override(-1);
    TheBrowserState().compression_choice = 0;
  }
  void TearDown() override {
    TheBackEnd().set_shrink_override(-1);
    TheBrowserState().compression_choice = 0;
    TheBrowserState().device.shrink_to_half = 1;
  }
};

// Every page of attribute 2 opens on the second TIFF type without JPEG;
// otherwise on PDF with JPEG last. The options apply by the pages: colour
// modes 2 and 3 alone disable both (and Save gives the override -100);
// attribute 2 alone disables the compression; Shrink To Half checks the
// enabled shrink option.
TEST_F(BoxlibSaveFileDialog, OpensOnItsTypeWithTheOptionsThePagesAllow) {
  const struct {
    const char* name;
    std::vector<std::pair<DWORD, DWORD>> pages;
    int shrink_to_half;
    int index;
    bool jpeg, compression, shrink, checked;
    int override_at_save;
  } cases[] = {
      {"black and white", {{0, 0}, {1, 1}}, 1, 3, true, true, true, true, 100},
      {"black and white, no shrinking", {{0, 0}}, 0, 3, true, true, true, false, -100},
      {"colour modes 2 and 3 only", {{2, 0}, {3, 1}}, 1, 3, true, false, false, false, -100},
      {"all of attribute 2", {{0, 2}, {2, 2}}, 1, 2, false, false, true, true, 100},
      {"no pages", {}, 1, 2, false, false, false, false, -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TheBrowserState().device.shrink_to_half = c.shrink_to_half;
    const Outcome outcome = RunSave(ChoiceOf(c.pages), [&](HWND window) {
      auto types = automation::GetItems(window, kFileTypeComboId);
      ASSERT_OK(types);
      ASSERT_EQ(types->size(), c.jpeg ? 4u : 3u);
      EXPECT_EQ(types->back(), c.jpeg ? Text(306) + "(*.jpg)" : Text(224) + " (*.pdf)");
      EXPECT_EQ(*automation::GetSelection(window, kFileTypeComboId), c.index - 1);
      EXPECT_EQ(*automation::GetItems(window, kIdCompressionCombo),
                (std::vector<std::string>{Text(332), Text(331), Text(333)}));
      EXPECT_EQ(*automation::GetSelection(window, kIdCompressionCombo), 0);
      EXPECT_EQ(*automation::GetText(window, kIdCompressionLabel), Text(281));
      EXPECT_EQ(*automation::GetText(window, kIdShrinkCheck), Text(141));
      EXPECT_EQ(*automation::IsEnabled(window, kIdCompressionCombo), c.compression);
      EXPECT_EQ(*automation::IsEnabled(window, kIdShrinkCheck), c.shrink);
      EXPECT_EQ(*automation::GetCheck(window, kIdShrinkCheck), c.checked ? BST_CHECKED : BST_UNCHECKED);
      ASSERT_TRUE(Save(window, "scan"));
    });
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.index, c.index);
    EXPECT_EQ(TheBackEnd().shrink_override(), c.override_at_save);
  }
}

// The name, the types and the options start at one left edge, the
// compression label under the name's label; the name takes 145
// characters.
TEST_F(BoxlibSaveFileDialog, OptionsLineUpWithTheNameAndTheNameIsLimited) {
  RunSave(ChoiceOf({{0, 0}}), [](HWND window) {
    ASSERT_OK(automation::OnWindowThread(window, [](CWnd& dialog) {
      auto left = [&](int id) {
        RECT r{};
        dialog.GetDlgItem(id)->GetWindowRect(&r);
        return r.left;
      };
      const LONG edge = left(kFileNameEditId);
      EXPECT_GE(edge, left(kFileNameLabelId));
      for (int id : {kFileTypeComboId, kIdCompressionCombo, kIdShrinkCheck}) {
        EXPECT_EQ(left(id), edge) << id;
      }
      EXPECT_EQ(left(kIdCompressionLabel), left(kFileNameLabelId));
      RECT combo{}, types{};
      dialog.GetDlgItem(kIdCompressionCombo)->GetWindowRect(&combo);
      dialog.GetDlgItem(kFileTypeComboId)->GetWindowRect(&types);
      EXPECT_GT(combo.right, combo.left);
      auto* edit = dynamic_cast<CEdit*>(dialog.GetDlgItem(kFileNameEditId));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->GetLimitText(), 145u);
    }));
    ASSERT_OK(automation::Click(window, IDCANCEL));
  });
}

// An empty name, a folder and a path past 256 characters (a full-length
// name in a deep folder) are refused with text 452 and the dialog stays;
// a good name then ends it.
TEST_F(BoxlibSaveFileDialog, RefusedNamesKeepTheDialogOpen) {
  const fs::path deep = Folder() / std::string(110, 'd');
  fs::create_directories(deep / "sub");
  ASSERT_GT(deep.string().size() + 1 + CSaveFileDialog::kNameLimit, CSaveFileDialog::kPathLimit);
  const std::string names[] = {"", "sub", std::string(CSaveFileDialog::kNameLimit, 'x')};
  const Outcome outcome = RunSave(ChoiceOf({{0, 0}}), [&](HWND window) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name.substr(0, 20));
      ASSERT_TRUE(Save(window, name));
      auto refused = automation::AnswerMessageBox(IDOK);
      ASSERT_OK(refused);
      EXPECT_EQ(refused->text, Text(452));
      EXPECT_EQ(refused->caption, Text(6));
      EXPECT_EQ(refused->type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
      ASSERT_OK(automation::IsVisible(window, kFileNameEditId));
    }
    ASSERT_TRUE(Save(window, "scan"));
  }, deep);
  EXPECT_EQ(outcome.result, IDOK);
  EXPECT_EQ(outcome.path, (deep / "scan").string());
  EXPECT_EQ(outcome.extension, "pdf");
}

// doc.pdf exists and the PDF type is chosen: question 353 naming doc.pdf,
// whether the name was typed with the extension or without; No keeps the
// dialog open, Yes saves to the path without the extension.
TEST_F(BoxlibSaveFileDialog, AnExistingFileIsReplacedOnlyOnYes) {
  std::ofstream(Folder() / "doc.pdf") << "old";
  const Outcome outcome = RunSave(ChoiceOf({{0, 0}}), [](HWND window) {
    ASSERT_TRUE(Save(window, "doc.PDF"));
    auto question = automation::AnswerMessageBox(IDNO);
    ASSERT_OK(question);
    EXPECT_EQ(question->text, Text(353) + "\ndoc.pdf");
    EXPECT_EQ(question->caption, Text(6));
    EXPECT_EQ(question->type & (MB_TYPEMASK | MB_ICONMASK),
              static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    ASSERT_OK(automation::IsVisible(window, kFileNameEditId));
    ASSERT_TRUE(Save(window, "doc"));
    auto again = automation::AnswerMessageBox(IDYES);
    ASSERT_OK(again);
    EXPECT_EQ(again->text, Text(353) + "\ndoc.pdf");
  });
  EXPECT_EQ(outcome.result, IDOK);
  EXPECT_EQ(outcome.path, (Folder() / "doc").string());
  EXPECT_EQ(outcome.extension, "pdf");
  EXPECT_EQ(outcome.index, 3);
}

// A name typed with the chosen type's extension, in any case, loses it so
// that the download writes it once; another extension stays.
TEST_F(BoxlibSaveFileDialog, ATypedExtensionOfTheChosenTypeIsNotDoubled) {
  const struct {
    const char* typed;
    int index;
    const char* path;
    const char* extension;
  } cases[] = {
      {"letter.tif", 1, "letter", "tif"},
      {"Letter.TIF", 2, "Letter", "tif"},
      {"letter.pdf", 1, "letter.pdf", "tif"},
      {"letter.tif", 3, "letter.tif", "pdf"},
      {"letter.jpg", 4, "letter", "jpg"},
      {"letter", 4, "letter", "jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const Outcome outcome = RunSave(ChoiceOf({{0, 0}}), [&](HWND window) {
      ASSERT_OK(automation::Select(window, kFileTypeComboId, c.index - 1));
      ASSERT_TRUE(Save(window, c.typed));
    });
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.path, (Folder() / c.path).string());
    EXPECT_EQ(outcome.extension, c.extension);
    EXPECT_EQ(outcome.index, c.index);
  }
  const struct {
    const char* path;
    const char* extension;
    const char* kept;
  } names[] = {
      {"/a/.tif", "tif", "/a/.tif"},
      {"/a.tif/b", "tif", "/a.tif/b"},
      {"/a/b.tiff", "tif", "/a/b.tiff"},
      {"/a/b.tif", "", "/a/b.tif"},
      {"/a/b.tif.TIF", "tif", "/a/b.tif"},
  };
  for (const auto& n : names) EXPECT_EQ(DropChosenExtension(n.path, n.extension), n.kept) << n.path;
}

// The download's quality follows the row shown at Save: row 1 chosen
// gives 100; the next dialog's untouched row 0 gives 50, not the earlier
// row; a row picked in a cancelled dialog changes nothing.
TEST_F(BoxlibSaveFileDialog, TheCompressionIsTheRowShownAtSave) {
  auto quality = [] { return CSHLIBBackEndData::QualityOf(TheBrowserState().compression_choice); };
  RunSave(ChoiceOf({{0, 0}}), [](HWND window) {
    ASSERT_OK(automation::Select(window, kIdCompressionCombo, 1));
    ASSERT_TRUE(Save(window, "first"));
  });
  EXPECT_EQ(quality(), 100u);
  RunSave(ChoiceOf({{0, 0}}), [](HWND window) { ASSERT_TRUE(Save(window, "second")); });
  EXPECT_EQ(quality(), 50u);
  RunSave(ChoiceOf({{0, 0}}), [](HWND window) {
    ASSERT_OK(automation::Select(window, kIdCompressionCombo, 2));
    ASSERT_OK(automation::Click(window, IDCANCEL));
  });
  EXPECT_EQ(quality(), 50u);
}

// Without the language library: the message at set-up, then the name is
// taken as the base dialog takes it, unchecked and without an extension.
TEST_F(BoxlibSaveFileDialog, WithoutTheLanguageLibraryNamesAreNotChecked) {
  CSaveFileDialog dialog(FALSE, nullptr, "Mixed", OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                         "TIFF (*.tif)|*.tif||", nullptr, nullptr, ChoiceOf({{0, 0}}));
  dialog.SetInitialDir(Folder().string());
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return dialog.DoModal(); }, [] {
    auto message = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(message);
    EXPECT_EQ(message->text, "Loading QXLang.dll is failed");
    auto window = automation::WaitForWindow(
        {std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
    ASSERT_OK(window);
    Save(*window, "doc.tif");
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetPathName(), (Folder() / "doc.tif").string());
  EXPECT_EQ(dialog.GetTargetName(), "");
}

// An options template without the shrink check: text 330 and the dialog
// ends with 3.
TEST_F(BoxlibSaveFileDialog, AMissingOptionEndsTheDialogWith3) {
  const std::string filter = BuildSaveFilter(Language(), false);
  CSaveFileDialog dialog(FALSE, nullptr, "Mixed", OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                         filter.c_str(), nullptr, Language(), ChoiceOf({{0, 0}}));
  dialog.m_ofn.lpTemplateName = kSaveOptionsWithoutCheck;
  const INT_PTR result = mfd::ui::test::RunUi<INT_PTR>([&] { return dialog.DoModal(); }, [] {
    auto message = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(message);
    EXPECT_EQ(message->text, Text(330));
    EXPECT_EQ(message->caption, Text(355));
    EXPECT_EQ(message->type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  });
  EXPECT_EQ(result, 3);
}

}  // namespace save_file_dialog_test
