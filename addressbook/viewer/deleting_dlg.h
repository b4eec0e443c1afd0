// The modeless "Deleting" box shown while the delete worker runs. Cancel
// (the button, Esc or the close box) sets m_bCancel, which the worker
// polls from its own thread, and hides the box.
#pragma once

#include <atomic>

#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::bookview {

class CDeletingDlg : public CDialog {
 public:
  explicit CDeletingDlg(CWnd* parent = nullptr);

  int m_nTotal = 0;     // entries of the book or group worked on
  int m_nSelected = 0;  // entries selected for deletion
  // Written on the window's thread, read by the worker: atomic.
  std::atomic<bool> m_bCancel{false};
  CStatic m_wndMessage;  // control 3009, the worker's progress text

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
};

}  // namespace mfd::bookview
