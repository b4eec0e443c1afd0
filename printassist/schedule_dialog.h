// The scheduled-time dialog (4000): a date from now to a latest date and a
// time of day in the user's format without seconds. OK refuses a minute
// that has already passed.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win32/types.h"

namespace mfd::printassist {

inline constexpr UINT kScheduleDialog = 4000;
inline constexpr int kIdScheduleDate = 4000;
inline constexpr int kIdScheduleTime = 4001;

class CScheduleDlg : public CDialog {
 public:
  // Range mode 1 allows dates up to one month from now, any other up to
  // 17 January 2038.
  explicit CScheduleDlg(int range_mode, CWnd* parent = nullptr);

  // After IDOK: the chosen date, and the chosen time of day.
  SYSTEMTIME m_Date{};
  SYSTEMTIME m_Time{};

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  int range_mode_;
};

}  // namespace mfd::printassist
