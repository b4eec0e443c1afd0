// Controller shares: a "\\computer\share" text whose share is one of the
// print shares of a controller PC ("v-KORALT Print", "pcl6", "pcl5c",
// "ps3", "print", "QPLT", or the language library's texts 60-62 and 66-68).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/docmonsettings/docmon_settings.h"

namespace mfd::mgmt {

// The share names, with the language library's texts read once, for a
// caller that tests many texts (a table build loads the library once, not
// twice per printer).
class ControllerShares {
 public:
  // Reads the library's texts; a missing library is reported in a
  // task-modal message box, and every test then fails.
  explicit ControllerShares(const char* language_library);

  // At least 8 characters, split at "\" into the computer name and a share
  // of the list, nothing after the share: true with the computer name in
  // `*computer` (optional; untouched when false).
  bool Test(std::string_view text, std::string* computer) const;

 private:
  bool loaded_ = false;
  std::vector<std::string> texts_;
};

// One test with the library loaded for it.
bool IsQPLTPort(std::string_view text, std::string* computer,
                const char* language_library = docmon::kLanguageLibrary);

}  // namespace mfd::mgmt
