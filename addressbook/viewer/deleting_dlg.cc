#include "addressbook/viewer/deleting_dlg.h"

#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/message_box.h"
#include "platform/win32/resource.h"

namespace mfd::bookview {

CDeletingDlg::CDeletingDlg(CWnd* parent) : CDialog(kDeletingTemplate, parent) {}

BOOL CDeletingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_wndMessage.SubclassDlgItem(kIdDeletingMessage, this);
  win32::Library language(kLanguageLibrary);
  if (!language) {
    MessageBox(m_hWnd, kLanguageMissing, nullptr, MB_OK | MB_ICONERROR);
    return TRUE;
  }
  auto caption = win32::LoadStringText(language.get(), 71);
  auto message = win32::LoadStringText(language.get(), 74);
  if (!caption || !message) {
    MessageBox(m_hWnd, "Failed to load the string in the Language Dll", kFallbackCaption,
               MB_OK | MB_ICONERROR);
    return TRUE;
  }
  SetWindowText(*caption);
  m_bCancel = false;
  m_wndMessage.SetWindowText(*message);
  SetDlgItemText(IDCANCEL, LanguageText(language.get(), 357));
  return TRUE;
}

void CDeletingDlg::OnCancel() {
  m_bCancel = true;
  CDialog::OnCancel();
  if (m_pParentWnd != nullptr) m_pParentWnd->EnableWindow(TRUE);
}

}  // namespace mfd::bookview
