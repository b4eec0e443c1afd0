// The save-as dialog with the download options.

#include "boxclient/browser/save_file_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/lang_text.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/text_metrics.h"

using namespace mfd::boxlib;  // NOLINT: the template's ids

namespace {

constexpr UINT kTiffGroup4Text = 226;
constexpr UINT kTiffText = 225;
constexpr UINT kPdfText = 224;
constexpr UINT kJpegText = 306;
constexpr UINT kCompressionText = 281;
constexpr UINT kShrinkText = 141;
// The compression rows in order: 50, 100 and 15 as JPEG quality.
constexpr UINT kCompressionRows[] = {332, 331, 333};
constexpr UINT kRefusedNameText = 452;
constexpr UINT kReplaceText = 353;
constexpr UINT kMissingControlText = 330;
constexpr UINT kTitleText = 6;
constexpr UINT kErrorCaptionText = 355;
// What the dialog ends with when its options are missing.
constexpr int kMissingControlResult = 3;
constexpr int kShrinkOn = 100;
constexpr int kShrinkOff = -100;

// Compares from the last character backwards; the size check keeps the comparison from running
// past the start of `text`. The casts are needed because tolower is undefined for negative char
// values.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         std::equal(tail.rbegin(), tail.rend(), text.rbegin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Answers in the dialog's client coordinates, which MoveWindow expects for a child. A missing
// control gives an all-zero rectangle.
RECT ChildRect(CWnd* dialog, int id) {
  RECT rect{};
  if (CWnd* child = dialog->GetDlgItem(id)) {
    child->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
  }
  return rect;
}

// Moves control `id` to the left edge `left`, its right edge, top and
// height kept.
void MoveLeftEdge(CWnd* dialog, int id, LONG left) {
  CWnd* child = dialog->GetDlgItem(id);
  if (child == nullptr) return;
  const RECT r = ChildRect(dialog, id);
  // The width follows from the kept right edge: with right at 300 and `left` at 120 it becomes
  // 180. An edge beyond the right one gives width 0, not a negative one.
  child->MoveWindow(left, r.top, std::max<LONG>(r.right - left, 0), r.bottom - r.top);
}

}  // namespace

// Builds pairs of label and pattern, closed by a double bar. The order matters: the constructor
// picks a row by its number, and OnFileNameOK takes the extension from the chosen row. Rows 1 and
// 2 are both *.tif, row 3 is *.pdf and row 4 *.jpg; with all_attribute_2 the single bar closes the
// list after row 3.
std::string BuildSaveFilter(HMODULE language, bool all_attribute_2) {
  std::string filter = LoadLangText(kTiffGroup4Text, language) + "(*.tif)|*.tif|" +
                       LoadLangText(kTiffText, language) + "(*.tif)|*.tif|" +
                       LoadLangText(kPdfText, language) + " (*.pdf)|*.pdf|";
  filter += all_attribute_2 ? "|" : LoadLangText(kJpegText, language) + "(*.jpg)|*.jpg||";
  return filter;
}

// With extension "pdf", "scan.PDF" becomes "scan", while "scan.tif" stays whole. A name that is
// nothing but ".pdf" is also kept, as cutting it would leave no name.
std::string DropChosenExtension(const std::string& path, const std::string& extension) {
  if (extension.empty()) return path;
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string tail = "." + extension;
  if (name.size() <= tail.size() || !EndsWithNoCase(name, tail)) return path;
  return path.substr(0, path.size() - tail.size());
}

CSaveFileDialog::CSaveFileDialog(BOOL open_file_dialog, const char* default_ext,
                                 const char* file_name, DWORD flags, const char* filter,
                                 CWnd* parent, HMODULE language, const PageChoice& choice)
    : CFileDialog(open_file_dialog, default_ext, file_name, flags, filter, parent),
      language_(language),
      choice_(choice) {
  m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE;
  m_ofn.lpTemplateName = kSaveOptionsTemplate;
  // Filter rows count from 1: the dialog opens on the plain TIFF row when all_attribute_2 is set,
  // otherwise on PDF.
  m_ofn.nFilterIndex = choice.all_attribute_2 ? 2 : 3;
}

const MessageMap* CSaveFileDialog::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CSaveFileDialog>(CFileDialog::GetMessageMap())
                                    .OnMessage(WM_SIZE, &CSaveFileDialog::OnSize);
  return &map;
}

BOOL CSaveFileDialog::OnInitDialog() {
  CFileDialog::OnInitDialog();
  // Must come before the other steps: FillOptions and EnableOptions use the compression row and
  // the shrink check without testing for null.
  if (!PrepareOptionControls()) {
    MessageBox(m_hWnd, LoadLangText(kMissingControlText, language_),
               LoadLangText(kErrorCaptionText, language_).c_str(), MB_OK | MB_ICONERROR);
    EndDialog(kMissingControlResult);
    return -1;
  }
  FillOptions();
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(kFileNameEditId))) edit->LimitText(kNameLimit);
  AlignOptions();
  EnableOptions();
  return TRUE;
}

// The options and the type list are there; the options take the dialog's
// font.
bool CSaveFileDialog::PrepareOptionControls() {
  CWnd* combo = GetDlgItem(kIdCompressionCombo);
  CWnd* check = GetDlgItem(kIdShrinkCheck);
  if (combo == nullptr || check == nullptr || GetDlgItem(kFileTypeComboId) == nullptr) {
    return false;
  }
  const HFONT font = mfd::ui::GetWindowFont(m_hWnd);
  mfd::ui::SetWindowFont(combo->m_hWnd, font);
  mfd::ui::SetWindowFont(check->m_hWnd, font);
  return true;
}

void CSaveFileDialog::FillOptions() {
  if (language_ == nullptr) {
    ReportMissingLangLibrary();
    return;
  }
  if (CWnd* label = GetDlgItem(kIdCompressionLabel)) {
    mfd::ui::SetWindowFont(label->m_hWnd, mfd::ui::GetWindowFont(m_hWnd));
    label->SetWindowText(LoadLangText(kCompressionText, language_));
  }
  // The order of adding gives the row numbers that OnFileNameOK stores as the compression choice;
  // row 0, quality 50, is preselected.
  auto* combo = static_cast<CComboBox*>(GetDlgItem(kIdCompressionCombo));
  for (UINT row : kCompressionRows) combo->AddString(LoadLangText(row, language_));
  combo->SetCurSel(0);
  SetDlgItemText(kIdShrinkCheck, LoadLangText(kShrinkText, language_));
}

// The name edit, the type list, the compression row and the shrink check
// start at one left edge; the compression label under the name's label.
void CSaveFileDialog::AlignOptions() {
  // The rightmost of the three left edges wins: with 90, 90 and 110 all controls start at 110.
  // They only get narrower on the left, so none grows over the label before it. The shrink check
  // has no say in the edge but follows it.
  const LONG left = std::max({ChildRect(this, kFileNameEditId).left,
                              ChildRect(this, kFileTypeComboId).left,
                              ChildRect(this, kIdCompressionCombo).left});
  for (int id : {kFileNameEditId, kFileTypeComboId, kIdCompressionCombo, kIdShrinkCheck}) {
    MoveLeftEdge(this, id, left);
  }
  MoveLeftEdge(this, kIdCompressionLabel, ChildRect(this, kFileNameLabelId).left);
}

// The check starts ticked only if shrinking is allowed for these pages and the remembered setting
// is 1; a setting that does not apply shows as unticked.
void CSaveFileDialog::EnableOptions() {
  GetDlgItem(kIdCompressionCombo)->EnableWindow(choice_.compression_allowed);
  GetDlgItem(kIdShrinkCheck)->EnableWindow(choice_.shrink_allowed);
  const bool shrink = choice_.shrink_allowed && TheBrowserState().device.shrink_to_half == 1;
  CheckDlgButton(kIdShrinkCheck, shrink ? BST_CHECKED : BST_UNCHECKED);
}

// Keeps the compression row's right edge in line with the type list's when the dialog is resized.
// The size message can arrive before the controls exist, hence the test.
LRESULT CSaveFileDialog::OnSize(WPARAM, LPARAM) {
  CWnd* combo = GetDlgItem(kIdCompressionCombo);
  if (combo == nullptr || GetDlgItem(kFileTypeComboId) == nullptr) return 0;
  const RECT r = ChildRect(this, kIdCompressionCombo);
  const LONG right = ChildRect(this, kFileTypeComboId).right;
  combo->MoveWindow(r.left, r.top, std::max<LONG>(right - r.left, 0), r.bottom - r.top);
  return 0;
}

// A caller's default extension or its own replace question, or no texts:
// the names are the base dialog's alone.
bool CSaveFileDialog::ChecksNames() const {
  return m_ofn.lpstrDefExt == nullptr && (m_ofn.Flags & OFN_OVERWRITEPROMPT) == 0 &&
         language_ != nullptr;
}

void CSaveFileDialog::RefuseName() {
  MessageBox(m_hWnd, LoadLangText(kRefusedNameText, language_),
             LoadLangText(kTitleText, language_).c_str(), MB_OK | MB_ICONINFORMATION);
}

// The base dialog ignores an empty name; here it is told.
void CSaveFileDialog::OnOK() {
  // Handled before the base class, because OnFileNameOK is not reached for an empty name.
  if (ChecksNames() && GetDlgItemText(kFileNameEditId).empty()) {
    RefuseName();
    return;
  }
  CFileDialog::OnOK();
}

// TRUE refuses the name and keeps the dialog open, FALSE accepts it. When the names are not
// checked here, the method leaves at once, so the extension, the shrink override and the
// compression choice stay as they were.
BOOL CSaveFileDialog::OnFileNameOK() {
  if (!ChecksNames()) return FALSE;
  const std::string typed = GetPathName();
  std::error_code error;
  // The error code overload keeps is_directory from throwing on a path it cannot examine; such a
  // path does not count as a folder.
  if (typed.empty() || typed.size() > kPathLimit || std::filesystem::is_directory(typed, error)) {
    RefuseName();
    return TRUE;
  }
  // The filter index counts from 1 and the vector from 0. The pattern "*.tif" loses its first two
  // characters and leaves "tif"; an index outside the list leaves the extension empty.
  const int index = filter_index();
  extension_.clear();
  if (index >= 1 && static_cast<std::size_t>(index) <= filters().size()) {
    const std::string& pattern = filters()[static_cast<std::size_t>(index - 1)].second;
    if (pattern.size() > 2) extension_ = pattern.substr(2);
  }
  const bool shrink = IsDlgButtonChecked(kIdShrinkCheck) == BST_CHECKED;
  // Both states are passed on explicitly, 100 for ticked and -100 for unticked.
  TheBackEnd().set_shrink_override(shrink ? kShrinkOn : kShrinkOff);
  // For a typed "scan.tif" with a TIFF row chosen, the path becomes "scan" and the target
  // "scan.tif" again, so the extension is not doubled.
  const std::string path = DropChosenExtension(typed, extension_);
  // The question names the file the download will replace.
  const std::filesystem::path target(path + "." + extension_);
  if (std::filesystem::exists(target, error) &&
      MessageBox(m_hWnd, LoadLangText(kReplaceText, language_) + "\n" + target.filename().string(),
                 LoadLangText(kTitleText, language_).c_str(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return TRUE;
  }
  // The row shown now, whether or not the user changed it.
  const int row = static_cast<CComboBox*>(GetDlgItem(kIdCompressionCombo))->GetCurSel();
  // GetCurSel gives -1 when no row is selected, as when the texts could not be loaded; that is
  // stored as row 0.
  TheBrowserState().compression_choice = std::max(row, 0);
  // The dialog hands back the path without the chosen extension, which stays in extension_.
  SetPathName(path);
  return FALSE;
}
