// Where the books live and how their two files pair up.
//
// A book is a contact file and a group file with fixed names in the folder
// "bookview" of the user's profile folder (platform/win32 ProfileFolder). The folder
// is made (mode 0700) when a book file is first opened and it is missing; the
// profile folder itself must exist. Book names are plain file names: a name
// with a path separator or "." / ".." is refused, so no caller can reach a
// file outside the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mfd::abfiles {

inline constexpr const char* kDefaultContactFile = "KVConDB";
inline constexpr const char* kDefaultGroupFile = "KVGrpDB";

// The book folder, or nullopt when no profile folder is known.
std::optional<std::filesystem::path> BookFolder();

// The path of the book file `name` in the book folder (made when missing), or
// nullopt when the name is not a plain file name or the folder is unusable.
std::optional<std::filesystem::path> BookFilePath(const char* name);

// The other file of the book that `name` belongs to (contact file <-> group
// file, case-sensitive), or null for a name outside the ten book files.
const char* PartnerFile(std::string_view name);

// PartnerFile, and for a book file's name followed by a suffix that starts
// with "." (a book being written under a temporary name, such as
// "ImportConDB.new"), the partner's name with the same suffix.
std::optional<std::string> PartnerFileName(std::string_view name);

}  // namespace mfd::abfiles
