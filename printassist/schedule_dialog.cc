/*
 * Lets the user pick a date and a time of day in two separate pickers and keeps the pair for the
 * caller. Opening bounds the date picker and sets both pickers to the current time. OK reads both
 * back, checks them against the clock and stores them only when their minute has not passed.
 */
#include "printassist/schedule_dialog.h"

#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/win32/system_time.h"
#include "printassist/code_dialogs.h"
#include "printassist/schedule_time.h"
#include "printassist/strings.h"

namespace mfd::printassist {
namespace {

constexpr char kScheduleCaption[] = "VANDRIX v-KORALT620-940";
constexpr UINT kIdsElapsed = 5004;

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// The latest date the picker allows: a month from now, or the last day
// before 32-bit calendar times run out; the time of day is now's.
SYSTEMTIME LatestDate(int range_mode, const SYSTEMTIME& now) {
  if (range_mode == 1) return AddOneMonth(now);
  SYSTEMTIME latest = now;
  latest.wYear = 2038;
  latest.wMonth = 1;
  latest.wDay = 17;
  // 17 January 2038 is a Sunday, which SYSTEMTIME counts as day 0.
  latest.wDayOfWeek = 0;
  return latest;
}

}  // namespace

CScheduleDlg::CScheduleDlg(int range_mode, CWnd* parent)
    : CDialog(FindTemplate(kScheduleDialog), parent), range_mode_(range_mode) {}

BOOL CScheduleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const SYSTEMTIME now = Now();
  if (auto* date = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdScheduleDate))) {
    const SYSTEMTIME latest = LatestDate(range_mode_, now);
    date->SetRange(&now, &latest);
    date->SetTime(&now);
  }
  if (auto* time = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdScheduleTime))) {
    const std::string format = PickerTimeFormat(UserTimeFormat());
    // An empty format means none was found; the picker then keeps the one it has.
    if (!format.empty()) time->SetFormat(format);
    time->SetTime(&now);
  }
  return TRUE;
}

void CScheduleDlg::OnOK() {
  auto* date = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdScheduleDate));
  auto* time = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdScheduleTime));
  if (date == nullptr || time == nullptr) return;
  SYSTEMTIME chosen_date{};
  SYSTEMTIME chosen_time{};
  date->GetTime(&chosen_date);
  time->GetTime(&chosen_time);
  // The clock is read again, as minutes may have gone by since the dialog opened.
  const SYSTEMTIME now = Now();
  if (HasElapsed(chosen_date, chosen_time, now)) {
    MessageBox(GetSafeHwnd(), LoadText(kIdsElapsed), kScheduleCaption, MB_OK);
    // The chosen date stays, and so does the dialog: the base OnOK is not reached.
    time->SetTime(&now);
    return;
  }
  m_Date = chosen_date;
  m_Time = chosen_time;
  CDialog::OnOK();
}

}  // namespace mfd::printassist
