// Where the printers tables of the two management servers differ, given to
// CMvxPrintersTable at construction:
// - mgmthost: the registry root is the family argument's root, and every
//   printer the spooler reports is supported;
// - mgmthost3: the family argument is ignored and the root comes from the
//   family test on the language library (its text 931: the third family's
//   root, else the second's), and only printers whose driver name equals
//   one of the library's texts 964-966 (any case) are supported.
#pragma once

#include <string>

#include "common/docmonsettings/docmon_settings.h"

namespace mfd::mgmt {

struct TablePolicy {
  enum class RootChoice { kFamilyArgument, kFamilyTest };
  RootChoice root = RootChoice::kFamilyArgument;
  // Only drivers named by texts 964-966 of the language library.
  bool qv3_drivers_only = false;
  // The language library of the family test and the driver texts.
  std::string language_library = docmon::kLanguageLibrary;

  static TablePolicy Mgmthost() { return {}; }
  static TablePolicy Mgmthost3(std::string library = docmon::kLanguageLibrary) {
    return {RootChoice::kFamilyTest, true, std::move(library)};
  }
};

}  // namespace mfd::mgmt
