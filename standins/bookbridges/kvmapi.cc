// KVMAPI's export: each .vcf file of the folder named by the "MAPI vCard
// Folder" setting, in name order, into one MAPI exchange file.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/abfiles/desktop_book_files.h"
#include "platform/base/export.h"
#include "standins/bookbridges/bridge_codes.h"
#include "standins/bookbridges/vcard_export.h"
#include "platform/win32/boundary.h"

namespace {

bool IsVcardFile(const std::filesystem::directory_entry& entry) {
  std::string extension = entry.path().extension().string();
  // Lower-cased so that ".VCF" matches too. The lambda takes unsigned char because tolower is
  // undefined for negative values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // With the error code given, an entry whose type cannot be read counts as no file instead of
  // throwing.
  std::error_code error;
  return extension == ".vcf" && entry.is_regular_file(error);
}

int ExportFolder(const std::string& folder) {
  using namespace mfd::bookbridges;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (IsVcardFile(*it)) files.push_back(it->path());
  }
  // A listing that breaks off midway exports nothing, not even the files already found.
  if (error) return kSourceUnreadable;
  std::sort(files.begin(), files.end());
  // Both the count of files written and the number of the next one. A source without cards does
  // not advance it, so the numbers have no gaps: sources with 3, 0 and 2 cards fill files 0 and 1,
  // and the result is 2.
  int written = 0;
  for (const auto& file : files) {
    const int cards = ExportCards(file.string(), mfd::abfiles::MapiExchangeFilePath(written));
    if (cards < 0) {
      // Nothing half-done stays behind for the manager to find.
      for (int i = 0; i < written; ++i) {
        std::filesystem::remove(mfd::abfiles::MapiExchangeFilePath(i), error);
      }
      return cards;
    }
    if (cards > 0) ++written;
  }
  return written == 0 ? kNoCard : written;
}

}  // namespace

extern "C" MFD_EXPORT int GetMAPIData() {
  using namespace mfd::bookbridges;
  return mfd::Guard("GetMAPIData", kBadArgument, [] {
    const std::optional<std::string> folder = Setting(kMapiFolderValue);
    if (!folder) return kNotConfigured;
    return ExportFolder(*folder);
  });
}
