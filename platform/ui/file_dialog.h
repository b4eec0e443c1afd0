// The common file-open, file-save and folder dialogs, in place of the
// framework's CFileDialog and SHBrowseForFolder.
//
// Each is a modal dialog of this layer (kinds "file dialog" and "folder
// dialog" for automation) with a file-name edit (id 1152), a file-type combo
// box (id 1136, from the filter) and OK/Cancel. OK takes the typed name: a
// relative name is taken in the initial folder (the current folder when none
// was set) and gets the default extension when it has none. With
// OFN_FILEMUSTEXIST (open) a missing file, and with OFN_PATHMUSTEXIST a
// missing folder, is refused with a message box and the dialog stays; with
// OFN_OVERWRITEPROMPT (save) an existing file is confirmed with a Yes/No box.
// The folder dialog refuses a folder that does not exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr int kFileNameEditId = 1152;
inline constexpr int kFileTypeComboId = 1136;

class CFileDialog : public CDialog {
 public:
  // `filter` is "Text (*.txt)|*.txt|All files (*.*)|*.*||" as in the
  // framework.
  CFileDialog(BOOL open_file_dialog, const char* default_ext = nullptr,
              const char* file_name = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
              const char* filter = nullptr, CWnd* parent = nullptr);

  void SetInitialDir(std::string folder) { initial_dir_ = std::move(folder); }
  void SetTitle(std::string title) { title_ = std::move(title); }

  std::string GetPathName() const { return path_; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFileTitle() const;
  std::string GetFolderPath() const;
  int filter_index() const { return filter_index_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  bool open_;
  DWORD flags_;
  std::string default_ext_;
  std::string initial_name_;
  std::string initial_dir_;
  std::string title_;
  std::vector<std::pair<std::string, std::string>> filters_;
  std::string path_;
  int filter_index_ = 1;
  DialogTemplateBuilder builder_;
};

// The folder dialog: TRUE with `folder` set when the user chose an existing
// folder; FALSE (folder untouched) when cancelled.
BOOL BrowseForFolder(HWND owner, std::string_view title, std::string* folder);
