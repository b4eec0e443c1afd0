// What the viewer's file imports and exports report: language-string ids of
// KVLang and whether each is shown as an error or as a warning. The file
// modules return them in the order they are to be shown; the viewer's
// commands show them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mfd::bookview {

inline constexpr int kMsgNoMemory = 101;         // an export of contactdb.so is missing
inline constexpr int kMsgNoProfileFolder = 102;
inline constexpr int kMsgCsvExtension = 144;     // not a ".csv" file
inline constexpr int kMsgContactLimit = 209;     // 2,000 contacts, or 400 members of a group
inline constexpr int kMsgGroupLimit = 210;       // 200 groups
inline constexpr int kMsgCsvFormat = 235;
inline constexpr int kMsgPathTooLong = 314;
inline constexpr int kMsgNoContactDb = 334;
inline constexpr int kMsgFileAccess = 344;       // a book file or the chosen file
inline constexpr int kMsgStoreContact = 345;
inline constexpr int kMsgStoreGroup = 346;
inline constexpr int kMsgReadContact = 348;
inline constexpr int kMsgVCardExtension = 383;   // not a ".vcf" file
inline constexpr int kMsgVCardRead = 384;
inline constexpr int kMsgVCardWrite = 385;
inline constexpr int kMsgVCardIncomplete = 387;  // no first name, or no fax and no e-mail
// The e-mail address was left out of an exported vCard (it would not pass
// the address check).
inline constexpr int kMsgVCardEmailLeftOut = 900;
// Contacts of an imported file held characters the book's code page lacks;
// `count` says how many, `names` names the first few.
inline constexpr int kMsgUnstorableNames = 921;
// Only the first card of a vCard file was imported; `count` says how many
// were left.
inline constexpr int kMsgVCardCardsLeft = 922;

enum class MessageKind { kError, kWarning };

struct BookFileMessage {
  int id = 0;
  MessageKind kind = MessageKind::kError;
  int count = -1;  // put in for the text's %d when not negative
  std::string names{};  // put in for the text's %s

  bool operator==(const BookFileMessage&) const = default;
};

using BookFileMessages = std::vector<BookFileMessage>;

// The names a message lists for `names` (the count says how many in all):
// the first five, joined by commas, and ", ..." when more follow.
inline constexpr std::size_t kNamesListed = 5;
inline std::string ListedNames(const std::vector<std::string>& names) {
  std::string listed;
  for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i) {
    if (i > 0) listed += ", ";
    listed += names[i];
  }
  if (names.size() > kNamesListed) listed += ", ...";
  return listed;
}

}  // namespace mfd::bookview
