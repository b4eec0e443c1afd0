// The automatic download's wizard: modal pages on the browser's thread,
// each checking its own input, storing it in ADSettings and, for most
// values, under the automatic download's registry key:
//
//   102  CADWizardDlgStep1      box and its password (Advanced: choose folders)
//   4363 CADWizardDlgStep1_New  the box's folders to watch
//   134  CADWizardDlgStep2      target folder
//   132  CADWizardDlgStep3      format, compression, shrink, polling, delete
//   135  CADWizardDlgSmry       summary and Finish (summary_dialog.h)
//
// RunAutoDownloadWizard shows them in turn and answers kWizardFinish when
// the user finished, else the result that ended the pass. A page's
// registry write that fails is reported with the error's text, and the
// page stays. The box password is never stored; a value an older version
// left is deleted when page 102 writes its values.
#pragma once

#include <span>
#include <string>

#include "boxclient/autodownload/folder_refusals.h"
#include "platform/boxaccess/box_access.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

struct DeviceListTexts;
class CSHLIBException;

// Page results besides IDOK (summary: end without starting) and IDCANCEL.
inline constexpr INT_PTR kWizardFinish = -1;
inline constexpr INT_PTR kWizardNext = -2;
inline constexpr INT_PTR kWizardBack = -3;
inline constexpr INT_PTR kWizardAdvanced = -4;

// What the browser shares with the pages for one pass; it outlives them.
struct WizardContext {
  std::span<const BOX_RECORD> boxes;    // the device's box list
  const DeviceListTexts* device = nullptr;  // its name and ShrinkToHalf
  int* current_box_index = nullptr;     // CurrentBoxIndex
  std::string help_folder;              // the application's help folder
  std::string longest_folder_name;      // LongestFolderName
  // Gets the connection-error notice 1031 and the Shrink To Half command
  // 32783; none: the page's owner.
  HWND browser = nullptr;
};

// Base of the pages: texts, the common frame, help, notices to the browser.
class CADWizardPage : public CDialog {
 protected:
  CADWizardPage(UINT template_id, HMODULE langModule, WizardContext* context);
  std::string Text(UINT id) const;
  // Caption, banner rows, button texts, pictures and the placement of the
  // frame; answers the banner picture's client height.
  int SetUpFrame(UINT caption, std::initializer_list<UINT> banner_rows, int separator,
                 int banner_text, bool back_enabled);
  int ShowError(const std::string& text, UINT caption_text = 355, UINT type = MB_ICONERROR);
  HWND Browser();
  // Writes the queued values; reports a failure and answers false.
  bool WriteQueued(const char* key);
  // Releases the back end's current collection and, with `folders`, the
  // folder selection.
  static void ReleaseChoices(bool folders);
  void OnHelpRequest();
  LRESULT OnHelpInfo(WPARAM, LPARAM);
  const MessageMap* GetMessageMap() const override;
  ~CADWizardPage() override;

  HMODULE language_;
  WizardContext* context_;
  HBITMAP banner_ = nullptr;
  HBITMAP emblem_ = nullptr;
};

class CADWizardDlgStep1 : public CADWizardPage {
 public:
  CADWizardDlgStep1(HMODULE langModule, WizardContext* context);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnNext();
  void OnAdvanced();
  void OnItemchangedBoxList(NMHDR* header, LRESULT* result);
  void OnChangePassword();
  void OnDestroy();
  // The chosen row's box record, or null.
  const BOX_RECORD* ChosenBox() const;
  // Stores the row and the box label; false after reporting a failed write.
  bool StoreChoice(CSHLIBException* error);
  void RefusePassword();
  void EnableChoices(bool password, bool next);

  CListCtrl list_;
  CEdit password_;
  CImageList images_;
};

class CADWizardDlgStep1_New : public CADWizardPage {
 public:
  CADWizardDlgStep1_New(HMODULE langModule, WizardContext* context);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnNext();
  void OnBack();

  CListCtrl list_;
  CImageList images_;
};

// The target-folder field: swallows what no Linux path of the wizard holds.
class CFolderPath : public CEdit {
 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  LRESULT OnChar(WPARAM ch, LPARAM);
};

class CADWizardDlgStep2 : public CADWizardPage {
 public:
  CADWizardDlgStep2(HMODULE langModule, WizardContext* context);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnNext();
  void OnBack();
  void OnBrowse();
  void OnChangeFolder();
  // Says why `folder` is refused (folder_refusals.h), then empties the
  // field and focuses it.
  void RefuseFolder(FolderRefusal refusal, const std::string& folder, int error);

  CFolderPath folder_;
  std::string start_folder_;
};

class CADWizardDlgStep3 : public CADWizardPage {
 public:
  CADWizardDlgStep3(HMODULE langModule, WizardContext* context);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnNext();
  void OnBack();
  void OnShrinkToHalf();
  void OnChangePolling();
  void UpdateFormatNote();
  // The engine-information query: false when the page went back.
  bool AskEngine();
  // The groups one under the other below the banner, each input in the
  // right-hand column, the notes to its left.
  void PlaceControls(int banner_height);

  CComboBox format_;
  CComboBox compression_;
  CEdit polling_;
};

// The target-folder rules: a form check, "/" runs collapsed and exactly
// one trailing "/". Answers "" for a text that is no absolute folder.
std::string NormalizeTargetFolder(const std::string& text);
// Creates `folder` with its missing parents; false when it cannot.
bool CreateFolderTree(const std::string& folder);

// One pass of the wizard for the browser; Finish answers kWizardFinish.
INT_PTR RunAutoDownloadWizard(HMODULE langModule, WizardContext* context);
