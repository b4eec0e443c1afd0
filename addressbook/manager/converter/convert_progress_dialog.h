// The modeless box (1011) shown while the converter runs: a text and an
// animation that plays on the control's own timer. Enter and Escape reach
// its hidden OK and Cancel, which do nothing: only its owner ends it.
#pragma once

#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

class CMNGRConvertProgressDlg : public CDialog {
 public:
  CMNGRConvertProgressDlg();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
};

}  // namespace mfd::bookmgr
