/*
 * Joins the profile folder and "bookview" into a path; the checked variant starts from that same
 * path and returns it only once EnsureOwnFolder has accepted the folder.
 */
#include "common/abfiles/book_folder.h"

#include "platform/win32/folders.h"
#include "platform/win32/private_file.h"

namespace mfd::abfiles {

std::optional<std::filesystem::path> BookFolderPath() {
  const std::string base = win32::ProfileFolder();
  // An empty base would otherwise give the relative path "bookview", which depends on the current
  // directory.
  if (base.empty()) return std::nullopt;
  return std::filesystem::path(base) / "bookview";
}

std::optional<std::filesystem::path> OwnBookFolder() {
  std::optional<std::filesystem::path> folder = BookFolderPath();
  if (!folder ||
      !win32::EnsureOwnFolder(folder->string(), win32::FolderAccess::kNoOthersWriting)) {
    return std::nullopt;
  }
  return folder;
}

}  // namespace mfd::abfiles
