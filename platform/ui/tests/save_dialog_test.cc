// An Explorer-style save dialog with a child template: the template's
// controls join the dialog beside the standard ones, and OnFileNameOK
// decides whether a name is taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/win32/folders.h"
#include "tests/support/ui_test_support.h"

namespace automation = mfd::ui::automation;
using mfd::ui::test::RunUi;

namespace save_dialog_test {

// Save dialogs are opened through RunUi, driven by control id, and then asked for the path, filter
// index and values their overrides recorded. OptionsSaveDialog adds a child template: OnInitDialog
// fills its combo box, and OnFileNameOK judges each name when OK is pressed, keeping the dialog
// open or letting it close with the path. TypeWatchingDialog follows changes of the file type
// instead. Anything needed from a control is copied into a member while the window exists, as the
// tests read it after DoModal has returned.
constexpr UINT kOptionsTemplate = 4348;
enum : int { kCompressionLabel = 4144, kCompression = 4143, kShrink = 4217 };

const ControlResource kOptions[] = {
    {.id = kCompressionLabel, .class_name = "Static", .text = "C", .x = 5, .y = 2, .cx = 60, .cy = 20,
     .style = WS_VISIBLE},
    {.id = kCompression, .class_name = "ComboBox", .x = 70, .y = 2, .cx = 195, .cy = 50,
     .style = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {.id = kShrink, .class_name = "Button", .text = "Shr", .x = 70, .y = 20, .cx = 194, .cy = 10,
     .style = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
};
// WS_CHILD is needed because the template is placed inside the file dialog and is not a window of
// its own.
const DialogResource kTemplates[] = {{.id = kOptionsTemplate, .cx = 336, .cy = 40,
                                      .style = WS_CHILD | WS_VISIBLE, .controls = kOptions,
                                      .control_count = std::size(kOptions)}};

struct Registration {
  Registration() { RegisterResourceTables(kTemplates); }
};
const Registration kRegistration;

// Each type is a label and a pattern separated by bars, and a double bar ends the list. Filter
// indexes count from 1 and combo box rows from 0, so PDF is index 3 but row 2.
constexpr char kFilter[] = "TIFF (*.tif)|*.tif|JPEG (*.jpg)|*.jpg|PDF (*.pdf)|*.pdf||";

// Refuses names with a space (telling the user), takes the others, and
// keeps the compression row chosen in the child combo box.
class OptionsSaveDialog : public CFileDialog {
 public:
  explicit OptionsSaveDialog(UINT child_template)
      : CFileDialog(FALSE, nullptr, "doc", OFN_HIDEREADONLY | OFN_CREATEPROMPT, kFilter) {
    // lpTemplateName is only looked at when OFN_ENABLETEMPLATE is set, and both must be in place
    // before DoModal. The null default extension means a typed name gets none added.
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.lpTemplateName = child_template;
    m_ofn.nFilterIndex = 3;
  }

  std::vector<std::string> offered;  // the paths OnFileNameOK saw
  int compression = -1;
  std::string label_text;

 protected:
  BOOL OnInitDialog() override {
    // The base call comes first, so that the standard controls and those of the child template can
    // be found on the dialog afterwards.
    CFileDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCompression));
    if (combo == nullptr || GetDlgItem(kFileTypeComboId) == nullptr || GetDlgItem(kShrink) == nullptr) {
      // Ending with 3 makes a missing control show up as a result other than IDOK or IDCANCEL, and
      // not as a crash on a null pointer.
      EndDialog(3);
      return -1;
    }
    for (const char* row : {"Normal", "High", "Low"}) combo->AddString(row);
    combo->SetCurSel(0);
    label_text = GetDlgItemText(kFileNameLabelId);
    return TRUE;
  }

  // TRUE refuses the name and keeps the dialog open; FALSE accepts it. The path is noted before
  // the check, so refused names appear in offered too.
  BOOL OnFileNameOK() override {
    offered.push_back(GetPathName());
    if (GetFileTitle().find(' ') != std::string::npos) {
      MessageBox(m_hWnd, "Enter another name.", "Save As", MB_OK | MB_ICONINFORMATION);
      return TRUE;
    }
    // Read here because the combo box is gone once the dialog has closed. A refused name returns
    // earlier and leaves compression as it was.
    compression = static_cast<CComboBox*>(GetDlgItem(kCompression))->GetCurSel();
    return FALSE;
  }
};

TEST(SaveDialogTemplate, ChildControlsJoinAndOnFileNameOKRefusesThenAccepts) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  OptionsSaveDialog dlg(kOptionsTemplate);
  dlg.SetInitialDir(folder.string());
  const INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
    ASSERT_OK(hwnd);
    EXPECT_EQ(*automation::GetText(*hwnd, kFileTypeComboId), "PDF (*.pdf)");  // nFilterIndex 3
    ASSERT_OK(automation::Select(*hwnd, kCompression, 2));
    ASSERT_OK(automation::SetCheck(*hwnd, kShrink, BST_CHECKED));
    ASSERT_OK(automation::SetText(*hwnd, kFileNameEditId, "two words"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
    // The message box is opened from inside OnFileNameOK, so it has to be answered before the save
    // dialog can take the next name.
    auto refused = automation::AnswerMessageBox(IDOK);
    ASSERT_OK(refused);
    EXPECT_EQ(refused->text, "Enter another name.");
    ASSERT_OK(automation::IsVisible(*hwnd, kFileNameEditId));  // still open
    ASSERT_OK(automation::SetText(*hwnd, kFileNameEditId, "scan"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
    ASSERT_OK(automation::WaitForWindowGone(*hwnd));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.label_text, "File &name:");
  // Both attempts are listed, first the refused "two words" and then "scan", each joined to the
  // initial folder and without an extension.
  EXPECT_EQ(dlg.offered, (std::vector<std::string>{(folder / "two words").string(), (folder / "scan").string()}));
  EXPECT_EQ(dlg.GetPathName(), (folder / "scan").string());
  // Row 2 is "Low", picked before the refused attempt, so the choice must survive the dialog
  // staying open.
  EXPECT_EQ(dlg.compression, 2);
  EXPECT_EQ(dlg.filter_index(), 3);
}

TEST(SaveDialogTemplate, AMissingChildTemplateEndsDoModalAtOnce) {
  // No template has the id 4999. DoModal is called without RunUi because no window is expected to
  // open, so there is nothing to drive.
  OptionsSaveDialog dlg(4999);
  EXPECT_EQ(dlg.DoModal(), 0);
  EXPECT_EQ(dlg.GetPathName(), "");
}

TEST(SaveDialogTemplate, ChildControlsSitBelowTheStandardOnes) {
  OptionsSaveDialog dlg(kOptionsTemplate);
  RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& top) {
      RECT edit{}, combo{}, client{};
      top.GetDlgItem(kFileNameEditId)->GetWindowRect(&edit);
      top.GetDlgItem(kCompression)->GetWindowRect(&combo);
      top.GetClientRect(&client);
      // Both rectangles are in screen coordinates, so the combo box must start below the lower
      // edge of the name edit.
      EXPECT_GT(combo.top, edit.bottom);
      EXPECT_LE(combo.bottom - combo.top, client.bottom);
      EXPECT_GE(client.right - client.left, combo.right - combo.left);
    }));
    ASSERT_OK(automation::Click(*hwnd, IDCANCEL));
  });
  // Cancelling leaves the path empty, although the dialog was given "doc" as its starting name.
  EXPECT_EQ(dlg.GetPathName(), "");
}

// Records each type change with the edit's state at that moment, as a save
// dialog that ties the name to the type would read it.
class TypeWatchingDialog : public CFileDialog {
 public:
  TypeWatchingDialog() : CFileDialog(FALSE, nullptr, "doc", OFN_HIDEREADONLY, kFilter) {}
  std::vector<int> changes;

 protected:
  // filter_index already holds the new type when this runs. The edit is read-only for type 1
  // alone, so switching to another type makes it writable again.
  void OnTypeChange() override {
    changes.push_back(filter_index());
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(kFileNameEditId))) {
      edit->SetReadOnly(filter_index() == 1);
    }
  }
};

TEST(SaveDialogTemplate, PickingAnotherTypeReachesTheDialogAtOnce) {
  TypeWatchingDialog dlg;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  dlg.SetInitialDir(folder.string());
  const INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
    auto hwnd = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
    ASSERT_OK(hwnd);
    ASSERT_OK(automation::Select(*hwnd, kFileTypeComboId, 1));
    ASSERT_OK(automation::Select(*hwnd, kFileTypeComboId, 0));
    ASSERT_OK(automation::OnWindowThread(*hwnd, [](CWnd& top) {
      EXPECT_TRUE(top.GetDlgItem(kFileNameEditId)->GetStyle() & ES_READONLY);
    }));
    // This pick has to come before the typing: it moves the dialog off type 1 and so unlocks the
    // name edit.
    ASSERT_OK(automation::Select(*hwnd, kFileTypeComboId, 2));
    ASSERT_OK(automation::SetText(*hwnd, kFileNameEditId, "out"));
    ASSERT_OK(automation::Click(*hwnd, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  // Rows 1, 0 and 2 were picked, which are the types 2, 1 and 3. The type the dialog opens with is
  // not reported as a change.
  EXPECT_EQ(dlg.changes, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(dlg.filter_index(), 3);
}

// A dialog with a child template shows the folder a bare name lands in,
// starting in the user's documents (not the working folder), and Browse
// picks another one.
TEST(SaveDialogTemplate, TheFolderIsShownAndBrowseChoosesAnother) {
  const std::filesystem::path documents = mfd::win32::DocumentsFolder();
  const std::filesystem::path other = std::filesystem::temp_directory_path() / "chosen";
  // Does nothing if the folder is left from an earlier run, so the test can be repeated.
  std::filesystem::create_directories(other);
  const struct {
    const char* name;
    bool browse;
    std::filesystem::path folder;
  } cases[] = {{"documents", false, documents}, {"browsed", true, other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsSaveDialog dlg(kOptionsTemplate);
    const INT_PTR result = RunUi<INT_PTR>([&] { return dlg.DoModal(); }, [&] {
      auto hwnd = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFileDialog, true});
      ASSERT_OK(hwnd);
      // No initial folder is set here, so both cases open in the documents folder, even the one
      // that browses away afterwards.
      EXPECT_EQ(*automation::GetText(*hwnd, kFolderEditId), documents.string());
      if (c.browse) {
        ASSERT_OK(automation::Click(*hwnd, kBrowseButtonId));
        auto browse = automation::WaitForWindow({std::nullopt, std::nullopt, automation::Kind::kFolderDialog, true});
        ASSERT_OK(browse);
        // The folder dialog uses the same edit id as the save dialog, so the window handle decides
        // which of the two is filled.
        ASSERT_OK(automation::SetText(*browse, kFileNameEditId, other.string()));
        ASSERT_OK(automation::Click(*browse, IDOK));
        // Waiting for the folder dialog to go makes sure that its choice has been handed back
        // before the shown folder is read.
        ASSERT_OK(automation::WaitForWindowGone(*browse));
        EXPECT_EQ(*automation::GetText(*hwnd, kFolderEditId), other.string());
      }
      ASSERT_OK(automation::SetText(*hwnd, kFileNameEditId, "scan"));
      ASSERT_OK(automation::Click(*hwnd, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPathName(), (c.folder / "scan").string());
  }
}

}  // namespace save_dialog_test
