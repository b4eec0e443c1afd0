// CSHLIBPasswordDialog (template 4029): asks for the password of the
// selected box, takes every character typed (up to ten), and checks the
// password against the device before it accepts it. The edit is masked,
// and the password is never traced.
//
// DoModal: IDOK when the device accepted the password (it is then the
// selection's box password), IDCANCEL after Cancel, 3 after a refusal with
// code 1460 or an unexpected exception. A refusal with any other code keeps
// the dialog open with an empty edit; a fatal one other than 1216 also
// sends WM_SHLIB_VIEW_NOTIFY (wParam 3) to the parent.
#pragma once

#include "boxclient/devices/lang_dialog.h"

class CButton;
class CEdit;
class CSHLIBBackEndData;

inline constexpr UINT WM_SHLIB_VIEW_NOTIFY = WM_USER + 7;

class CSHLIBPasswordDialog : public CLangDialog {
 public:
  // `browser_mode` is the browser's: 1 in TWAIN mode, 0 stand-alone (it
  // chooses the help file). `back_end` holds the selection and checks.
  CSHLIBPasswordDialog(CWnd* parent, CSHLIBBackEndData* back_end, int browser_mode = 0);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPasswordChange();
  LRESULT OnHelpInfo(WPARAM, LPARAM);
  void CheckPassword();
  // Empties the edit, gives it the focus and disables OK.
  void ClearPassword();
  CEdit* edit() const;
  CButton* ok_button() const;

  CSHLIBBackEndData* back_end_;
  int browser_mode_;
};
