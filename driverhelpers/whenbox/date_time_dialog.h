// CDateTimeDlg: dialog 7000, a date from now to the mode's latest date and
// a time of day in the user's format. OK refuses a moment before the
// current minute with a warning and keeps the dialog open.
#pragma once

#include "driverhelpers/whenbox/schedule_texts.h"
#include "platform/ui/dialog.h"
#include "platform/win32/types.h"

namespace mfd::whenbox {

class CDateTimeDlg : public CDialog {
 public:
  explicit CDateTimeDlg(PickMode mode, CWnd* parent = nullptr);

  // The chosen date (its date part counts) and time (its hour and minute
  // count); the current time until OK.
  SYSTEMTIME m_Date{};
  SYSTEMTIME m_Time{};

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  PickMode mode_;
};

}  // namespace mfd::whenbox
