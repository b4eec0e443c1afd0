/*
 * Counts what a book or group holds before an addition, and gives no number once a box has told
 * the user why. Both public functions look up their counting function by name, run it through
 * CountIn and pass the result to Checked, which alone shows boxes and applies the limit.
 */
#include "addressbook/viewer/book_room.h"

#include "addressbook/viewer/contactlist/list_fills.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"

namespace mfd::bookview {
namespace {

// Runs `count` on `file` opened for reading; nullopt when it cannot be
// opened.
template <typename Count>
std::optional<int> CountIn(const contactdb::ContactDbBinding& db, const std::string& file, Count count) {
  if (!db.OpenWithRetry(file, 'r')) return std::nullopt;
  const int n = count();
  db.Close();
  return n;
}

std::optional<int> Checked(CWnd* owner, std::optional<int> n, int limit) {
  if (!n.has_value() || *n < 0) {
    ShowLanguageError(owner, kTextBookNotOpened);
    return std::nullopt;
  }
  // The limit itself is already full: with 2000, a count of 1999 passes and 2000 gets the warning.
  if (*n >= limit) {
    ShowLanguageWarning(owner, kTextBookFull);
    return std::nullopt;
  }
  return n;
}

}  // namespace

std::optional<int> ContactsBeforeAdding(CWnd* owner, const contactdb::ContactDbBinding& db,
                                        const std::string& contact_file) {
  const auto count = db.Get<GetContactCountFn>("GetContactCount");
  std::optional<int> n;
  if (count != nullptr) n = CountIn(db, contact_file, count);
  // Done before Checked so that the empty book's code is not judged as a count; a failed open
  // stays nullopt.
  if (n == kContactDbEmpty) n = 0;
  return Checked(owner, n, kContactLimit);
}

std::optional<int> MembersBeforeAdding(CWnd* owner, const contactdb::ContactDbBinding& db,
                                       const std::string& group_file, int key) {
  const auto members = db.Get<GetFirstContactFn>("GetFirstContact");
  std::optional<int> n;
  if (members != nullptr) n = CountIn(db, group_file, [members, key] { return members(key); });
  return Checked(owner, n, kMemberLimit);
}

}  // namespace mfd::bookview
