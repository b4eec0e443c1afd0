// The three code dialogs: department code (4003), box password (4047) and
// DIN (4001). Each asks again for a five-digit code; the templates are the
// library's own (dialog_resources.cc) and their texts come from its string
// table.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/ui/dialog.h"

namespace mfd::printassist {

inline constexpr UINT kDeptCodeDialog = 4003;
inline constexpr UINT kBoxPasswordDialog = 4047;
inline constexpr UINT kInvalidDinDialog = 4001;

inline constexpr int kIdDeptCodeMessage = 4113;
inline constexpr int kIdDeptCodeLabel = 4114;
inline constexpr int kIdDeptCode = 4003;
inline constexpr int kIdBoxPassword = 4116;
inline constexpr int kIdBoxPasswordMessage = 4117;
inline constexpr int kIdBoxPasswordLabel = 4115;
inline constexpr int kIdDin = 4001;

// Size of a code buffer of the exports, terminator included.
inline constexpr std::size_t kDeptCodeSize = 6;
inline constexpr std::size_t kCodeDigits = 5;

// Dialog 4003: OK is enabled exactly when the code has five characters;
// OK with "00000" keeps the dialog open with the code selected.
class CDeptCodeDlg : public CDialog {
 public:
  explicit CDeptCodeDlg(std::string code, CWnd* parent = nullptr);
  std::string m_code;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnCodeChange();
};

// Dialog 4047: OK is enabled for an empty password or five characters.
class CBoxPasswordDlg : public CDialog {
 public:
  CBoxPasswordDlg(CWnd* parent, std::string password);
  std::string m_password;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPasswordChange();
};

// Dialog 4001: a typed or pasted text is cut at its first non-digit; OK is
// enabled once five digits stand there, and checks them again (message
// 5005 otherwise). Keys other than digits sent to the dialog itself are
// dropped.
class CInvalidDinDlg : public CDialog {
 public:
  explicit CInvalidDinDlg(std::string din, CWnd* parent = nullptr);
  std::string m_din;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnDinChange();
};

// _ValidateDepartmentCode@4 on the caller's 6-byte buffer: true on OK with
// the new code there, terminated; false with the buffer untouched.
bool EditDepartmentCode(char* code);

// Dialog 4047 over no window with `*password` shown: true on OK with the
// entry (empty or five digits) in `*password`.
bool EditBoxPassword(std::string* password);

// Dialog 4001 with `din`: the entered DIN on OK, nullopt on Cancel.
std::optional<std::string> EditDin(std::string din);

// The templates (dialog_resources.cc).
const DialogResource* FindTemplate(UINT id);
std::span<const DialogResource> DialogTable();

}  // namespace mfd::printassist
