#include "addressbook/viewer/bookfiles/chosen_file.h"

#include <fstream>
#include <iterator>

namespace mfd::bookview {

std::optional<std::string> ReadChosenFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace mfd::bookview
