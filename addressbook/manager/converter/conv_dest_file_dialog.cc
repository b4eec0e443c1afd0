// The destination save dialog: the name edit made read-only while the
// restore-file type is chosen.

#include "addressbook/manager/converter/conv_dest_file_dialog.h"

#include "addressbook/manager/language.h"
#include "addressbook/manager/message_ids.h"
#include "platform/ui/controls/edit.h"

namespace mfd::bookmgr {

CConvDestFileDlg::CConvDestFileDlg(const std::string& default_name, const std::string& filter,
                                   CWnd* parent)
    : CFileDialog(FALSE, "csv", default_name.c_str(),
                  OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, filter.c_str(),
                  parent),
      default_name_(default_name) {
  // The index counts from 1, so the dialog opens on the restore-file type, which matches the
  // read-only edit that OnInitDialog sets up.
  m_ofn.nFilterIndex = 1;
}

BOOL CConvDestFileDlg::OnInitDialog() {
  CFileDialog::OnInitDialog();
  auto* name = dynamic_cast<CEdit*>(GetDlgItem(kFileNameEditId));
  // Without the edit the dialog still opens; only the error is shown, if the language texts are
  // there.
  if (name == nullptr) {
    const Language language;
    if (language) language.ShowError(kMsgBadArgument);
    return TRUE;
  }
  name->SetReadOnly(TRUE);
  return TRUE;
}

// Type 1 puts the default name back and locks the edit. Another type empties the edit and leaves
// it open, so a name typed for a CSV file is gone after switching to the restore type and back.
void CConvDestFileDlg::OnTypeChange() {
  auto* name = dynamic_cast<CEdit*>(GetDlgItem(kFileNameEditId));
  if (name == nullptr) return;
  const bool restore_file = filter_index() == 1;
  name->SetReadOnly(FALSE);
  name->SetWindowText(restore_file ? default_name_ : std::string());
  name->SetReadOnly(restore_file ? TRUE : FALSE);
}

}  // namespace mfd::bookmgr
