// The bodies of the manager's exports (exports.cc guards and exports them).
#pragma once

#include "common/bookapi/bookmgr.h"

namespace mfd::bookmgr {

char AddOrGetContact(ContactEntry* entry, const char* book_name, int group_key, int mode);
int AddOrGetGroup(const char* book_name, char* group_name, int group_key, int mode);
void GetDeviceSettings();
bool GetAddressBook(const char* book_name, int device);
void GetProtocolSettings();
void GetLDAPServerSettings();
bool GetAddressBookFTP(int device);
int FindContact(char ascending, int sort_field, FindContactState* state);
char GetConverterSettings();

}  // namespace mfd::bookmgr
