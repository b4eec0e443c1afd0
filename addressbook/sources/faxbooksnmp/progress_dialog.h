// CDownloadProgressDlg: the modeless dialog (template 101) shown while the
// worker walks the device's book. It lives on the calling thread; the worker
// reaches it only through posted messages (ProgressObserver), and reads the
// cancel flag that its Cancel button sets.
#pragma once

#include <cstdint>

#include "addressbook/sources/faxbooksnmp/book_reader.h"
#include "common/progressbox/worker_progress_box.h"

namespace mfd::faxbooksnmp {

inline constexpr UINT kProgressTemplateId = 101;
inline constexpr int kProgressTextId = 1001;
inline constexpr int kProgressBarId = 1000;

class CDownloadProgressDlg : public progressbox::WorkerProgressBox {
 public:
  CDownloadProgressDlg();

  // Makes and shows the dialog; FALSE when it cannot be made.
  BOOL CreateModeless();
  bool cancelled() const { return m_bCancel.load(); }

 protected:
  BOOL OnInitDialog() override;
};

// The worker's view of the dialog: progress is posted (the worker never
// waits for the calling thread), the cancel flag is read directly.
class ProgressObserver : public WalkObserver {
 public:
  explicit ProgressObserver(CDownloadProgressDlg& dialog) : dialog_(dialog) {}
  void SetRange(int rows) override { dialog_.PostRange(static_cast<std::uint32_t>(rows)); }
  void SetPosition(int rows_done) override {
    dialog_.PostPosition(static_cast<std::uint32_t>(rows_done));
  }
  bool Cancelled() override { return dialog_.cancelled(); }

 private:
  CDownloadProgressDlg& dialog_;
};

}  // namespace mfd::faxbooksnmp
