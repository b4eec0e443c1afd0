// The templates of the address search dialog (1000) with its simple (1003)
// and criteria (1002) pages, and of the LDAP server list dialog (1005) with
// its server (1006) and options (1007) pages. Texts here are the English
// fallbacks; the dialogs put the language library's texts in.

#include "addressbook/manager/resources/ldap_ids.h"
#include "addressbook/manager/resources/search_ids.h"
#include "addressbook/manager/resources/search_resources.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_ctrl.h"
#include "platform/ui/template_kit.h"

namespace mfd::bookmgr {
namespace {

using namespace ui::template_kit;

// Describes two tabbed dialogs as constant data: one table of controls per dialog or page,
// gathered at the end into one list of templates that a single function hands out. Positions and
// sizes are in dialog units, relative to the dialog or page that owns the control. Each page is a
// template of its own, sized to fit inside its dialog's tab control, so a change to a tab's size
// has to be matched in its pages. Rows also set the Tab key order, so moving a row changes how the
// keyboard walks through the dialog.
constexpr DWORD kTab = kVisible | WS_TABSTOP;
// LVS_SHOWSELALWAYS keeps the chosen rows marked when the focus moves away, so the user still sees
// what a button beside the list will act on.
constexpr DWORD kReport = kReportList | LVS_SHOWSELALWAYS;

// The hidden OK is the default button, so Enter in a field arrives as IDOK without a visible OK.
// There is no IDCANCEL row, yet the dialog manager still sends IDCANCEL for Escape, so Close and
// Escape are two commands to handle. The list spans x 6 to 372 in a width of 378, which leaves the
// same margin of 6 on both sides. The access keys S, T, E, N, A, C and H must stay distinct from
// one another and from those of the page on show.
const ControlResource kSearch[] = {
    {.id = kIdDataSourceLabel, .class_name = "Static", .text = "Data source", .x = 6, .y = 8, .cx = 50, .cy = 8, .style = kLabel},
    {.id = kIdDataSource, .class_name = "ComboBox", .x = 60, .y = 6, .cx = 180, .cy = 100, .style = kDropList},
    {.id = kIdSearchTab, .class_name = "SysTabControl32", .x = 6, .y = 22, .cx = 300, .cy = 112, .style = kTab},
    {.id = kIdSearch, .class_name = "Button", .text = "&Search", .x = 312, .y = 22, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = kIdStop, .class_name = "Button", .text = "S&top", .x = 312, .y = 40, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = kIdResults, .class_name = "SysListView32", .x = 6, .y = 140, .cx = 366, .cy = 100, .style = kReport},
    {.id = kIdSelect, .class_name = "Button", .text = "S&elect", .x = 6, .y = 246, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = kIdNewSearch, .class_name = "Button", .text = "&New Search", .x = 72, .y = 246, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = kIdAddToBook, .class_name = "Button", .text = "&Add to Address Book", .x = 138, .y = 246, .cx = 90, .cy = 14, .style = kPushButton},
    {.id = kIdCloseSearch, .class_name = "Button", .text = "&Close", .x = 246, .y = 246, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = IDHELP, .class_name = "Button", .text = "&Help", .x = 312, .y = 246, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = IDOK, .class_name = "Button", .text = "OK", .x = 0, .y = 0, .cx = 1, .cy = 1, .style = kHiddenPushButton | BS_DEFPUSHBUTTON},
};

// Fields stand 18 units apart (y 6, 24, 42, 60), each label 2 units lower than its edit so that
// the texts line up. The last edit ends at 72 in a page 96 high, which leaves room for one more
// row. The hidden OK and Cancel give the page its own targets for Enter and Escape; unlike the
// dialog's OK they do not add BS_DEFPUSHBUTTON, so the page names no second default button.
const ControlResource kSimple[] = {
    {.id = kIdNameLabel, .class_name = "Static", .text = "Name", .x = 6, .y = 8, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdName, .class_name = "Edit", .x = 70, .y = 6, .cx = 200, .cy = 12, .style = kEdit},
    {.id = kIdFaxLabel, .class_name = "Static", .text = "Fax Number", .x = 6, .y = 26, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdFax, .class_name = "Edit", .x = 70, .y = 24, .cx = 200, .cy = 12, .style = kEdit},
    {.id = kIdMailLabel, .class_name = "Static", .text = "E-mail Address", .x = 6, .y = 44, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdMail, .class_name = "Edit", .x = 70, .y = 42, .cx = 200, .cy = 12, .style = kEdit},
    {.id = kIdSimpleFuriganaLabel, .class_name = "Static", .text = "Furigana", .x = 6, .y = 62, .cx = 60, .cy = 8, .style = kLabel},
    {.id = kIdSimpleFurigana, .class_name = "Edit", .x = 70, .y = 60, .cx = 200, .cy = 12, .style = kEdit},
    {.id = IDOK, .class_name = "Button", .text = "OK", .cx = 1, .cy = 1, .style = kHiddenPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .cx = 1, .cy = 1, .style = kHiddenPushButton},
};

// A drop-list's height counts the opened list, not just the closed box: 22 + 74 = 96 reaches
// exactly to the bottom of the page. The list box has LBS_NOTIFY, without which its parent would
// hear nothing of selection changes, and no LBS_SORT, so entries stay in the order they are
// inserted and an index can stand for a criterion. Add and Remove start disabled, so the page's
// code has to enable them. Their access keys D and R avoid those of the search dialog around the
// page.
const ControlResource kCriteria[] = {
    {.id = kIdCriteriaGroup, .class_name = "Button", .text = "Criteria", .x = 2, .y = 2, .cx = 290, .cy = 90, .style = kGroupBox},
    {.id = kIdFieldLabel, .class_name = "Static", .text = "Field", .x = 8, .y = 12, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdField, .class_name = "ComboBox", .x = 8, .y = 22, .cx = 80, .cy = 74, .style = kDropList},
    {.id = kIdConditionLabel, .class_name = "Static", .text = "Condition", .x = 94, .y = 12, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdCondition, .class_name = "ComboBox", .x = 94, .y = 22, .cx = 80, .cy = 74, .style = kDropList},
    {.id = kIdValue, .class_name = "Edit", .x = 180, .y = 22, .cx = 106, .cy = 12, .style = kEdit},
    {.id = kIdCriteriaLabel, .class_name = "Static", .text = "Criteria", .x = 8, .y = 40, .cx = 80, .cy = 8, .style = kLabel},
    {.id = kIdCriteria, .class_name = "ListBox", .x = 8, .y = 50, .cx = 210, .cy = 38,
     .style = kVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
    {.id = kIdAddCriterion, .class_name = "Button", .text = "A&dd", .x = 224, .y = 50, .cx = 62, .cy = 14, .style = kPushButton | WS_DISABLED},
    {.id = kIdRemoveCriterion, .class_name = "Button", .text = "&Remove", .x = 224, .y = 70, .cx = 62, .cy = 14, .style = kPushButton | WS_DISABLED},
    {.id = IDOK, .class_name = "Button", .text = "OK", .cx = 1, .cy = 1, .style = kHiddenPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .cx = 1, .cy = 1, .style = kHiddenPushButton},
};

// LVS_SINGLESEL limits the choice to one server at a time, a flag the search results do not add.
// Remove starts disabled, since nothing is selected when the dialog opens, and has to be enabled
// by code once a row is chosen. The list and the Help button both end at 222, 6 units above the
// bottom edge of 228.
const ControlResource kServerList[] = {
    {.id = kIdLdapTab, .class_name = "SysTabControl32", .x = 6, .y = 6, .cx = 240, .cy = 130, .style = kTab},
    {.id = kIdLdapAdd, .class_name = "Button", .text = "&Add", .x = 252, .y = 6, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = kIdLdapListLabel, .class_name = "Static", .text = "Servers", .x = 6, .y = 142, .cx = 100, .cy = 8, .style = kLabel},
    {.id = kIdLdapList, .class_name = "SysListView32", .x = 6, .y = 152, .cx = 240, .cy = 70,
     .style = kReport | LVS_SINGLESEL},
    {.id = kIdLdapDelete, .class_name = "Button", .text = "&Remove", .x = 252, .y = 152, .cx = 60, .cy = 14, .style = kPushButton | WS_DISABLED},
    {.id = kIdLdapClose, .class_name = "Button", .text = "&Close", .x = 252, .y = 190, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = IDHELP, .class_name = "Button", .text = "&Help", .x = 252, .y = 208, .cx = 60, .cy = 14, .style = kPushButton},
    {.id = IDOK, .class_name = "Button", .text = "OK", .cx = 1, .cy = 1, .style = kHiddenPushButton | BS_DEFPUSHBUTTON},
};

// ES_PASSWORD masks what is shown, but the window text is still the plain password for the code
// that reads it. No row here adds WS_DISABLED, so making the account and password fields follow
// the logon check box is a matter for the page's code. The drop-list carries no entries in the
// template; they have to be added at run time.
const ControlResource kServerPage[] = {
    {.id = kIdLdapServerLabel, .class_name = "Static", .text = "Server", .x = 6, .y = 8, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapServer, .class_name = "Edit", .x = 80, .y = 6, .cx = 140, .cy = 12, .style = kEdit},
    {.id = kIdLdapLogon, .class_name = "Button", .text = "Server logon", .x = 6, .y = 24, .cx = 120, .cy = 10, .style = kCheckBox},
    {.id = kIdLdapAccountLabel, .class_name = "Static", .text = "Account", .x = 6, .y = 40, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapAccount, .class_name = "Edit", .x = 80, .y = 38, .cx = 140, .cy = 12, .style = kEdit},
    {.id = kIdLdapPasswordLabel, .class_name = "Static", .text = "Password", .x = 6, .y = 56, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapPassword, .class_name = "Edit", .x = 80, .y = 54, .cx = 140, .cy = 12, .style = kEdit | ES_PASSWORD},
    {.id = kIdLdapSecurePassword, .class_name = "Button", .text = "Secure password", .x = 6, .y = 72, .cx = 120, .cy = 10, .style = kCheckBox},
    {.id = kIdLdapCharsetLabel, .class_name = "Static", .text = "Character set", .x = 6, .y = 90, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapCharset, .class_name = "ComboBox", .x = 80, .y = 88, .cx = 140, .cy = 22, .style = kDropList},
    {.id = IDOK, .class_name = "Button", .text = "OK", .cx = 1, .cy = 1, .style = kHiddenPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .cx = 1, .cy = 1, .style = kHiddenPushButton},
};

// ES_NUMBER refuses typed characters other than digits but sets no limit on the value: 70000 can
// be typed as a port although ports end at 65535, so the range has to be checked where the text is
// read. The same holds for the number of matches, and an empty field is possible in both.
const ControlResource kOptionsPage[] = {
    {.id = kIdLdapConnectionGroup, .class_name = "Button", .text = "Connection", .x = 4, .y = 2, .cx = 224, .cy = 34, .style = kGroupBox},
    {.id = kIdLdapPortLabel, .class_name = "Static", .text = "Port", .x = 10, .y = 16, .cx = 40, .cy = 8, .style = kLabel},
    {.id = kIdLdapPort, .class_name = "Edit", .x = 54, .y = 14, .cx = 60, .cy = 12, .style = kEdit | ES_NUMBER},
    {.id = kIdLdapSsl, .class_name = "Button", .text = "SSL", .x = 130, .y = 16, .cx = 60, .cy = 10, .style = kCheckBox},
    {.id = kIdLdapSearchGroup, .class_name = "Button", .text = "Search", .x = 4, .y = 40, .cx = 224, .cy = 62, .style = kGroupBox},
    {.id = kIdLdapTimeoutLabel, .class_name = "Static", .text = "Time-out (minutes)", .x = 10, .y = 54, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapTimeout, .class_name = "ComboBox", .x = 84, .y = 52, .cx = 40, .cy = 58, .style = kDropList},
    {.id = kIdLdapMatchesLabel, .class_name = "Static", .text = "Matches returned", .x = 10, .y = 70, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapMatches, .class_name = "Edit", .x = 84, .y = 68, .cx = 40, .cy = 12, .style = kEdit | ES_NUMBER},
    {.id = kIdLdapSearchBaseLabel, .class_name = "Static", .text = "Search base", .x = 10, .y = 86, .cx = 70, .cy = 8, .style = kLabel},
    {.id = kIdLdapSearchBase, .class_name = "Edit", .x = 84, .y = 84, .cx = 140, .cy = 12, .style = kEdit},
    {.id = IDOK, .class_name = "Button", .text = "OK", .cx = 1, .cy = 1, .style = kHiddenPushButton},
    {.id = IDCANCEL, .class_name = "Button", .text = "Cancel", .cx = 1, .cy = 1, .style = kHiddenPushButton},
};

// Each entry gives number, title, width, height, style and controls. Pages have an empty title
// because they have no caption of their own; the tab texts come from code. Both pages of a dialog
// share one size, so either fits the same place: 294 by 96 in a tab of 300 by 112, and 234 by 110
// in one of 240 by 130, the difference in height leaving room for the tab strip. The list stands
// after the control tables because it refers to them.
const DialogResource kTemplates[] = {
    Template(kSearchTemplate, "Search", 378, 266, kDialogStyle, kSearch),
    Template(kSimplePageTemplate, "", 294, 96, kPageStyle, kSimple),
    Template(kCriteriaPageTemplate, "", 294, 96, kPageStyle, kCriteria),
    Template(kLdapServerListTemplate, "LDAP Server", 318, 228, kDialogStyle, kServerList),
    Template(kLdapServerPageTemplate, "", 234, 110, kPageStyle, kServerPage),
    Template(kLdapOptionsPageTemplate, "", 234, 110, kPageStyle, kOptionsPage),
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run. A new
// template reaches callers once it is listed in kTemplates.
std::span<const DialogResource> SearchDialogTemplates() { return kTemplates; }

}  // namespace mfd::bookmgr
