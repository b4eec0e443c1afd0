/*
 * Dresses the progress dialog when it is created and then announces it through an atomic window
 * handle and an event. Both belong to the creator and must outlive the dialog's initialisation,
 * since only their addresses are kept.
 */
#include "driverhelpers/jobwatch/retrieval_dialog.h"

#include "driverhelpers/jobwatch/resources.h"
#include "platform/ui/controls/static_ctrl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/messages.h"
#include "platform/win32/sync.h"

namespace mfd::jobwatch {

CMvxRetrievalDlg::CMvxRetrievalDlg(HANDLE ready_event, std::atomic<HWND>* window, CWnd* owner)
    : CDialog(RetrievalTemplate(), owner), ready_event_(ready_event), window_(window) {}

BOOL CMvxRetrievalDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  for (CWnd* child : GetChildren()) {
    child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SetWindowText(LoadText(kIdsCaption));
  SetDlgItemText(kIdRetrievalText, LoadText(kIdsRetrievalText));
  SetDlgItemText(IDCANCEL, LoadText(kIdsCancel));
  ShowIcon();
  CenterWindow();  // on the owner, else on the screen
  // Stored before the event is set, so whoever wakes on the event finds the handle, and a dialog
  // whose texts and position are complete.
  window_->store(GetSafeHwnd());
  SetEvent(ready_event_);
  return TRUE;
}

// The template names no icon (its picture is the library's icon 8001),
// so the dialog puts it in.
void CMvxRetrievalDlg::ShowIcon() {
  auto* picture = dynamic_cast<CStatic*>(GetDlgItem(kIdRetrievalIcon));
  if (picture == nullptr) return;
  // Must stay in scope until LoadIcon has run; the function's address stands for this library.
  const ScopedOwnResources own(reinterpret_cast<const void*>(&LoadText));
  picture->SetIcon(LoadIcon(AfxGetResourceHandle(), kRetrievalIcon));
}

void CMvxRetrievalDlg::OnOK() { EndDialog(0); }

void CMvxRetrievalDlg::OnCancel() { EndDialog(1); }

}  // namespace mfd::jobwatch
