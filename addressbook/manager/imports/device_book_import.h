// Parsing the device reader's two exchange files into the device-book copy:
// groups (keys in the order their codes first appear, memberships with their
// member types) and then contacts (name checks, option re-coding, one store
// per group key). Texts are ANSI bytes.
#pragma once

#include <string>
#include <vector>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/imports/store_imported.h"
#include "addressbook/manager/language.h"
#include "common/bookapi/contactdb.h"

namespace mfd::bookmgr {

inline constexpr int kMaxImportedGroups = 200;

enum class ImportEnd {
  kDone,     // the file was read to its end
  kLimit,    // a book limit stopped it (warned); counts as success
  kFailed,   // a store failed (a message has been shown)
  kNotRead,  // the file could not be opened
};

struct DeviceImportOptions {
  std::string book_contact_file;  // language text 150
  std::string book_group_file;    // language text 151
  bool translate_options = false;
  bool check_names = true;  // XJ3030 is 0
};

class DeviceBookImport {
 public:
  DeviceBookImport(const Language& language, DeviceImportOptions options);

  // Reads, stores and deletes the group file. A code past the 200th is
  // warned once (text 210) and its lines are skipped.
  ImportEnd ReadGroups(const std::string& path);

  // Reads, stores and deletes the contact file (also when a store ends it).
  ImportEnd ReadContacts(const std::string& path);

  int stored_contacts() const { return stored_contacts_; }

 private:
  struct Membership {
    long member_id;
    int group_key;
    int member_type;
  };

  ImportEnd ReadGroupLine(const std::string& line);
  ImportEnd ReadContactLine(const std::string& line, ImportedContacts& book);
  int GroupKey(const std::string& code) const;  // 0 when the code is new

  const Language& language_;
  // Held for the whole import, so that each store's load of contactdb is a
  // reference count, not a load and unload per record.
  const ContactBook library_hold_;
  DeviceImportOptions options_;
  std::vector<std::string> group_codes_;
  std::vector<Membership> memberships_;
  bool groups_full_warned_ = false;
  int stored_contacts_ = 0;
};

// Fills `entry` from the 35 fields of a contact line; its device entry id
// is returned (not stored). Exposed for the re-coding table's test.
long ParseDeviceContact(const std::vector<std::string_view>& fields, bool translate,
                        ContactEntry* entry);

}  // namespace mfd::bookmgr
