/*
 * Runs three modal dialogs that ask for a short code: department code, box password and DIN. Each
 * Edit function builds its dialog with the starting text, runs it and, on OK, takes the result
 * from the dialog's member. While the user types, the change handlers copy the field into that
 * member and decide whether OK is enabled. Cancelling leaves the caller's text as it was.
 */
#include "printassist/code_dialogs.h"

#include <cstring>

#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "printassist/strings.h"

namespace mfd::printassist {
namespace {

constexpr char kDinCaption[] = "VANDRIX v-KORALT620-940";

void SetItemText(CWnd& dialog, int id, UINT string_id) {
  // A control the dialog does not have is skipped.
  if (CWnd* item = dialog.GetDlgItem(id)) item->SetWindowText(LoadText(string_id));
}

void EnableOk(CWnd& dialog, bool enable) {
  if (CWnd* ok = dialog.GetDlgItem(IDOK)) ok->EnableWindow(enable ? TRUE : FALSE);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsFiveDigits(std::string_view text) {
  // The length test is needed as well: an empty text contains no wrong character either.
  return text.size() == kCodeDigits &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// --- Department code ---

CDeptCodeDlg::CDeptCodeDlg(std::string code, CWnd* parent)
    : CDialog(FindTemplate(kDeptCodeDialog), parent), m_code(std::move(code)) {}

BOOL CDeptCodeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadText(kIdsDeptCodeTitle));
  SetItemText(*this, kIdDeptCodeMessage, kIdsDeptCodeMessage);
  SetItemText(*this, kIdDeptCodeLabel, kIdsDeptCodeLabel);
  SetItemText(*this, IDOK, kIdsDeptCodeOk);
  SetItemText(*this, IDCANCEL, kIdsDeptCodeCancel);
  return TRUE;
}

void CDeptCodeDlg::OnCodeChange() {
  // Read straight from the control, so m_code follows each keystroke without waiting for a data
  // exchange. OnOK depends on this.
  m_code = GetDlgItemText(kIdDeptCode);
  EnableOk(*this, m_code.size() > kCodeDigits - 1);
}

void CDeptCodeDlg::OnOK() {
  if (m_code == "00000") {
    // All zeros is no code: the user types over it.
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(kIdDeptCode))) {
      GotoDlgCtrl(edit);
      edit->SetSel(0, -1);
    }
    // Returning without the base call keeps the dialog open.
    return;
  }
  CDialog::OnOK();
}

void CDeptCodeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The length check has to follow the exchange of the same field, so that it tests the text just
  // transferred.
  DDX_Text(dx, kIdDeptCode, m_code);
  DDV_MaxChars(dx, m_code, kCodeDigits);
}

const MessageMap* CDeptCodeDlg::GetMessageMap() const {
  // Built on the first call and then shared by all dialogs of this class. It is chained to the
  // base map, which keeps the base class's handlers in effect.
  static const MessageMap map = MessageMapBuilder<CDeptCodeDlg>(CDialog::GetMessageMap())
                                    .OnControl(EN_CHANGE, kIdDeptCode, &CDeptCodeDlg::OnCodeChange);
  return &map;
}

// --- Box password ---

CBoxPasswordDlg::CBoxPasswordDlg(CWnd* parent, std::string password)
    : CDialog(FindTemplate(kBoxPasswordDialog), parent), m_password(std::move(password)) {}

BOOL CBoxPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadText(kIdsBoxPasswordTitle));
  SetItemText(*this, kIdBoxPasswordMessage, kIdsBoxPasswordMessage);
  SetItemText(*this, kIdBoxPasswordLabel, kIdsBoxPasswordLabel);
  SetItemText(*this, IDOK, kIdsBoxPasswordOk);
  SetItemText(*this, IDCANCEL, kIdsBoxPasswordCancel);
  return TRUE;
}

void CBoxPasswordDlg::OnPasswordChange() {
  m_password = GetDlgItemText(kIdBoxPassword);
  // An empty field is a valid answer here, meaning no password; CheckBoxPasswordOn then asks for
  // the map without one. A partly typed one, such as three characters, disables OK.
  EnableOk(*this, m_password.empty() || m_password.size() == kCodeDigits);
}

void CBoxPasswordDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdBoxPassword, m_password);
  DDV_MaxChars(dx, m_password, kCodeDigits);
}

const MessageMap* CBoxPasswordDlg::GetMessageMap() const {
  static const MessageMap map =
      MessageMapBuilder<CBoxPasswordDlg>(CDialog::GetMessageMap())
          .OnControl(EN_CHANGE, kIdBoxPassword, &CBoxPasswordDlg::OnPasswordChange);
  return &map;
}

// --- DIN ---

CInvalidDinDlg::CInvalidDinDlg(std::string din, CWnd* parent)
    : CDialog(FindTemplate(kInvalidDinDialog), parent), m_din(std::move(din)) {}

BOOL CInvalidDinDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // OK starts disabled whatever text was passed in; OnDinChange enables it.
  EnableOk(*this, false);
  return TRUE;
}

void CInvalidDinDlg::OnDinChange() {
  m_din = GetDlgItemText(kIdDin);
  // Only disables. Enabling waits until the text is known to be all digits, since "12a45" has the
  // right length too.
  if (m_din.size() != kCodeDigits) EnableOk(*this, false);
  std::size_t digits = 0;
  while (digits < m_din.size() && IsDigit(m_din[digits])) ++digits;
  // Everything from the first non-digit on is dropped: "12a45" becomes "12". The change this sets
  // off handles the cut text and the OK button, so nothing more is done here.
  if (digits < m_din.size()) {
    SetDlgItemText(kIdDin, m_din.substr(0, digits));  // changes again, with the cut text
    return;
  }
  if (digits == kCodeDigits) EnableOk(*this, true);
}

void CInvalidDinDlg::OnOK() {
  // Tests what the control holds now. If it is refused, the message appears and the dialog stays
  // open, since the base OnOK is not called.
  if (IsFiveDigits(GetDlgItemText(kIdDin))) {
    CDialog::OnOK();
    return;
  }
  MessageBox(GetSafeHwnd(), LoadText(kIdsInvalidDin), kDinCaption, MB_OK);
}

void CInvalidDinDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdDin, m_din);
  DDV_MaxChars(dx, m_din, kCodeDigits);
}

LRESULT CInvalidDinDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  const bool key = message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP;
  // One range serves key and character messages alike, because the virtual-key codes of the digit
  // keys equal the characters '0' to '9'. Other keys sent to the dialog window itself are dropped,
  // Backspace and Enter included. Other characters that reach the edit control are cut by
  // OnDinChange.
  if (key && !(wparam >= '0' && wparam <= '9')) return 0;
  return CDialog::WindowProc(message, wparam, lparam);
}

const MessageMap* CInvalidDinDlg::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CInvalidDinDlg>(CDialog::GetMessageMap())
                                    .OnControl(EN_CHANGE, kIdDin, &CInvalidDinDlg::OnDinChange);
  return &map;
}

// --- Runs ---

bool EditDepartmentCode(char* code) {
  // The bounded length allows for a buffer filled without a terminator.
  CDeptCodeDlg dialog(std::string(code, ::strnlen(code, kDeptCodeSize)));
  if (dialog.DoModal() != IDOK) return false;
  // At most kCodeDigits characters are written, plus a terminator, so `code` needs room for one
  // more than kCodeDigits.
  const std::size_t length = std::min(dialog.m_code.size(), kCodeDigits);
  std::memcpy(code, dialog.m_code.data(), length);
  code[length] = '\0';
  return true;
}

bool EditBoxPassword(std::string* password) {
  CBoxPasswordDlg dialog(nullptr, *password);
  // On cancel *password is left alone, which lets CheckBoxPasswordOn tell a cancel from an emptied
  // field.
  if (dialog.DoModal() != IDOK) return false;
  *password = dialog.m_password;
  return true;
}

std::optional<std::string> EditDin(std::string din) {
  CInvalidDinDlg dialog(std::move(din));
  // A cancel gives nullopt, not an empty text.
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.m_din;
}

}  // namespace mfd::printassist
