// The device login dialog (4004): user name and password, checked by the
// device's login service each time button 4008 is pressed; the dialog ends
// with IDOK only when the device accepts. Enter reaches the hidden default
// button, which does nothing, so a half-typed login is never sent.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace mfd::printassist {

inline constexpr UINT kDeviceLoginDialog = 4004;
inline constexpr int kIdLoginUser = 4001;
inline constexpr int kIdLoginPassword = 4004;
inline constexpr int kIdLoginHidden = 4005;
inline constexpr int kIdLoginButton = 4008;

// The longest user name or password the edits take (the callers' buffers
// hold it and a terminator: PRINTASSIST_LOGIN_TEXT_SIZE).
inline constexpr int kLoginTextMax = 63;

class CDeviceLoginDlg : public CDialog {
 public:
  // `device_address` is the printer's device as GetPrinterAddressByName
  // found it: a host name or an address.
  CDeviceLoginDlg(int access_mode, std::string device_address, std::string printer_name,
                  CWnd* parent = nullptr);

  std::string m_UserName;
  std::string m_Password;
  std::string m_Hidden;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnLogin();
  // Reads the edits; false (message 5008 shown) without a user name.
  bool ReadEdits();
  void LoginOverIp(const std::string& ipv4);
  void LoginOverIpx();
  void Show(UINT text_id);

  int access_mode_;
  std::string device_address_;
  std::string printer_name_;
};

}  // namespace mfd::printassist
