// The bytes of a file the user chose to import, read whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace mfd::bookview {

// Far beyond a book of 2,000 contacts in either format.
inline constexpr std::size_t kChosenFileLimit = 64 * 1024 * 1024;

// nullopt when the file cannot be opened or read, is not a regular file (a
// FIFO or device is refused without blocking) or holds more than
// kChosenFileLimit bytes.
std::optional<std::string> ReadChosenFile(const std::filesystem::path& file);

}  // namespace mfd::bookview
