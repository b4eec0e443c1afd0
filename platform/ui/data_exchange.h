// Dialog data exchange and validation (DDX/DDV), in place of the framework's
// functions of the same names. DoDataExchange binds members to controls;
// UpdateData(FALSE) copies members into controls, UpdateData(TRUE) copies
// controls into members and validates. A failed parse or validation shows
// the framework's message box (MB_ICONEXCLAMATION), gives the control the
// focus and makes UpdateData answer FALSE; members bound after the failing
// one are left untouched. Texts are UTF-8.
#pragma once

#include <string>

#include "platform/ui/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save_and_validate)
      : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

  // The control with this id; a missing control fails the exchange (a
  // programming error, reported on the trace and as a failed UpdateData).
  CWnd* PrepareCtrl(int id);
  CWnd* PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Ends the exchange as failed (focus to the last prepared control).
  [[noreturn]] void Fail();
  int last_control_id() const { return last_id_; }

 private:
  int last_id_ = 0;
};

// Thrown by CDataExchange::Fail and caught by UpdateData; never leaves it.
struct DataExchangeFailure {};

void DDX_Text(CDataExchange* dx, int id, std::string& value);
// "Please enter an integer." when the text is not a decimal integer in range
// of the type.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
// Check boxes: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* dx, int id, int& value);
// `id` is the first radio button of its group; the value is the index of the
// checked button in the group, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
// Binds `control` to the dialog's control `id` (SubclassDlgItem) once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// "Please enter an integer between MIN and MAX."
void DDV_MinMaxInt(CDataExchange* dx, int value, int min_value, int max_value);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min_value, UINT max_value);
// "Please enter no more than N characters." On load it limits the edit box.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);
