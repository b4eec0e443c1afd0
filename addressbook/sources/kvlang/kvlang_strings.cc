// Texts of the address-book components by string id (UTF-8).

#include "platform/win32/resource.h"

namespace {

const StringResource kStrings[] = {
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
};

}  // namespace

MFD_EXPORT_STRING_TABLE(kStrings)
