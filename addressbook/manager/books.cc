// Recognizing a book by the viewer's display name: each book kind's
// language texts, matched as whole byte strings.

#include "addressbook/manager/books.h"

#include <algorithm>
#include <string_view>

namespace mfd::bookmgr {
namespace {

struct BookTexts {
  UINT display_name;
  UINT contact_file;
  UINT group_file;  // 0: none
};

constexpr BookTexts kBooks[] = {
    {59, 148, 149}, {60, 150, 151}, {61, 152, 153},
    {62, 154, 155}, {63, 156, 0},   {66, 157, 158},
};

}  // namespace

std::optional<Book> RecognizeBook(const Language& language, const char* display_name,
                                  std::span<const int> kinds) {
  if (display_name == nullptr) return std::nullopt;
  const std::string_view wanted(display_name);
  for (int kind : kinds) {
    const BookTexts& texts = kBooks[kind];
    // Byte equality of whole texts: a double-byte character never matches
    // part of another.
    const std::string name = language.AnsiText(texts.display_name);
    if (name.empty() || name != wanted) continue;
    Book book;
    book.kind = kind;
    book.contact_file = language.AnsiText(texts.contact_file);
    if (texts.group_file != 0) book.group_file = language.AnsiText(texts.group_file);
    return book;
  }
  return std::nullopt;
}

}  // namespace mfd::bookmgr
