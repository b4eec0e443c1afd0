// How full the private book or one of its groups is before a command adds
// to it (New Contact, Paste): the count read through contactdb.so, or the
// command's box when it can take no more (warning 209) or cannot be read
// (error 344).
#pragma once

#include <optional>
#include <string>

#include "common/bookapi/contactdb_binding.h"

class CWnd;

namespace mfd::bookview {

// Contacts of `contact_file` (an empty book counts 0); nullopt after the
// box when there are 2000 or the count cannot be read.
std::optional<int> ContactsBeforeAdding(CWnd* owner, const contactdb::ContactDbBinding& db,
                                        const std::string& contact_file);
// Members of group `key` of `group_file`; nullopt after the box when there
// are 400 or the count cannot be read.
std::optional<int> MembersBeforeAdding(CWnd* owner, const contactdb::ContactDbBinding& db,
                                       const std::string& group_file, int key);

}  // namespace mfd::bookview
