// The bytes of a file the user chose to import, read whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mfd::bookview {

// nullopt when the file cannot be opened or read.
std::optional<std::string> ReadChosenFile(const std::filesystem::path& file);

}  // namespace mfd::bookview
