// The opening the search and LDAP server dialogs share: two pages on the
// dialog's own tab control with the first shown, the list styled as a
// result list, and the title and labels in the language's texts.
#pragma once

#include <span>

#include "addressbook/manager/language.h"
#include "addressbook/manager/resources/sheet_ids.h"
#include "platform/ui/controls/image_list.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

// A page of the tab control and the language text of its tab.
struct TabPage {
  UINT text;
  CDialog* page;
};

struct TabbedListParts {
  TabPage first;
  TabPage second;
  double page_height;  // of the tab control's height, as AddTabPages takes it
  UINT title;
  std::span<const Label> labels;
};

// False after the no-memory box when the list's image list cannot be made;
// the pages are in place then, the title and labels not yet.
bool OpenTabbedListDialog(CDialog& dialog, CTabCtrl& tab, CListCtrl& list, CImageList& images,
                          const Language& language, const TabbedListParts& parts);

}  // namespace mfd::bookmgr
