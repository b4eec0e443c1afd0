// CSaveFileDialog, the save-as dialog of a stand-alone download: the file
// dialog with the options of template 4348 below it (a compression row and
// Shrink To Half), the name checks, and the extension of the chosen type.
//
// After IDOK the caller reads filter_index() (1 and 2 TIFF, 3 PDF, 4 JPEG),
// GetTargetName() (the extension, "tif") and GetPathName(), the path
// without that extension: the download adds it. The dialog leaves the
// compression row for the download in the browser state and the shrink
// override (100 or -100) in the back end. Linux has no shell links, so no
// folder shortcut ("target.lnk") in the path is followed.
#pragma once

#include <string>

#include "boxclient/browser/page_choice.h"
#include "platform/ui/file_dialog.h"

// The save-as filter: two TIFF types (texts 226 and 225), PDF (224) and,
// unless every chosen page has attribute 2, JPEG (306).
std::string BuildSaveFilter(HMODULE language, bool all_attribute_2);

// `path` without a trailing "." + `extension` (case-insensitive), so that
// the download does not add it twice; a name that is only the extension
// stays.
std::string DropChosenExtension(const std::string& path, const std::string& extension);

class CSaveFileDialog : public CFileDialog {
 public:
  // As CFileDialog, with the options template, the language library
  // (texts; without it no checks) and the transfer's page choice (which
  // options apply, the type shown first).
  CSaveFileDialog(BOOL open_file_dialog, const char* default_ext, const char* file_name,
                  DWORD flags, const char* filter, CWnd* parent, HMODULE language,
                  const PageChoice& choice);

  // The chosen type's extension, set when the user saved.
  std::string GetTargetName() const { return extension_; }

  // Names longer than this (with their folder) are refused.
  static constexpr std::size_t kPathLimit = 256;
  // What the file-name edit takes.
  static constexpr int kNameLimit = 145;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnFileNameOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  bool PrepareOptionControls();
  void FillOptions();
  void AlignOptions();
  void EnableOptions();
  bool ChecksNames() const;
  void RefuseName();
  LRESULT OnSize(WPARAM type, LPARAM size);

  HMODULE language_;
  PageChoice choice_;
  std::string extension_;
};
