// Common file and folder dialogs.

#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <filesystem>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/internal/window_table.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/win32/folders.h"
#include "platform/win32/resource.h"

namespace fs = std::filesystem;

namespace {

// The buttons end at 50 + 14 = 64, which leaves 8 units below them.
constexpr short kCommonWidth = 240, kCommonHeight = 72;
// The folder edit ends at 8 + 14 = 22; moved down by 20, the name edit starts at 28 and clears it.
constexpr short kFolderRowHeight = 20;

// The name, the type and the buttons, from `top` down.
void AddCommonControls(DialogTemplateBuilder& b, short top = 0) {
  const auto y = [top](int at) { return static_cast<short>(top + at); };
  b.Add(kFileNameLabelId, "Static", "File &name:", 8, y(10), 50, 10, WS_VISIBLE | SS_LEFT)
      .Add(kFileNameEditId, "Edit", "", 60, y(8), 170, 14, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL)
      .Add(kFileTypeComboId, "ComboBox", "", 60, y(28), 170, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST)
      .Add(IDOK, "Button", "OK", 120, y(50), 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 180, y(50), 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
}

// The folder a name is taken in, and the button that picks another.
void AddFolderRow(DialogTemplateBuilder& b, bool open) {
  // The folder edit is read only, so its text changes only together with initial_dir_, which OnOK
  // resolves names against.
  b.Add(kFolderLabelId, "Static", open ? "Look &in:" : "Save &in:", 8, 10, 50, 10, WS_VISIBLE | SS_LEFT)
      .Add(kFolderEditId, "Edit", "", 60, 8, 120, 14, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY)
      .Add(kBrowseButtonId, "Button", "&Browse...", 184, 8, 46, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
}

// Works on the text of the path, so the file need not exist: "../a.txt" in "/home/docs" gives
// "/home/a.txt". An absolute name ignores `folder`.
fs::path Resolve(const std::string& typed, const std::string& folder) {
  fs::path path(typed);
  if (path.is_relative()) {
    std::error_code ec;
    // If the current folder can't be read, the base is empty and the result stays relative;
    // nothing is thrown.
    fs::path base = folder.empty() ? fs::current_path(ec) : fs::path(folder);
    path = base / path;
  }
  return path.lexically_normal();
}

}  // namespace

// The base class starts with a null template because builder_, a member, is constructed only after
// it; the body sets the real template once the controls are added.
CFileDialog::CFileDialog(BOOL open_file_dialog, const char* default_ext, const char* file_name,
                         DWORD flags, const char* filter, CWnd* parent)
    : CDialog(static_cast<const DialogResource*>(nullptr), parent),
      open_(open_file_dialog != FALSE),
      default_ext_(default_ext != nullptr ? default_ext : ""),
      initial_name_(file_name != nullptr ? file_name : ""),
      builder_(0, open_file_dialog ? "Open" : "Save As", kCommonWidth, kCommonHeight) {
  std::string rest = filter != nullptr ? filter : "";
  // Takes a name and a pattern per round. "Text|*.txt|All|*.*||" gives two pairs and leaves "|",
  // whose bar at position 0 ends the loop. A last name with no bar after it is dropped.
  while (!rest.empty()) {
    std::size_t bar = rest.find('|');
    if (bar == std::string::npos || bar == 0) break;
    std::string name = rest.substr(0, bar);
    rest.erase(0, bar + 1);
    bar = rest.find('|');
    std::string pattern = rest.substr(0, bar);
    // A last pattern without a closing bar is still taken: it runs to the end of the string, and
    // the rest becomes empty.
    rest.erase(0, bar == std::string::npos ? rest.size() : bar + 1);
    filters_.emplace_back(name, pattern);
  }
  m_ofn.Flags = flags;
  // Points into default_ext_, so it is valid only while that member is alive and unchanged.
  m_ofn.lpstrDefExt = default_ext_.empty() ? nullptr : default_ext_.c_str();
  AddCommonControls(builder_);
  set_window_kind(mfd::ui::WindowKind::kFileDialog);
  // The template lives in this object; CDialog reads it at DoModal.
  SetTemplate(builder_.get());
}

INT_PTR CFileDialog::DoModal() {
  // Flags are read here because callers set m_ofn after construction. added_template_ keeps a
  // second DoModal from adding the ids to added_ids_ again.
  if (!added_template_ && (m_ofn.Flags & OFN_ENABLETEMPLATE) != 0) {
    const DialogResource* child =
        FindDialogResource(m_ofn.lpTemplateName, static_cast<HMODULE>(m_ofn.hInstance));
    if (child == nullptr) return 0;
    AddChildTemplate(*child);
    added_template_ = true;
    std::error_code ec;
    // The error code overload makes a folder that can't be examined count as missing instead of
    // throwing.
    if (initial_dir_.empty() || !fs::is_directory(initial_dir_, ec)) initial_dir_ = mfd::win32::DocumentsFolder();
  }
  return CDialog::DoModal();
}

// The folder row goes above the standard controls, the child template's
// controls below them.
void CFileDialog::AddChildTemplate(const DialogResource& child) {
  // Built anew, since the constructor already placed the standard controls at the top, where the
  // folder row now goes.
  builder_ = DialogTemplateBuilder(0, open_ ? "Open" : "Save As", kCommonWidth,
                                   static_cast<short>(kCommonHeight + kFolderRowHeight));
  AddFolderRow(builder_, open_);
  AddCommonControls(builder_, kFolderRowHeight);
  // The child's coordinates start below the standard part: with a height of 72 + 20 = 92, a
  // control at y 5 lands at 97.
  const short top = builder_.cy();
  for (std::size_t i = 0; i < child.control_count && child.controls != nullptr; ++i) {
    const ControlResource& c = child.controls[i];
    std::string text = c.text != nullptr ? c.text : "";
    // A string id takes precedence over the literal text, which stays as the fallback when the
    // string can't be loaded.
    if (c.string_id != 0) text = mfd::win32::LoadStringText(nullptr, c.string_id).value_or(text);
    builder_.Add(c.id, c.class_name != nullptr ? c.class_name : "Static", text, c.x,
                 static_cast<short>(top + c.y), c.cx, c.cy, c.style, c.clsid != nullptr ? c.clsid : "");
    added_ids_.push_back(c.id);
  }
  builder_.Resize(std::max(builder_.cx(), child.cx), static_cast<short>(top + child.cy));
  // The template is set again because the builder it came from has been replaced.
  SetTemplate(builder_.get());
}

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!title_.empty()) SetWindowText(title_);
  SetDlgItemText(kFileNameEditId, initial_name_);
  // The folder edit exists only when the child template brought in the folder row.
  if (added_template_) SetDlgItemText(kFolderEditId, initial_dir_);
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kFileTypeComboId))) {
    for (const auto& [name, pattern] : filters_) types->AddString(name);
    const int first = static_cast<int>(std::max<DWORD>(m_ofn.nFilterIndex, 1)) - 1;
    // The index is kept within the list: nFilterIndex 5 with two filters selects position 1, the
    // last. Without filters, -1 selects nothing.
    types->SetCurSel(filters_.empty() ? -1 : std::min(first, static_cast<int>(filters_.size()) - 1));
  }
  return TRUE;
}

void CFileDialog::OnOK() {
  std::string typed = GetDlgItemText(kFileNameEditId);
  // An empty name is ignored without a message, and the dialog stays open.
  if (typed.empty()) return;
  fs::path path = Resolve(typed, initial_dir_);
  // Done before the checks, so they test the final name. "notes" with "txt" becomes "notes.txt",
  // while "v1.2" already counts as having an extension and is left alone.
  if (!path.has_extension() && !default_ext_.empty()) path += "." + default_ext_;
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  if ((m_ofn.Flags & OFN_PATHMUSTEXIST) != 0 && !fs::is_directory(path.parent_path(), ec)) {
    MessageBox(m_hWnd, path.string() + "\nPath does not exist.\nCheck the path and try again.",
               GetWindowText().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (open_ && (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0 && !exists) {
    MessageBox(m_hWnd,
               path.filename().string() +
                   "\nFile not found.\nCheck the file name and try again.",
               GetWindowText().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!open_ && (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0 && exists) {
    int answer = MessageBox(m_hWnd, path.filename().string() +
                                        " already exists.\nDo you want to replace it?",
                            GetWindowText().c_str(), MB_YESNO | MB_ICONEXCLAMATION);
    if (answer != IDYES) return;
  }
  // OnFileNameOK must already see the new path and type, so both are set before it runs. The old
  // index is kept to be put back if the name is refused.
  const DWORD shown_index = m_ofn.nFilterIndex;
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kFileTypeComboId))) {
    // The list counts from 0 and nFilterIndex from 1, so a selection of -1 is stored as 0.
    m_ofn.nFilterIndex = static_cast<DWORD>(types->GetCurSel() + 1);
  }
  path_ = path.string();
  if (OnFileNameOK()) {
    path_.clear();
    m_ofn.nFilterIndex = shown_index;
    return;
  }
  EndDialog(IDOK);
}

void CFileDialog::OnTypeSelected() {
  auto* types = dynamic_cast<CComboBox*>(GetDlgItem(kFileTypeComboId));
  // Without a selection the index stays as it was and OnTypeChange is not called.
  if (types == nullptr || types->GetCurSel() < 0) return;
  m_ofn.nFilterIndex = static_cast<DWORD>(types->GetCurSel() + 1);
  OnTypeChange();
}

void CFileDialog::OnBrowse() {
  // Works on a copy, so cancelling leaves initial_dir_ as it was. On success the member and the
  // edit change together, which keeps the folder shown the same as the one OnOK uses.
  std::string folder = initial_dir_;
  if (!BrowseForFolder(m_hWnd, "Choose the folder:", &folder)) return;
  initial_dir_ = folder;
  SetDlgItemText(kFolderEditId, folder);
}

const MessageMap* CFileDialog::GetMessageMap() const {
  // Built on the first call and then shared by the class's objects; it starts from CDialog's map.
  static const MessageMap map = MessageMapBuilder<CFileDialog>(CDialog::GetMessageMap())
                                    .OnControl(CBN_SELCHANGE, kFileTypeComboId,
                                               &CFileDialog::OnTypeSelected)
                                    .OnControl(BN_CLICKED, kBrowseButtonId, &CFileDialog::OnBrowse);
  return &map;
}

std::string CFileDialog::GetFileName() const { return fs::path(path_).filename().string(); }

std::string CFileDialog::GetFileExt() const {
  std::string ext = fs::path(path_).extension().string();
  // extension() includes the dot, which is cut off: "a.tar.gz" gives "gz". The empty case is
  // returned first because substr(1) throws on an empty string.
  return ext.empty() ? ext : ext.substr(1);
}

// Only the last extension is removed: "a.tar.gz" gives "a.tar".
std::string CFileDialog::GetFileTitle() const { return fs::path(path_).stem().string(); }

std::string CFileDialog::GetFolderPath() const { return fs::path(path_).parent_path().string(); }

namespace {

// Asks for an existing folder through a typed path. It reuses the file name edit's id, and
// `folder` holds the resolved path once DoModal has answered IDOK.
class CFolderDialog final : public CDialog {
 public:
  CFolderDialog(DialogTemplateBuilder& builder, CWnd* owner) : CDialog(builder.get(), owner) {
    set_window_kind(mfd::ui::WindowKind::kFolderDialog);
  }
  std::string folder;

 protected:
  void OnOK() override {
    std::string typed = GetDlgItemText(kFileNameEditId);
    std::error_code ec;
    // The empty test is needed: an empty name would resolve to the current folder and pass as a
    // directory. A relative name is taken in the current folder, as no base is given.
    if (typed.empty() || !fs::is_directory(Resolve(typed, {}), ec)) {
      MessageBox(m_hWnd, "The folder does not exist.", GetWindowText().c_str(),
                 MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    folder = Resolve(typed, {}).string();
    EndDialog(IDOK);
  }
};

}  // namespace

BOOL BrowseForFolder(HWND owner, std::string_view title, std::string* folder) {
  // Declared before the dialog so that it outlives it; the dialog is constructed from this
  // builder's template.
  DialogTemplateBuilder builder(0, "Browse for Folder", 240, 72);
  builder.Add(-1, "Static", std::string(title), 8, 10, 50, 10, WS_VISIBLE | SS_LEFT)
      .Add(kFileNameEditId, "Edit", folder != nullptr ? *folder : "", 60, 8, 170, 14,
           WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL)
      .Add(IDOK, "Button", "OK", 120, 50, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(IDCANCEL, "Button", "Cancel", 180, 50, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
  CFolderDialog dialog(builder, owner != nullptr ? CWnd::FromHandle(owner) : nullptr);
  if (dialog.DoModal() != IDOK) return FALSE;
  // `folder` may be null, in which case the caller learns only that a folder was chosen.
  if (folder != nullptr) *folder = dialog.folder;
  return TRUE;
}
