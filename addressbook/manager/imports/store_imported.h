// Storing what an import brought in: one contact (or one membership) and
// one group, with the manager's messages. Texts are ANSI bytes.
#pragma once

#include "common/bookapi/contactdb.h"

namespace mfd::bookmgr {

// Results of StoreImportedContact.
inline constexpr int kImportStored = 1;
inline constexpr int kImportBookFull = 2;  // warned: the import must stop
inline constexpr int kImportFailed = 0;    // a message has been shown

// AddNewContact(entry, group_key, mode, contact_file) on the book of
// `contact_file`: 1 stored, 2 the book (2000 contacts) or the group (400
// members) is full, 0 failed.
int StoreImportedContact(const char* contact_file, ContactEntry* entry, int group_key, int mode);

// Creates group `group_key` of the book of `group_file` (AddNewGroup mode
// 5); false when it failed (a message has been shown).
bool StoreImportedGroup(const char* group_file, const char* group_name, int group_key,
                        const char* furigana, const char* group_code);

}  // namespace mfd::bookmgr
