// The walks the viewer's list and tree make over the private books through
// contactdb.so (bound by name for each operation): a book's contacts, its
// contacts with a one-touch id, a group's members, a group file's groups,
// and the kinds of destination a group's members offer.
//
// contactdb keeps one stream for the process: each walk opens its file
// (Open, and once more after Close when that fails), runs to the end of the
// library's walk, so that the next walk starts at the beginning, and
// closes it. Failures answer the language text the viewer shows for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/bookapi/contactdb_binding.h"

namespace mfd::bookview {

// Language texts of the walks' failures; kWalkOk when it ran.
inline constexpr int kWalkOk = 0;
inline constexpr int kWalkNoLibrary = 334;       // contactdb.so cannot be loaded
inline constexpr int kWalkNoExport = 348;        // an export is missing
inline constexpr int kWalkNoGroupExport = 349;   // GetGroupName is missing
inline constexpr int kWalkCannotOpen = 344;      // a book file cannot be opened

struct GroupName {
  std::string name;  // ANSI bytes
  int key = 0;
};

class BookWalks {
 public:
  explicit BookWalks(const contactdb::ContactDbBinding& db) : db_(db) {}

  // Hands each contact of `contact_file` to `row` (PopulateContact until it
  // has none left; a failed read ends the walk too, as a walk that never
  // ends would hang the window).
  int Contacts(const std::string& contact_file, const std::function<void(ContactEntry&)>& row) const;
  // The contacts that have a one-touch id (RetrivePublicOneTouchId).
  int OneTouchContacts(const std::string& contact_file,
                       const std::function<void(ContactEntry&)>& row) const;
  // Contacts `ids` of `contact_file` as they are stored now, each handed to
  // `contact` in turn (the book opened once); a free id comes zeroed but
  // for the id.
  int StoredContacts(const std::string& contact_file, const std::vector<int>& ids,
                     const std::function<void(ContactEntry&)>& contact) const;
  // The member ids of group `key` of `group_file`, in stored order.
  int MemberIds(const std::string& group_file, int key, std::vector<int>* ids) const;
  // Each member of group `key`, read from `contact_file`.
  int Members(const std::string& group_file, const std::string& contact_file, int key,
              const std::function<void(ContactEntry&)>& member) const;
  // The groups of `group_file`, in walk order.
  int Groups(const std::string& group_file, std::vector<GroupName>* groups) const;
  // The member kinds of group `key`: 0 fax numbers only, 1 e-mail addresses
  // only, 4 both or neither; -1 with `*error` set when the group cannot be
  // read. In the device book a member offers what its membership for the
  // group says (1 fax, 2 e-mail, 5 both).
  int MemberKinds(const std::string& group_file, const std::string& contact_file, int key,
                  bool device_book, int* error) const;

 private:
  template <typename Walk>
  int ContactWalk(const char* export_name, const std::string& contact_file,
                  const std::function<void(ContactEntry&)>& row, Walk more) const;

  const contactdb::ContactDbBinding& db_;
};

}  // namespace mfd::bookview
