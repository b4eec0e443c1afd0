// The destination-kind dialog (1016): whether the e-mail addresses, the fax
// numbers or both of the contacts picked in the search are meant. The
// caller sets which kinds are allowed before DoModal and, after IDOK, reads
// which were chosen (1 = checked); IDCANCEL means no selection.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

class CMNGRDestSelectionDlg : public CDialog {
 public:
  explicit CMNGRDestSelectionDlg(CWnd* parent = nullptr);

  std::uint8_t m_faxAllowed = 0;
  std::uint8_t m_mailAllowed = 0;
  std::int32_t m_mailChosen = 0;
  std::int32_t m_faxChosen = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnKindClicked();
  void PreCheck(DWORD selection);
};

// The `DestinationSelection` value the dialog opens with: 0 none, 1 e-mail,
// 2 fax, 3 both. Written with 1 when missing; a value outside 0 to 3, or a
// key that cannot be opened, counts as 1.
DWORD ReadDestinationSelection();

}  // namespace mfd::bookmgr
