// DDX/DDV.

#include "platform/ui/data_exchange.h"

#include <charconv>
#include <climits>
#include <cstdio>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/message_box.h"

namespace {

// Moves values between a dialog's controls and the caller's variables, in the direction
// m_bSaveAndValidate gives: true reads the controls, false fills them. Each DDX function first
// looks its control up through PrepareCtrl, which remembers the id. The DDV checks and Fail work
// on that remembered control, so a DDV call has to come right after the DDX call for the same
// control. A failure leaves by exception, which is how the bindings after it are skipped.
template <class T>
bool ParseInteger(const std::string& text, T* value) {
  std::size_t begin = text.find_first_not_of(" \t");
  std::size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // from_chars does not accept a leading plus, so it is stepped over here: " +42 " is parsed from
  // the 4 up to just after the 2.
  if (*first == '+') ++first;
  T parsed{};
  auto [ptr, ec] = std::from_chars(first, last, parsed);
  // An overflow sets ec, and leftover characters leave ptr short of last, so "12a" is refused
  // instead of being read as 12.
  if (ec != std::errc() || ptr != last) return false;
  *value = parsed;
  return true;
}

template <class T>
void TextInteger(CDataExchange* dx, int id, T& value) {
  CWnd* control = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    control->SetWindowText(std::to_string(value));
    return;
  }
  // Parsing goes into a local, and Fail throws, so `value` keeps its old content when the text is
  // not a valid integer.
  T parsed{};
  if (!ParseInteger(control->GetWindowText(), &parsed)) {
    AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
    dx->Fail();
  }
  value = parsed;
}

}  // namespace

CWnd* CDataExchange::PrepareCtrl(int id) {
  CWnd* control = m_pDlgWnd == nullptr ? nullptr : m_pDlgWnd->GetDlgItem(id);
  if (control == nullptr) {
    std::fprintf(stderr, "CDataExchange::PrepareCtrl: no control %d\n", id);
    throw DataExchangeFailure{};
  }
  // Recorded only once the control is found, so after a failed lookup Fail would still point at
  // the control before it.
  last_id_ = id;
  return control;
}

// Moves the focus only when saving; on load it just throws. An edit control also gets its whole
// text selected, so that typing replaces the rejected entry. Callers show their message box first,
// so the focus is set after the box has closed.
void CDataExchange::Fail() {
  if (m_pDlgWnd != nullptr && m_bSaveAndValidate) {
    if (CWnd* control = m_pDlgWnd->GetDlgItem(last_id_)) {
      control->SetFocus();
      if (dynamic_cast<CEdit*>(control) != nullptr) static_cast<CEdit*>(control)->SetSel(0, -1);
    }
  }
  throw DataExchangeFailure{};
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  CWnd* control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = control->GetWindowText();
  } else {
    control->SetWindowText(value);
  }
}

void DDX_Text(CDataExchange* dx, int id, int& value) { TextInteger(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { TextInteger(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, long& value) { TextInteger(dx, id, value); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  CWnd* control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(control->SendMessage(BM_GETCHECK));
  } else {
    // The caller's variable itself is reset, not just what the box shows: a value of 7 becomes 0.
    if (value < 0 || value > 2) value = 0;
    control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  CWnd* first = dx->PrepareCtrl(id);
  std::vector<CWnd*> group = RadioGroupOf(first);
  if (dx->m_bSaveAndValidate) {
    // Stays -1 when no button is checked; if several were, the last one would win.
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (group[i]->SendMessage(BM_GETCHECK) == BST_CHECKED) value = static_cast<int>(i);
    }
  } else {
    // Sets each button of the group, so -1 or an index past the end leaves them unchecked.
    for (std::size_t i = 0; i < group.size(); ++i) {
      group[i]->SendMessage(BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  auto* combo = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
  if (combo == nullptr) dx->Fail();
  if (dx->m_bSaveAndValidate) {
    index = combo->GetCurSel();
  } else {
    combo->SetCurSel(index);
  }
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
  auto* combo = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
  if (combo == nullptr) dx->Fail();
  if (dx->m_bSaveAndValidate) {
    value = combo->GetWindowText();
  } else if (combo->SelectString(-1, value) == CB_ERR && !combo->IsDropDownList()) {
    combo->SetWindowText(value);
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  auto* list = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
  if (list == nullptr) dx->Fail();
  if (dx->m_bSaveAndValidate) {
    index = list->GetCurSel();
  } else {
    list->SetCurSel(index);
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // UpdateData runs the same bindings again on later calls; a control that already has a window is
  // left alone.
  if (control.m_hWnd != nullptr) return;
  dx->PrepareCtrl(id);
  if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) dx->Fail();
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int min_value, int max_value) {
  // Both bounds are allowed values. The DDX call before has already stored the number, so a
  // failure here does not restore the old one.
  if (!dx->m_bSaveAndValidate || (value >= min_value && value <= max_value)) return;
  AfxMessageBox("Please enter an integer between " + std::to_string(min_value) + " and " +
                    std::to_string(max_value) + ".",
                MB_ICONEXCLAMATION);
  dx->Fail();
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min_value, UINT max_value) {
  if (!dx->m_bSaveAndValidate || (value >= min_value && value <= max_value)) return;
  AfxMessageBox("Please enter an integer between " + std::to_string(min_value) + " and " +
                    std::to_string(max_value) + ".",
                MB_ICONEXCLAMATION);
  dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count) {
  if (!dx->m_bSaveAndValidate) {
    if (CWnd* control = dx->m_pDlgWnd->GetDlgItem(dx->last_control_id())) {
      control->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(count));
    }
    return;
  }
  // Counts characters, not bytes, so an accented letter that takes two bytes in UTF-8 counts as
  // one.
  if (Utf8Length(value) <= static_cast<std::size_t>(count)) return;
  AfxMessageBox("Please enter no more than " + std::to_string(count) + " characters.",
                MB_ICONEXCLAMATION);
  dx->Fail();
}
