// Storing what an import brought in: contacts (or memberships) and groups,
// with the manager's messages. Texts are ANSI bytes.
#pragma once

#include <optional>
#include <string>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/language.h"
#include "common/bookapi/contactdb.h"

namespace mfd::bookmgr {

// Results of StoreImportedContact.
inline constexpr int kImportStored = 1;
inline constexpr int kImportBookFull = 2;  // warned: the import must stop
inline constexpr int kImportFailed = 0;    // a message has been shown

// An import's stores into the book of one contact file. The file stays
// attached to contactdb's one stream from a store to the next, so a run of
// records opens the book once, not once per record; while it is attached no
// other contactdb sequence may run in the process (Release() first). A store
// that moves the stream to the group file, or fails, lets it go.
class ImportedContacts {
 public:
  explicit ImportedContacts(std::string contact_file) : file_(std::move(contact_file)) {}
  ~ImportedContacts() { Release(); }
  ImportedContacts(const ImportedContacts&) = delete;
  ImportedContacts& operator=(const ImportedContacts&) = delete;

  // AddNewContact(entry, group_key, mode, contact_file): kImportStored,
  // kImportBookFull when the book (2000 contacts) or the group (400 members)
  // is full (warned), kImportFailed (a message has been shown).
  int Store(ContactEntry* entry, int group_key, int mode);

  // Detaches the file; the next store opens it again.
  void Release();

 private:
  // The language library, loaded at the first store (its box when missing
  // shows then, as a store's did).
  const Language& LoadedLanguage();

  std::optional<Language> language_;
  const ContactBook book_;
  const AddNewContactFn add_ = book_.Get<AddNewContactFn>("AddNewContact");
  const std::string file_;
  bool attached_ = false;
};

// One store through ImportedContacts, the file released afterwards.
int StoreImportedContact(const char* contact_file, ContactEntry* entry, int group_key, int mode);

// Creates group `group_key` of the book of `group_file` (AddNewGroup mode
// 5); false when it failed (a message has been shown).
bool StoreImportedGroup(const char* group_file, const char* group_name, int group_key,
                        const char* furigana, const char* group_code);

}  // namespace mfd::bookmgr
