// Storing an imported contact or group through contactdb, with the book-full
// and failure messages.

#include "addressbook/manager/imports/store_imported.h"

#include <string>

#include "addressbook/manager/message_ids.h"

namespace mfd::bookmgr {

const Language& ImportedContacts::LoadedLanguage() {
  if (!language_) language_.emplace();
  return *language_;
}

int ImportedContacts::Store(ContactEntry* entry, int group_key, int mode) {
  const Language& language = LoadedLanguage();
  if (!language) return kImportFailed;
  if (!book_.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return kImportFailed;
  }
  if (!book_.HasOpenClose() || add_ == nullptr) {
    language.ShowError(kMsgContactNotStored);
    return kImportFailed;
  }
  if (!attached_) {
    if (!book_.OpenWithRetry(file_, 'w')) {
      language.ShowError(kMsgFileNotOpened);
      return kImportFailed;
    }
    attached_ = true;
  }
  // Adding to a group opens the files it needs itself.
  if (mode == kAddContactToGroup) Release();
  const int result = add_(entry, group_key, mode, file_.c_str());
  // Only a plain store leaves the contact file attached and usable; a group
  // store ends on the group file, and a failure leaves the stream's state
  // for a fresh open to clear.
  if (mode != kAddContactStore || group_key != 0 || result != kContactDbOk) {
    book_.Close();
    attached_ = false;
  }
  if (result == kContactDbContactsFull || result == kContactDbGroupFull) {
    language.ShowWarning(kMsgBookFull);
    return kImportBookFull;
  }
  if (result != kContactDbOk) {
    language.ShowError(kMsgContactNotStored);
    return kImportFailed;
  }
  return kImportStored;
}

void ImportedContacts::Release() {
  if (!attached_) return;
  book_.Close();
  attached_ = false;
}

int StoreImportedContact(const char* contact_file, ContactEntry* entry, int group_key, int mode) {
  return ImportedContacts(contact_file != nullptr ? contact_file : "").Store(entry, group_key, mode);
}

bool StoreImportedGroup(const char* group_file, const char* group_name, int group_key,
                        const char* furigana, const char* group_code) {
  const Language language;
  if (!language) return false;
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return false;
  }
  const auto add = book.Get<AddNewGroupFn>("AddNewGroup");
  if (!book.HasOpenClose() || add == nullptr) {
    language.ShowError(kMsgGroupNotStored);
    return false;
  }
  const std::string file = group_file != nullptr ? group_file : "";
  if (!book.OpenWithRetry(file, 'w')) {
    language.ShowError(kMsgFileNotOpened);
    return false;
  }
  const bool stored = add(group_name, group_key, file.c_str(), kAddGroupCreate, furigana,
                          group_code) == kContactDbOk;
  if (!stored) language.ShowError(kMsgGroupNotStored);
  book.Close();
  return stored;
}

}  // namespace mfd::bookmgr
