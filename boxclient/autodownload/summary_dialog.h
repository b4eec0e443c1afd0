// The automatic download's summary dialogs on template 135: the settings of
// the automatic download above the status of its last or current run.
//
// - CADSumry, the status dialog: the settings in force and the run's
//   status, with "View Log file", which hands the log to the desktop's
//   opener (ShellExecute "open": the path as one argument, no shell). The
//   browser shows it modeless (CreateModeless) or modal (DoModal). It
//   deletes itself either way once its window is gone, and releases the
//   folder selection of ADSettings when its window is destroyed.
// - CADWizardDlgSmry, the wizard's last page: the settings just entered with
//   empty status rows, and the buttons Back (-3), Finish (-1: the next run
//   lists everything) and control 1 (IDOK, end without starting); Escape
//   and the close box cancel and release the box's collection and the
//   folder selection.
//
// Both read ADSettings, the browser's device name and its shrink setting
// once, when they open. The language module belongs to the caller and must
// stay loaded while the dialog lives.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

struct DeviceListTexts;

class CADSumry : public CDialog {
 public:
  // `runState`: above 0 while the automatic download waits for its next
  // poll, 0 after it ended well, -1 after it failed. `device` is the
  // browser's (its device name and ShrinkToHalf are shown).
  CADSumry(HMODULE langModule, std::string startText, std::string stopText,
           std::string countText, std::string logPath, std::string sizeText, int runState,
           const DeviceListTexts* device, CWnd* parent = nullptr);
  CADSumry(const CADSumry&) = delete;
  CADSumry& operator=(const CADSumry&) = delete;

  // Runs the dialog; the object is deleted before this returns.
  INT_PTR DoModal() override;
  // Makes and shows the modeless dialog; FALSE (the object deleted) when
  // its window cannot be made.
  BOOL CreateModeless(CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}
  void PostNcDestroy() override;
  const MessageMap* GetMessageMap() const override;

 private:
  ~CADSumry() override;
  void OnViewLogFile();
  void OnDestroy();

  HMODULE language_;
  std::string start_text_;
  std::string stop_text_;
  std::string count_text_;
  std::string log_path_;
  std::string size_text_;
  int run_state_;
  const DeviceListTexts* device_;
  bool in_do_modal_ = false;
  HBITMAP banner_ = nullptr;
  HBITMAP emblem_ = nullptr;
};

class CADWizardDlgSmry : public CDialog {
 public:
  CADWizardDlgSmry(HMODULE langModule, const DeviceListTexts* device, CWnd* parent = nullptr);
  ~CADWizardDlgSmry() override;
  CADWizardDlgSmry(const CADWizardDlgSmry&) = delete;
  CADWizardDlgSmry& operator=(const CADWizardDlgSmry&) = delete;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnFinish();
  void OnBack();

  HMODULE language_;
  const DeviceListTexts* device_;
  HBITMAP banner_ = nullptr;
  HBITMAP emblem_ = nullptr;
};
