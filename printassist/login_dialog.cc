/*
 * Asks for a user name and password and has the device check them, staying open until a login is
 * accepted or the user leaves. A press of the login button first resolves the device to IPv4,
 * which decides between the IP and the IPX route; both read the edits before going further. The IP
 * route sends the request and turns the answer into a window title, a message or the end of the
 * dialog. The entered texts stay in public members, which the caller reads after IDOK.
 */
#include "printassist/login_dialog.h"

#include "mgmtshared/printers/address_rules.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_map.h"
#include "printassist/code_dialogs.h"
#include "printassist/device_address.h"
#include "printassist/device_login.h"
#include "printassist/printer_lookup.h"
#include "printassist/strings.h"

namespace mfd::printassist {
namespace {

constexpr char kCaption[] = "VANDRIX v-KORALT620-940";
constexpr UINT kIdsEnterUser = 5008;
constexpr UINT kIdsNeedAdministrator = 5010;
constexpr UINT kIdsUnknownUser = 5011;
constexpr UINT kIdsNotResponding = 5012;
constexpr UINT kIdsWelcome = 12022;
constexpr UINT kIdsPleaseWait = 12023;
constexpr UINT kIdsLoginTitle = 12024;

}  // namespace

CDeviceLoginDlg::CDeviceLoginDlg(int access_mode, std::string device_address,
                                 std::string printer_name, CWnd* parent)
    : CDialog(FindTemplate(kDeviceLoginDialog), parent),
      access_mode_(access_mode),
      device_address_(std::move(device_address)),
      printer_name_(std::move(printer_name)) {}

BOOL CDeviceLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int id : {kIdLoginUser, kIdLoginPassword}) {
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(id))) edit->SetLimitText(kLoginTextMax);
  }
  if (auto* password = static_cast<CEdit*>(GetDlgItem(kIdLoginPassword))) {
    password->SetPasswordChar('*');
  }
  return TRUE;
}

// The hidden default button: Enter in an edit must not log in or close.
void CDeviceLoginDlg::OnOK() {}

// ReadEdits runs this through UpdateData(TRUE) to bring the edits into the members; the other
// direction fills the edits from them.
void CDeviceLoginDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kIdLoginUser, m_UserName);
  DDX_Text(dx, kIdLoginPassword, m_Password);
  DDX_Text(dx, kIdLoginHidden, m_Hidden);
}

void CDeviceLoginDlg::Show(UINT text_id) {
  MessageBox(GetSafeHwnd(), LoadText(text_id), kCaption, MB_OK);
}

// The members are refreshed first, so the test sees what is in the edits now. Only the user name
// is required; an empty password is sent as it is.
bool CDeviceLoginDlg::ReadEdits() {
  UpdateData(TRUE);
  if (!m_UserName.empty()) return true;
  Show(kIdsEnterUser);
  return false;
}

void CDeviceLoginDlg::OnLogin() {
  // The address is resolved anew on each press, so a name that failed once can succeed on the next
  // try without reopening the dialog.
  std::optional<std::string> ipv4 = mgmt::ResolveHostName(device_address_, PrintAssistRules());
  if (!ipv4) {
    LoginOverIpx();
    return;
  }
  if (!ReadEdits()) return;
  SetWindowText(LoadText(kIdsPleaseWait));
  // The exchange runs inside this handler, and the dialog handles no messages until it returns, so
  // pending painting is done now.
  UpdateWindow();
  LoginOverIp(*ipv4);
}

void CDeviceLoginDlg::LoginOverIp(const std::string& ipv4) {
  const LoginAnswer answer =
      ExchangeLogin(ipv4, LoginRequest(access_mode_, m_UserName, m_Password));
  if (answer == LoginAnswer::kAccepted) {
    SetWindowText(LoadText(kIdsWelcome));
    EndDialog(IDOK);
    return;
  }
  // Every refusal restores the title and leaves the dialog open with its texts, ready for another
  // try.
  SetWindowText(LoadText(kIdsLoginTitle));
  if (answer == LoginAnswer::kNoAnswer) {
    Show(kIdsNotResponding);
    return;
  }
  // Any answer other than acceptance or silence ends here. In access mode 2 the message asks for
  // an administrator, otherwise it reports an unknown user.
  Show(access_mode_ == 2 ? kIdsNeedAdministrator : kIdsUnknownUser);
}

// A device reached only over IPX: its address may be known, but no IPX
// socket can be opened here, so the login ends where the socket fails.
void CDeviceLoginDlg::LoginOverIpx() {
  std::string ipx;
  // The search uses the device's name, the cache the printer's name, which is why the dialog keeps
  // both.
  if (FindIpxPrinterAddress(device_address_.c_str(), &ipx) == 0 || ipx.empty()) {
    GetDiscoveryCacheAddress(printer_name_.c_str(), &ipx);
  }
  // With no address from either source the press ends before the edits are read, so not even the
  // missing user name is reported.
  if (ipx.empty()) return;
  if (!ReadEdits()) return;
  SetWindowText(LoadText(kIdsPleaseWait));
  UpdateWindow();
  MessageBox(nullptr, "ERROR on socket()", "ERROR", MB_OK);
  SetWindowText(LoadText(kIdsLoginTitle));
}

const MessageMap* CDeviceLoginDlg::GetMessageMap() const {
  static const MessageMap map = MessageMapBuilder<CDeviceLoginDlg>(CDialog::GetMessageMap())
                                    .OnCommand(kIdLoginButton, &CDeviceLoginDlg::OnLogin);
  return &map;
}

}  // namespace mfd::printassist
