// Child pages of a dialog's own tab control (the search and LDAP server
// dialogs): made as children of the tab control, so that they stay out of
// the dialog's Tab order, placed below the first tab, one shown at a time.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/ui/controls/tab_ctrl.h"
#include "platform/ui/dialog.h"

namespace mfd::bookmgr {

// Places `page` at (left of tab 0 + 1, bottom of tab 0 + 1), 0.99 of the
// tab control's width and `height_ratio` of its height, truncated.
void PlaceTabPage(CTabCtrl& tab, CWnd& page, double height_ratio);

// Inserts a tab for each page (texts in order) and creates each page from
// its template as a child of the tab control, placed as above.
void AddTabPages(CTabCtrl& tab, std::initializer_list<std::pair<std::string, CDialog*>> pages,
                 double height_ratio);

// Shows `shown`, hides `hidden` (either may be null).
void SwitchTabPage(CWnd* shown, CWnd* hidden);

}  // namespace mfd::bookmgr
