// The notices a picker window shows once, on its first paint: which picks
// the printer cannot take, and that no local book holds a contact.

#include "addressbook/viewer/address_viewer_dlg.h"
#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/start_notice_rules.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/ui/message_box.h"

namespace mfd::bookview {

void CAddressViewerDlg::ShowStartNotices() {
  for (const StartNotice& notice : StartNoticesFor(g_bNewEntry, m_bFaxEnabled, m_bMailEnabled, m_bBooksHaveContacts)) {
    ShowLanguageMessage(this, notice.text, static_cast<int>(kTextCaption), MB_OK | notice.icon);
  }
}

}  // namespace mfd::bookview
