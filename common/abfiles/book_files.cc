#include "common/abfiles/book_files.h"

#include <string>

#include "common/abfiles/book_folder.h"

namespace mfd::abfiles {
namespace {

struct BookPair {
  const char* contact_file;
  const char* group_file;
};

constexpr BookPair kBooks[] = {
    {"KVConDB", "KVGrpDB"},           // default private book
    {"PublicConDB", "PublicGrpDB"},   // copy of the device's book
    {"MapiConDB", "MapiGrpDB"},       // copy of the messaging book
    {"OutlookConDB", "OutlookGrpDB"}, // copy of the Windows address book
    {"ImportConDB", "ImportGrpDB"},   // import book
};

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> BookFolder() { return abfiles::BookFolderPath(); }

std::optional<std::filesystem::path> BookFilePath(const char* name) {
  if (name == nullptr || !IsPlainFileName(name)) return std::nullopt;
  // The books hold personal data and passwords: the folder is the user's own
  // (made 0700), and one that others can write into or that is a link is
  // refused.
  std::optional<std::filesystem::path> folder = abfiles::OwnBookFolder();
  if (!folder) return std::nullopt;
  return *folder / name;
}

const char* PartnerFile(std::string_view name) {
  for (const BookPair& book : kBooks) {
    if (name == book.contact_file) return book.group_file;
    if (name == book.group_file) return book.contact_file;
  }
  return nullptr;
}

std::optional<std::string> PartnerFileName(std::string_view name) {
  if (const char* partner = PartnerFile(name)) return std::string(partner);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
  const char* partner = PartnerFile(name.substr(0, dot));
  if (partner == nullptr) return std::nullopt;
  return std::string(partner) + std::string(name.substr(dot));
}

}  // namespace mfd::abfiles
