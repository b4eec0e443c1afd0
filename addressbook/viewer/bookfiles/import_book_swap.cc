/*
 * Puts a newly written pair of book files in place of the old pair by renaming. The constructor
 * clears leftovers, the caller writes under the temporary names, and then either Commit renames
 * the files or the destructor discards them.
 */
#include "addressbook/viewer/bookfiles/import_book_swap.h"

#include <system_error>
#include <utility>

namespace mfd::bookview {
namespace {

constexpr char kTemporarySuffix[] = ".new";

bool Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  // symlink_status does not follow links, so only a regular file itself is renamed. Removing a
  // `to` that does not exist is no error.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(from, error))) {
    std::filesystem::rename(from, to, error);
    return !error;
  }
  std::filesystem::remove(to, error);
  return !error;
}

}  // namespace

// The temporary names are built from `book_`, which must therefore stay declared before
// `temporary_`.
ImportBookSwap::ImportBookSwap(std::filesystem::path folder, BookFileNames book)
    : folder_(std::move(folder)),
      book_(std::move(book)),
      temporary_{book_.contact_file + kTemporarySuffix, book_.group_file + kTemporarySuffix} {
  Discard();
  // Discard has just set the flag; unless it is reset, the destructor would leave the temporary
  // files behind.
  done_ = false;
}

ImportBookSwap::~ImportBookSwap() {
  if (!done_) Discard();
}

bool ImportBookSwap::Commit() {
  const bool groups = Replace(folder_ / temporary_.group_file, folder_ / book_.group_file);
  const bool contacts = Replace(folder_ / temporary_.contact_file, folder_ / book_.contact_file);
  done_ = true;
  if (!groups || !contacts) Discard();
  return groups && contacts;
}

void ImportBookSwap::Discard() {
  std::error_code ignored;
  std::filesystem::remove(folder_ / temporary_.contact_file, ignored);
  std::filesystem::remove(folder_ / temporary_.group_file, ignored);
  done_ = true;
}

}  // namespace mfd::bookview
