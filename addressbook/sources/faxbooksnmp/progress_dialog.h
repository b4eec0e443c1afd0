// CDownloadProgressDlg: the modeless dialog (template 101) shown while the
// worker walks the device's book. It lives on the calling thread; the worker
// reaches it only through posted messages (ProgressObserver), and reads the
// cancel flag that its Cancel button sets.
#pragma once

#include <atomic>

#include "addressbook/sources/faxbooksnmp/book_reader.h"
#include "platform/ui/dialog.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "platform/ui/controls/static_ctrl.h"

namespace mfd::faxbooksnmp {

inline constexpr UINT kProgressTemplateId = 101;
inline constexpr int kProgressTextId = 1001;
inline constexpr int kProgressBarId = 1000;

class CDownloadProgressDlg : public CDialog {
 public:
  CDownloadProgressDlg();

  // Makes and shows the dialog; FALSE when it cannot be made.
  BOOL CreateModeless();
  bool cancelled() const { return cancel_.load(); }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  friend class ProgressObserver;

  CStatic text_;
  CProgressCtrl progress_;
  std::atomic<bool> cancel_{false};
};

// The worker's view of the dialog: progress is posted (the worker never
// waits for the calling thread), the cancel flag is read directly.
class ProgressObserver : public WalkObserver {
 public:
  explicit ProgressObserver(CDownloadProgressDlg& dialog)
      : dialog_(dialog), window_(dialog.GetSafeHwnd()) {}
  void SetRange(int rows) override;
  void SetPosition(int rows_done) override;
  bool Cancelled() override { return dialog_.cancelled(); }

 private:
  CDownloadProgressDlg& dialog_;
  HWND window_;
};

}  // namespace mfd::faxbooksnmp
