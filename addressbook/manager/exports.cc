// The exports of bookmgr.so, bound by name by the viewer. Each runs behind
// the boundary guard.

#include "common/bookapi/bookmgr.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/resources/settings_ids.h"
#include "addressbook/manager/resources/sheet_ids.h"
#include "platform/base/export.h"
#include "platform/ui/resources.h"
#include "platform/win32/boundary.h"

extern "C" {

// Gives the address book functions C linkage and forwards their arguments unchanged to the
// functions of the same names in mfd::bookmgr. Those calls go through mfd::Guard, which gets the
// export's name and a fallback value. The three table functions at the end call straight through
// and return a resource table as a pointer plus a count.
MFD_EXPORT char AddOrGetContact(ContactEntry* entry, const char* book_name, int group_key,
                                int mode) {
  // char{0} gives the fallback the export's own return type; a plain 0 would be an int.
  return mfd::Guard("AddOrGetContact", char{0}, [&] {
    return mfd::bookmgr::AddOrGetContact(entry, book_name, group_key, mode);
  });
}

MFD_EXPORT int AddOrGetGroup(const char* book_name, char* group_name, int group_key, int mode) {
  return mfd::Guard("AddOrGetGroup", 0, [&] {
    return mfd::bookmgr::AddOrGetGroup(book_name, group_name, group_key, mode);
  });
}

MFD_EXPORT void GetDeviceSettings() {
  // The inner function returns nothing, so the lambda returns a 0 of the fallback's type, which is
  // then dropped.
  mfd::Guard("GetDeviceSettings", 0, [] {
    mfd::bookmgr::GetDeviceSettings();
    return 0;
  });
}

MFD_EXPORT int FindContact(char ascending, int sort_field, FindContactState* state) {
  return mfd::Guard("FindContact", 0, [&] {
    return mfd::bookmgr::FindContact(ascending, sort_field, state);
  });
}

// A null book_name is passed on as it is; the inner function turns it into an empty name before
// comparing it.
MFD_EXPORT bool GetAddressBook(const char* book_name, int device) {
  return mfd::Guard("GetAddressBook", false,
                    [&] { return mfd::bookmgr::GetAddressBook(book_name, device); });
}

MFD_EXPORT bool GetAddressBookFTP(int device) {
  return mfd::Guard("GetAddressBookFTP", false,
                    [&] { return mfd::bookmgr::GetAddressBookFTP(device); });
}

MFD_EXPORT void GetLDAPServerSettings() {
  mfd::Guard("GetLDAPServerSettings", 0, [] {
    mfd::bookmgr::GetLDAPServerSettings();
    return 0;
  });
}

MFD_EXPORT void GetProtocolSettings() {
  mfd::Guard("GetProtocolSettings", 0, [] {
    mfd::bookmgr::GetProtocolSettings();
    return 0;
  });
}

MFD_EXPORT char GetConverterSettings() {
  return mfd::Guard("GetConverterSettings", char{0},
                    [] { return mfd::bookmgr::GetConverterSettings(); });
}

// The sheets' templates and the member list's images, found through the
// library's handle.
MFD_EXPORT const DialogResource* MfdDialogTable(std::size_t* count) {
  // count must point to writable storage: it receives the number of entries, which the returned
  // pointer alone does not tell.
  const auto table = mfd::bookmgr::DialogTable();
  *count = table.size();
  return table.data();
}

MFD_EXPORT const AnimationResource* MfdAnimationTable(std::size_t* count) {
  const auto table = mfd::bookmgr::SettingsAnimations();
  *count = table.size();
  return table.data();
}

MFD_EXPORT const BitmapResource* MfdBitmapTable(std::size_t* count) {
  const auto table = mfd::bookmgr::BitmapTable();
  *count = table.size();
  return table.data();
}

}  // extern "C"
