// Walks over the private books.

#include "addressbook/viewer/contactlist/book_walks.h"

#include <algorithm>
#include <memory>

#include "addressbook/viewer/contactlist/selection_bookkeeping.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookview {
namespace {


// Closes the stream when the walk ends, however it ends.
class OpenBook {
 public:
  // Keeps a reference, so the binding must outlive the walk.
  explicit OpenBook(const contactdb::ContactDbBinding& db) : db_(db) {}
  ~OpenBook() {
    // A failed Open leaves nothing to close, and closing anyway would act on the one stream the
    // process shares.
    if (open_) db_.Close();
  }
  OpenBook(const OpenBook&) = delete;
  OpenBook& operator=(const OpenBook&) = delete;
  // Assigns and returns in one step, so the destructor knows whether the stream was opened.
  bool Open(const std::string& file) { return open_ = db_.OpenWithRetry(file, 'r'); }

 private:
  const contactdb::ContactDbBinding& db_;
  bool open_ = false;
};

}  // namespace

// Shared by the walks whose export fills one entry per call. `more` interprets the export's
// result, because the two exports signal another contact differently.
template <typename Walk>
int BookWalks::ContactWalk(const char* export_name, const std::string& contact_file,
                           const std::function<void(ContactEntry&)>& row, Walk more) const {
  if (!db_.loaded()) return kWalkNoLibrary;
  auto next = db_.Get<int (*)(ContactEntry*)>(export_name);
  if (next == nullptr || !db_.HasOpenClose()) return kWalkNoExport;
  OpenBook book(db_);
  if (!book.Open(contact_file)) return kWalkCannotOpen;
  auto entry = std::make_unique<ContactEntry>();
  for (;;) {
    *entry = ContactEntry{};
    // The result is tested before the row is handed out, so the call that ends the walk delivers
    // no entry. The record is zeroed for each call, so nothing of the previous contact shows
    // through.
    if (!more(next(entry.get()))) break;
    row(*entry);
  }
  return kWalkOk;
}

int BookWalks::Contacts(const std::string& contact_file,
                        const std::function<void(ContactEntry&)>& row) const {
  // Zero and negative results both end the walk, so a persistent read error cannot keep it
  // running.
  return ContactWalk("PopulateContact", contact_file, row, [](int result) { return result > 0; });
}

int BookWalks::OneTouchContacts(const std::string& contact_file,
                                const std::function<void(ContactEntry&)>& row) const {
  return ContactWalk("RetrivePublicOneTouchId", contact_file, row,
                     [](int result) { return result == kContactDbOk; });
}

int BookWalks::MemberIds(const std::string& group_file, int key, std::vector<int>* ids) const {
  // Cleared before the first check, so every failure leaves an empty list and not the caller's old
  // ids.
  ids->clear();
  if (!db_.loaded()) return kWalkNoLibrary;
  auto first = db_.Get<GetFirstContactFn>("GetFirstContact");
  auto next = db_.Get<GetNextContactFn>("GetNextContact");
  if (first == nullptr || next == nullptr || !db_.HasOpenClose()) return kWalkNoExport;
  OpenBook book(db_);
  if (!book.Open(group_file)) return kWalkCannotOpen;
  const int count = first(key);
  // A group without members is a successful walk with no ids, not an error.
  if (count <= 0) return kWalkOk;
  // Sized for the largest group, because the call below fills the array without being told its
  // length.
  std::vector<int> members(kContactDbMaxMembers, 0);
  char furigana[65] = {};
  int code[2] = {};
  if (next(key, members.data(), furigana, code) != kContactDbOk) return kWalkOk;
  // Trims the array to the members present: a count of 3 keeps the first 3 ids. The cap keeps a
  // larger count from padding the list with zeros.
  members.resize(static_cast<std::size_t>(std::min(count, kContactDbMaxMembers)));
  *ids = std::move(members);
  return kWalkOk;
}

int BookWalks::StoredContacts(const std::string& contact_file, const std::vector<int>& ids,
                              const std::function<void(ContactEntry&)>& contact) const {
  if (!db_.loaded()) return kWalkNoLibrary;
  auto get = db_.Get<GetContactFn>("GetContact");
  if (get == nullptr || !db_.HasOpenClose()) return kWalkNoExport;
  OpenBook book(db_);
  if (!book.Open(contact_file)) return kWalkCannotOpen;
  auto entry = std::make_unique<ContactEntry>();
  for (int id : ids) {
    *entry = ContactEntry{};
    entry->contact_id = id;
    get(entry.get());
    // Set again because the read may have overwritten it; the caller can therefore match each
    // record to its id even when nothing is stored under it.
    entry->contact_id = id;
    contact(*entry);
  }
  return kWalkOk;
}

int BookWalks::Members(const std::string& group_file, const std::string& contact_file, int key,
                       const std::function<void(ContactEntry&)>& member) const {
  if (!db_.loaded()) return kWalkNoLibrary;
  auto get = db_.Get<GetContactFn>("GetContact");
  // HasOpenClose is not tested here because MemberIds tests it before anything is opened.
  if (get == nullptr) return kWalkNoExport;
  std::vector<int> ids;
  // MemberIds closes the group file when it returns. The contact file can be opened only after
  // that, as the library has a single stream.
  if (int error = MemberIds(group_file, key, &ids); error != kWalkOk) return error;
  OpenBook book(db_);
  if (!book.Open(contact_file)) return kWalkCannotOpen;
  auto entry = std::make_unique<ContactEntry>();
  for (int id : ids) {
    *entry = ContactEntry{};
    entry->contact_id = id;
    get(entry.get());
    member(*entry);
  }
  return kWalkOk;
}

int BookWalks::Groups(const std::string& group_file, std::vector<GroupName>* groups) const {
  groups->clear();
  if (!db_.loaded()) return kWalkNoLibrary;
  auto name = db_.Get<GetGroupNameFn>("GetGroupName");
  if (name == nullptr || !db_.HasOpenClose()) return kWalkNoGroupExport;
  OpenBook book(db_);
  if (!book.Open(group_file)) return kWalkCannotOpen;
  char text[65] = {};
  int key = 0;
  // Each call reuses `text` and `key`, so the name is copied out before the next one. The walk
  // ends at the first result other than kContactDbOk.
  while (name(text, &key) == kContactDbOk) {
    groups->push_back({std::string(ansitext::BoundedText(ansitext::ProcessCodePage(), text, sizeof(text))), key});
  }
  return kWalkOk;
}

int BookWalks::MemberKinds(const std::string& group_file, const std::string& contact_file, int key,
                           bool device_book, int* error) const {
  std::vector<MemberOffer> offers;
  const UINT code_page = ansitext::ProcessCodePage();
  *error = Members(group_file, contact_file, key, [&](ContactEntry& member) {
    if (device_book) {
      // Group keys count from 1 and the array from 0, so key 3 reads element 2. A key outside the
      // array gives kind 0, which offers neither fax nor e-mail.
      const int kind =
          key >= 1 && key <= kContactDbMaxMembers ? member.group_membership_kinds[key - 1] : 0;
      // Kind 5 sets both flags, kind 1 only the first and kind 2 only the second.
      offers.push_back({kind == 1 || kind == 5, kind == 2 || kind == 5});
    } else {
      // Outside the device book, a member offers whatever its own record has filled in.
      offers.push_back({!ansitext::BoundedText(code_page, member.fax_number, sizeof(member.fax_number)).empty(),
                        !ansitext::BoundedText(code_page, member.email_address, sizeof(member.email_address))
                             .empty()});
    }
  });
  // Tested before classifying, since an unread group would otherwise pass for one whose members
  // offer nothing.
  if (*error != kWalkOk) return kMemberKindsUnreadable;
  return MemberKindsOf(offers);
}

}  // namespace mfd::bookview
