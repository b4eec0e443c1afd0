// The FTP import's second half: the three downloaded CSV files stored into
// the device-book copy (contact file language text 150, group file 151).
// Memberships are added with the contact ids the database gave when the
// contacts were stored, so a copy that already held contacts stays right.
#pragma once

#include <string>

namespace mfd::bookmgr {

// True when the files were read to their ends or a book limit stopped the
// contacts (warned); false after a failure (a message has been shown).
// Contacts and groups stored before a failure stay. The files are left in
// place.
bool ImportFtpCsv(const std::string& contact_file, const std::string& group_file,
                  const std::string& member_file);

}  // namespace mfd::bookmgr
