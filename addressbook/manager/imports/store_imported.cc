// Storing an imported contact or group through contactdb, with the book-full
// and failure messages.

#include "addressbook/manager/imports/store_imported.h"

#include <string>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/message_ids.h"

namespace mfd::bookmgr {

int StoreImportedContact(const char* contact_file, ContactEntry* entry, int group_key, int mode) {
  const Language language;
  if (!language) return kImportFailed;
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return kImportFailed;
  }
  if (!book.HasOpenClose()) {
    language.ShowError(kMsgContactNotStored);
    return kImportFailed;
  }
  const std::string file = contact_file != nullptr ? contact_file : "";
  if (!book.OpenWithRetry(file, 'w')) {
    language.ShowError(kMsgFileNotOpened);
    return kImportFailed;
  }
  // Adding to a group opens the files it needs itself.
  if (mode == kAddContactToGroup) book.Close();
  const auto add = book.Get<AddNewContactFn>("AddNewContact");
  if (add == nullptr) {
    language.ShowError(kMsgContactNotStored);
    book.Close();
    return kImportFailed;
  }
  const int result = add(entry, group_key, mode, file.c_str());
  int answer = kImportStored;
  if (result == kContactDbContactsFull || result == kContactDbGroupFull) {
    language.ShowWarning(kMsgBookFull);
    answer = kImportBookFull;
  } else if (result != kContactDbOk) {
    language.ShowError(kMsgContactNotStored);
    answer = kImportFailed;
  }
  book.Close();
  return answer;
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
