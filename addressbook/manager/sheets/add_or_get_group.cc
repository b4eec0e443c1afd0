// AddOrGetGroup: a new group of the private book under the next free key,
// or a stored group of a book shown with its members (and, for the private
// book, renamed).

#include <array>
#include <string>

#include "addressbook/manager/books.h"
#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/dialog_kit/sheet_help.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_app.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/resource_scope.h"
#include "addressbook/manager/sheets/group_sheet.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/text.h"

namespace mfd::bookmgr {
namespace {

using Furigana = std::array<char, kGroupNameBufferSize>;

// The confirmed sheet's name into the caller's buffer and, under code page
// 932, its furigana into `furigana`.
void TakeNames(const CMNGRGroup& page, char* group_name, Furigana* furigana) {
  const UINT code_page = ansitext::ProcessCodePage();
  // The name is converted first and cut afterwards, because the buffer size counts ANSI bytes and
  // not UTF-8 bytes.
  ansitext::CopyTextToField(code_page, group_name, kGroupNameBufferSize,
                            win32::ToAnsi(page.groupName).c_str());
  // Under other code pages the furigana stays as the caller set it, which is all zeros from
  // AddOrGetGroup.
  if (code_page == 932) {
    ansitext::CopyTextToField(code_page, furigana->data(), furigana->size(),
                              win32::ToAnsi(page.furigana).c_str());
  }
}

// Returns the new group's key, or 0 on Cancel or failure. The free key has to be known before the
// sheet can show it, so the book is opened first and stays open while the sheet runs. Every return
// after the successful open must therefore close it.
int NewGroup(const Language& language, char* group_name, Furigana* furigana) {
  TheApp().groupEditMode = 0;
  const ResourceScope resources;
  CMNGRNewGroup sheet(language.Text(kTitleNewGroup), CallerWindow());
  sheet.group.existingEntry = 0;
  const ContactBook book;
  if (!book.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return 0;
  }
  const auto new_key = book.Get<RetriveNewGroupKeyFn>("RetriveNewGroupKey");
  const auto add = book.Get<AddNewGroupFn>("AddNewGroup");
  if (!book.HasOpenClose() || new_key == nullptr) {
    language.ShowError(kMsgGroupNotStored);
    return 0;
  }
  const std::string file = language.AnsiText(kPrivateGroupFileText);
  if (!book.OpenWithRetry(file, 'r')) {
    language.ShowError(kMsgFileNotOpened);
    return 0;
  }
  const int key = new_key();
  // The accepted keys are 1 to 200. Zero cannot be a key, because callers read it as failure.
  if (key == kContactDbGroupsFull || key < 1 || key > 200) {
    book.Close();
    if (key == kContactDbGroupsFull) {
      language.ShowWarning(kMsgGroupsFull);
    } else {
      language.ShowError(kMsgNoMemory);
    }
    return 0;
  }
  sheet.group.groupNumber = std::to_string(key);
  if (sheet.DoModal() != IDOK) {
    book.Close();
    return 0;
  }
  TakeNames(sheet.group, group_name, furigana);
  // The null test comes first and guards the call. If it fails, the book is still closed and the
  // error below is shown.
  const bool stored = add != nullptr && add(group_name, key, file.c_str(), kAddGroupCreate,
                                            furigana->data(), "") == kContactDbOk;
  book.Close();
  if (stored) return key;
  language.ShowError(kMsgGroupNotStored);
  return 0;
}

// Returns group_key after a successful rename and 0 otherwise. Unlike NewGroup, it runs the sheet
// first and opens the group file only after OK, so Cancel needs no Close.
int StoredGroup(const Language& language, const char* book_name, char* group_name, int group_key,
                Furigana* furigana) {
  CMNGRApp& app = TheApp();
  app.groupEditMode = 1;
  Book book;
  if (std::optional<Book> found = RecognizeBook(language, book_name, kBooksWithGroups)) {
    book = *found;
    app.bookKind = book.kind;
  }
  {
    // The inner block ends the sheet and its resource scope before the database work starts. The
    // names are taken inside it, while the page still exists.
    const ResourceScope resources;
    CMNGRNewGroup sheet(language.Text(kTitleStored), CallerWindow());
    CMNGRGroup& page = sheet.group;
    page.existingEntry = 1;
    page.groupKey = group_key;
    page.groupNumber = std::to_string(group_key);
    // The buffer size is passed along so that the caller's text is read within its bounds, and the
    // result becomes UTF-8 for the control.
    page.groupName = win32::FromAnsi(
        ansitext::BoundedText(ansitext::ProcessCodePage(), group_name, kGroupNameBufferSize));
    // book is declared outside the block, so the texts behind these pointers outlive the sheet.
    page.groupFile = book.group_file.c_str();
    page.contactFile = book.contact_file.c_str();
    if (sheet.DoModal() != IDOK) return 0;
    TakeNames(page, group_name, furigana);
  }
  const ContactBook db;
  if (!db.loaded()) {
    language.ShowError(kMsgNoContactDb);
    return 0;
  }
  const auto add = db.Get<AddNewGroupFn>("AddNewGroup");
  if (!db.HasOpenClose() || add == nullptr) {
    language.ShowError(kMsgGroupNotStored);
    return 0;
  }
  if (!db.OpenWithRetry(book.group_file, 'w')) {
    language.ShowError(kMsgFileNotOpened);
    return 0;
  }
  // The same key is passed with kAddGroupRename, so the name changes while the group keeps its
  // number.
  const int result = add(group_name, group_key, book.group_file.c_str(), kAddGroupRename,
                         furigana->data(), "");
  db.Close();
  if (result == kContactDbOk) return group_key;
  language.ShowError(kMsgGroupNotStored);
  return 0;
}

}  // namespace

// In mode 0 group_key is ignored and the result is the key found by NewGroup; in mode 1 the result
// is group_key itself. Both pointers must be set in either mode, although mode 0 does not use
// book_name. Any other mode returns 0 without a message.
int AddOrGetGroup(const char* book_name, char* group_name, int group_key, int mode) {
  const Language language;
  if (!language) return 0;
  if (book_name == nullptr || group_name == nullptr) {
    language.ShowError(kMsgBadArgument);
    return 0;
  }
  // Zeroed so that the database call gets an empty text when TakeNames does not fill it.
  Furigana furigana{};
  if (mode == 0) return NewGroup(language, group_name, &furigana);
  if (mode == 1) return StoredGroup(language, book_name, group_name, group_key, &furigana);
  return 0;
}

}  // namespace mfd::bookmgr
