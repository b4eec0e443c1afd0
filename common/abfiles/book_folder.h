// The folder "bookview" of the user's profile folder, where the address
// book keeps its books and the directory and fax readers their logs. They
// hold personal data, so every writer takes it from here: the user's own
// folder (made 0700 when missing), refused when it is a link, another
// user's, or open to other writers.
#pragma once

#include <filesystem>
#include <optional>

namespace mfd::abfiles {

// The folder's path, or nullopt when no profile folder is known.
std::optional<std::filesystem::path> BookFolderPath();

// The folder, made when missing and checked; nullopt when it is unusable.
std::optional<std::filesystem::path> OwnBookFolder();

}  // namespace mfd::abfiles
