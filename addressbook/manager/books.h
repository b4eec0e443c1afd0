// The books the viewer names by display name (language texts 59 to 63 and
// 66) and the names of their contact and group files (texts 148 to 158).
#pragma once

#include <optional>
#include <span>
#include <string>

#include "addressbook/manager/language.h"

namespace mfd::bookmgr {

struct Book {
  int kind = 0;              // bookKind
  std::string contact_file;  // ANSI bytes
  std::string group_file;    // empty for the search book
};

// Display-name texts of the books, in bookKind order.
inline constexpr UINT kBookNameTexts[] = {59, 60, 61, 62, 63, 66};
// The private book's files.
inline constexpr UINT kPrivateContactFileText = 148;
inline constexpr UINT kPrivateGroupFileText = 149;

// The book whose display name is exactly `display_name` (ANSI bytes),
// among the books of `kinds`; nullopt when none matches.
std::optional<Book> RecognizeBook(const Language& language, const char* display_name,
                                  std::span<const int> kinds);

// Every book, or every book that has groups.
inline constexpr int kAllBooks[] = {0, 1, 2, 3, 4, 5};
inline constexpr int kBooksWithGroups[] = {0, 1, 2, 3, 5};

}  // namespace mfd::bookmgr
