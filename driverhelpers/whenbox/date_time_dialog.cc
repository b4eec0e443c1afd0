/*
 * Lets the user pick a date and a time in one modal dialog. The constructor sets both public
 * members to the current time, OnInitDialog loads the texts and prepares the pickers, and OnOK
 * stores the picked values only if they pass the check against the clock. The caller reads the
 * members after DoModal returns IDOK.
 */
#include "driverhelpers/whenbox/date_time_dialog.h"

#include "driverhelpers/whenbox/resources.h"
#include "platform/locale/locale.h"
#include "platform/ui/controls/date_time_ctrl.h"
#include "platform/ui/message_box.h"
#include "platform/win32/system_time.h"

namespace mfd::whenbox {
namespace {

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

std::string LocaleText(LCTYPE type) {
  char text[80] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) == 0) return {};
  return text;
}

void SetItemText(CWnd& dialog, int id, UINT string_id) {
  if (CWnd* item = dialog.GetDlgItem(id)) item->SetWindowText(LoadText(string_id));
}

}  // namespace

// m_Time copies m_Date, which relies on the header declaring m_Date first.
CDateTimeDlg::CDateTimeDlg(PickMode mode, CWnd* parent)
    : CDialog(FindTemplate(kDateTimeDialog), parent), m_Date(Now()), m_Time(m_Date), mode_(mode) {}

BOOL CDateTimeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadText(kIdsCaption));
  SetItemText(*this, kIdDateLabel, kIdsDateLabel);
  SetItemText(*this, kIdTimeLabel, kIdsTimeLabel);
  SetItemText(*this, IDCANCEL, kIdsCancel);
  SetItemText(*this, IDOK, kIdsOk);
  // One clock reading serves the range's start and both pickers, so the initial date cannot fall
  // before its own minimum.
  const SYSTEMTIME now = Now();
  m_Date = m_Time = now;
  if (auto* time = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdTimePicker))) {
    time->SetFormat(PickerTimeFormat(LocaleText(LOCALE_STIMEFORMAT), LocaleText(LOCALE_STIME)));
    time->SetTime(&m_Time);
  }
  if (auto* date = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdDatePicker))) {
    const SYSTEMTIME latest = LatestDate(mode_, now);
    date->SetRange(&now, &latest);
    date->SetTime(&m_Date);
  }
  return TRUE;
}

void CDateTimeDlg::OnOK() {
  auto* date = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdDatePicker));
  auto* time = static_cast<CDateTimeCtrl*>(GetDlgItem(kIdTimePicker));
  if (date == nullptr || time == nullptr) return;
  // Local copies keep the members unchanged when the moment is refused.
  SYSTEMTIME chosen_date = m_Date;
  SYSTEMTIME chosen_time = m_Time;
  date->GetTime(&chosen_date);
  time->GetTime(&chosen_time);
  // The clock is read again, because time has passed since the dialog opened.
  if (IsBeforeCurrentMinute(ChosenMoment(chosen_date, chosen_time), Now())) {
    const std::string caption = LoadText(kIdsError);
    MessageBox(GetSafeHwnd(), LoadText(kIdsPastTime), caption.c_str(), MB_OK | MB_ICONWARNING);
    GotoDlgCtrl(time);
    return;
  }
  m_Date = chosen_date;
  m_Time = chosen_time;
  EndDialog(IDOK);
}

}  // namespace mfd::whenbox
