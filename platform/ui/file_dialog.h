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
//
// Explorer-style extension: with OFN_ENABLETEMPLATE in m_ofn.Flags, the
// dialog template m_ofn.lpTemplateName of module m_ofn.hInstance (found as
// resources.h says) is a child template whose controls join the dialog
// itself, placed below the standard controls; the dialog grows by the
// template's height and is at least as wide. So GetDlgItem finds them and
// the standard controls alike: the file-name edit 1152, its label 1090, the
// type list 1136. A missing child template makes DoModal answer 0 at once.
// Such a dialog also shows the folder a name is saved in (or opened from)
// in a row above the name: label 1091, the folder 1153 (read only) and
// Browse 1154, which picks another one with the folder dialog. Without an
// initial folder it starts in the user's documents folder, never in the
// program's working folder. (A rendering backend whose chooser can hold the
// added controls shows its own chooser with them instead.)
// OnFileNameOK runs when the user's name has passed the checks above (and
// GetPathName and filter_index() already give it); a non-zero answer keeps
// the dialog open and the name is not taken.
//
// m_ofn.nFilterIndex (1-based; 0 counts as 1) picks the type shown first and
// holds the chosen one after OK. Picking another type in the list while the
// dialog runs sets it at once and calls OnTypeChange (the CDN_TYPECHANGE
// notification).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/dialog.h"

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr int kFileNameEditId = 1152;
inline constexpr int kFileNameLabelId = 1090;
inline constexpr int kFileTypeComboId = 1136;
inline constexpr int kFolderLabelId = 1091;
inline constexpr int kFolderEditId = 1153;
inline constexpr int kBrowseButtonId = 1154;

// The parts of the Windows OPENFILENAME a caller sets or reads here.
struct OPENFILENAME {
  DWORD Flags = 0;
  HINSTANCE hInstance = nullptr;  // the module of the child template
  UINT lpTemplateName = 0;        // the child template's id (MAKEINTRESOURCE)
  DWORD nFilterIndex = 1;
  const char* lpstrDefExt = nullptr;
};

class CFileDialog : public CDialog {
 public:
  // `filter` is "Text (*.txt)|*.txt|All files (*.*)|*.*||" as in the
  // framework.
  CFileDialog(BOOL open_file_dialog, const char* default_ext = nullptr,
              const char* file_name = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
              const char* filter = nullptr, CWnd* parent = nullptr);

  void SetInitialDir(std::string folder) { initial_dir_ = std::move(folder); }
  const std::string& initial_dir() const { return initial_dir_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  std::string GetPathName() const { return path_; }
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFileTitle() const;
  std::string GetFolderPath() const;
  int filter_index() const { return static_cast<int>(m_ofn.nFilterIndex); }
  // The file types of the filter: name and pattern ("*.txt"), in order.
  const std::vector<std::pair<std::string, std::string>>& filters() const { return filters_; }

  INT_PTR DoModal() override;
  // Whether a child template's controls joined the dialog (for a rendering
  // backend, which then shows the dialog itself).
  bool has_child_template() const { return added_template_; }
  // The ids of the child template's controls, in its order.
  const std::vector<int>& added_control_ids() const { return added_ids_; }
  // An Open dialog (TRUE at construction) rather than a Save As one.
  bool is_open_dialog() const { return open_; }

  OPENFILENAME m_ofn;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The user's name passed the checks: 0 takes it, non-zero keeps the
  // dialog open.
  virtual BOOL OnFileNameOK() { return FALSE; }
  // For OnFileNameOK: the path GetPathName hands the caller instead.
  void SetPathName(std::string path) { path_ = std::move(path); }
  // The user picked another file type; filter_index() gives it.
  virtual void OnTypeChange() {}
  const MessageMap* GetMessageMap() const override;

 private:
  bool open_;
  std::string default_ext_;
  std::string initial_name_;
  std::string initial_dir_;
  std::string title_;
  std::vector<std::pair<std::string, std::string>> filters_;
  std::string path_;
  DialogTemplateBuilder builder_;
  bool added_template_ = false;
  std::vector<int> added_ids_;

  void AddChildTemplate(const DialogResource& child);
  void OnTypeSelected();
  void OnBrowse();
};

// The folder dialog: TRUE with `folder` set when the user chose an existing
// folder; FALSE (folder untouched) when cancelled.
BOOL BrowseForFolder(HWND owner, std::string_view title, std::string* folder);
