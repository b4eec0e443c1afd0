// AddOrGetContact: a new contact of the private book, or a stored contact
// of any book shown (and, for the private book, rewritten) in the sheet.

#include <string>

#include "addressbook/manager/books.h"
#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/resource_scope.h"
#include "addressbook/manager/sheets/contact_transfer.h"

namespace mfd::bookmgr {
namespace {

// The sheet for `entry`; true when it was closed with OK.
bool RunContactSheet(const Language& language, UINT title, ContactEntry* entry, bool stored) {
  const ResourceScope resources;
  // The constructor picks its pages by bookKind, so the caller must have set bookKind and
  // contactEditMode before this point.
  CMNGRNewContact sheet(language.Text(title), CallerWindow());
  if (stored) EntryToSheet(*entry, TheApp().bookKind, &sheet);
  // Cancel leaves the entry as it was, since the pages are copied back only after OK.
  if (sheet.DoModal() != IDOK) return false;
  SheetToEntry(sheet, entry);
  return true;
}

// AddNewContact(entry, group_key, mode, file) on `file` opened for writing.
char Store(const Language& language, const std::string& file, ContactEntry* entry, int group_key,
           int mode) {
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return 0;
  }
  // The function is looked up before the file is opened, so a library without it fails with
  // nothing to close.
  const auto add = book.Get<AddNewContactFn>("AddNewContact");
  if (!book.HasOpenClose() || add == nullptr) {
    language.ShowError(kMsgContactNotStored);
    return 0;
  }
  if (!book.OpenWithRetry(file, 'w')) {
    language.ShowError(kMsgFileNotOpened);
    return 0;
  }
  const int result = add(entry, group_key, mode, file.c_str());
  // Closed before the result is judged, so the file is not held open while a message waits for the
  // user.
  book.Close();
  if (result == kContactDbOk) return 1;
  // Full books matter only when a contact is added. A rewrite that returns the same codes gets the
  // general error.
  if (mode == kAddContactStore &&
      (result == kContactDbContactsFull || result == kContactDbGroupFull)) {
    language.ShowWarning(kMsgBookFull);
  } else {
    language.ShowError(kMsgContactNotStored);
  }
  return 0;
}

// Reads the contact of entry->contact_id from `file`; false after a message.
bool Read(const Language& language, const std::string& file, ContactEntry* entry) {
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return false;
  }
  const auto get = book.Get<GetContactFn>("GetContact");
  if (!book.HasOpenClose() || get == nullptr) {
    language.ShowError(kMsgContactNotRead);
    return false;
  }
  if (!book.OpenWithRetry(file, 'r')) {
    language.ShowError(kMsgFileNotOpened);
    return false;
  }
  get(entry);
  book.Close();
  return true;
}

}  // namespace

// Returns 1 when the contact was stored and 0 otherwise, Cancel included. Mode 0 runs the sheet
// and then Store; mode 1 runs Read, the sheet and then Store with the rewrite mode. Read closes
// the file before the sheet appears, and Store opens it again, so it is not held open while the
// user edits.
char AddOrGetContact(ContactEntry* entry, const char* book_name, int group_key, int mode) {
  const Language language;
  if (!language) return 0;
  // Group key 0 is accepted, as is kContactDbMaxGroups itself.
  if (entry == nullptr || group_key < 0 || group_key > kContactDbMaxGroups) {
    language.ShowError(kMsgBadArgument);
    return 0;
  }
  CMNGRApp& app = TheApp();
  if (mode == 0) {
    app.bookKind = kPrivateBook;
    app.contactEditMode = 0;
    if (!RunContactSheet(language, kTitleNewContact, entry, false)) return 0;
    // The id the caller passed in is dropped, so a new contact goes to the store with id 0.
    entry->contact_id = 0;
    return Store(language, language.AnsiText(kPrivateContactFileText), entry, group_key,
                 kAddContactStore);
  }
  if (mode != 1) return 0;
  app.contactEditMode = 1;
  // The name is checked only here because mode 0 works on the private book and does not use it.
  if (book_name == nullptr) {
    language.ShowError(kMsgBadArgument);
    return 0;
  }
  std::string file;
  if (std::optional<Book> book = RecognizeBook(language, book_name, kAllBooks)) {
    app.bookKind = book->kind;
    file = book->contact_file;
  }
  if (!Read(language, file, entry)) return 0;
  if (!RunContactSheet(language, kTitleStored, entry, true)) return 0;
  return Store(language, file, entry, group_key, kAddContactRewrite);
}

}  // namespace mfd::bookmgr
