// Texts of the address-book components by string id (UTF-8).

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
    // Keys of an entry in the LDAP result file.
    {1, "One-Touch"},
    {2, "Prefix"},
    {3, "First Name"},
    {4, "Last Name"},
    {5, "Suffix"},
    {6, "Display Name"},
    {7, "Company"},
    {8, "Department"},
    {9, "Fax Number 1"},
    {10, "Fax Number 2"},
    {11, "E-mail Address"},
    {12, "Notes"},
    {58, "Corvantis Address Book"},  // caption of every message box
    // Searchable fields of the criteria search, compared with the field name
    // a criterion carries.
    {68, "Fax Number"},
    {69, "E-mail Address"},
    {119, "Name"},
    {130, "Company"},
    {139, "First Name"},
    {140, "Last Name"},
    {239, "Furigana"},
    // File names of the books (contact file, group file).
    {148, "KVConDB"},
    {149, "KVGrpDB"},
    {150, "PublicConDB"},
    {151, "PublicGrpDB"},
    {152, "MapiConDB"},
    {153, "MapiGrpDB"},
    {154, "OutlookConDB"},
    {155, "OutlookGrpDB"},
    {157, "ImportConDB"},
    {158, "ImportGrpDB"},
    // Limits of a book.
    {209, "The address book cannot take more: it holds 2000 contacts, or the group "
          "already has 400 members."},
    {210, "The address book already holds 200 groups. No more groups can be added."},
    // Section name of entry n in the LDAP result file (only %d is replaced).
    {243, "Entry %d"},
    // Progress dialog of the device address-book download.
    {357, "Cancel"},
    {365, "Downloading....."},
    {366, "Downloading contacts from MFP..... \n\n Please Wait"},
    // Character sets of an LDAP directory.
    {371, "UTF-8"},
    {372, "Shift_JIS"},
    {373, "EUC-JP"},
    {376, "System Default"},
    {438, "GB2312"},
    {460, "Big5"},
    {462, "Korean (UHC)"},
};

}  // namespace

MFD_EXPORT_RESOURCES(String, kStrings)
