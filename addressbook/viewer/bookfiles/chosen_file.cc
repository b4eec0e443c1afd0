/*
 * Folds every failure of the size-limited read into nullopt, so callers cannot tell a missing file
 * from an oversized one.
 */
#include "addressbook/viewer/bookfiles/chosen_file.h"

#include "platform/win32/private_file.h"

namespace mfd::bookview {

std::optional<std::string> ReadChosenFile(const std::filesystem::path& file) {
  Result<std::string> bytes = win32::ReadRegularFile(file.string(), kChosenFileLimit);
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace mfd::bookview
