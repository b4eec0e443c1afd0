// Pages, list style, title and labels of a dialog with a tab control over
// a result list.

#include "addressbook/manager/dialog_kit/tabbed_list_dialog.h"

#include "addressbook/manager/dialog_kit/page_texts.h"
#include "addressbook/manager/dialog_kit/result_list_style.h"
#include "addressbook/manager/dialog_kit/tab_pages.h"
#include "addressbook/manager/message_ids.h"

namespace mfd::bookmgr {

// Creates and places the tab pages first, then makes the first one visible and selects its tab,
// styles the list, and writes the title and labels last. A failed image list stops the sequence in
// the middle, so a caller has to treat false as a half-prepared dialog.
bool OpenTabbedListDialog(CDialog& dialog, CTabCtrl& tab, CListCtrl& list, CImageList& images,
                          const Language& language, const TabbedListParts& parts) {
  AddTabPages(tab,
              {{language.Text(parts.first.text), parts.first.page},
               {language.Text(parts.second.text), parts.second.page}},
              parts.page_height);
  SwitchTabPage(parts.first.page, parts.second.page);
  // Keeps the selected tab in step with the page just shown; the two are set separately.
  tab.SetCurSel(0);
  if (!StyleResultList(list, images)) {
    language.ShowError(kMsgNoMemory);
    return false;
  }
  dialog.SetWindowText(language.Text(parts.title));
  SetLabels(dialog, language, parts.labels);
  return true;
}

}  // namespace mfd::bookmgr
