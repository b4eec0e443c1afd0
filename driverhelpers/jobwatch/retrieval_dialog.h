// Dialog 8000: the progress dialog beside the configuration worker. It
// tells its window and signals the ready event once it exists; IDOK ends it with 0, IDCANCEL
// with 1.
#pragma once

#include <atomic>

#include "platform/ui/dialog.h"
#include "platform/win32/types.h"

namespace mfd::jobwatch {

class CMvxRetrievalDlg : public CDialog {
 public:
  // `window` receives the dialog's window before `ready_event` is set.
  CMvxRetrievalDlg(HANDLE ready_event, std::atomic<HWND>* window, CWnd* owner);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ShowIcon();

  HANDLE ready_event_;
  std::atomic<HWND>* window_;
};

}  // namespace mfd::jobwatch
