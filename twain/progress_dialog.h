// The transfer progress window: a modeless window on the application's
// thread that shows the document being fetched, the page counter and one
// bar of 100 steps a page, with an animation while a page is on its way
// and a Cancel button (template 18000 of boxscan's resources). The
// transfer object creates it with the first page, feeds it while it waits
// for each page, and destroys it when the transfers end.
//
// Texts come from QXLang.dll, loaded once with the window: a missing text
// shows "Error In Loading String", a missing library "Loading QXLang.dll is
// failed" for each text, and the text stays empty.
#pragma once

#include <string>

#include "platform/ui/controls/animate_ctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/win32/module.h"

class CDataSourceTransfer;

class CTransferProgressDlg : public CDialog {
 public:
  // `transfer` (may be null in tests) hears the user's Cancel;
  // `page_total` pages make the bar's range.
  CTransferProgressDlg(CDataSourceTransfer* transfer, int page_total);
  CTransferProgressDlg(const CTransferProgressDlg&) = delete;
  CTransferProgressDlg& operator=(const CTransferProgressDlg&) = delete;

  // Makes the window from template 18000 without a parent (hidden until
  // shown). FALSE when it could not be made.
  BOOL Create();

  // The folder shown in front of the document's name.
  void SetFolderName(const std::string& folder) { folder_name_ = folder; }
  // Control 18009: the folder and `document`, shortened to the control's
  // room by the line the download window shares (common/fittedline).
  void SetDocumentText(const std::string& document);
  // Control 18006: text 479 with `page` and the page total, or text 1 when
  // `page` is below 1.
  void SetPageText(int page);
  // Moves the bar to `percent` (1 to 100) of the current page, one step at
  // a time; a lower value than already shown changes nothing.
  void SetPageProgress(int percent);
  // Steps the bar over what the current page has left.
  void CompletePageProgress();
  // Steps the bar to the end of its range.
  void FillOverallProgress();
  // Starts (clip 18023 for ever) or stops the animation.
  void PlayAnimation(bool on);

  bool playing() const { return playing_; }
  int page_steps() const { return page_steps_; }

 protected:
  BOOL OnInitDialog() override;
  // Cancel clicked or Escape: says so, stops the animation, greys Cancel
  // out and cancels the transfer; the transfer object closes the window.
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  std::string Text(UINT id);
  void StepBar(int steps);

  CDataSourceTransfer* transfer_;
  int page_total_;
  bool playing_ = false;
  int page_steps_ = 0;
  std::string folder_name_;
  CAnimateCtrl animation_;
  CButton cancel_;
  CProgressCtrl bar_;
  mfd::win32::Library language_;
};
