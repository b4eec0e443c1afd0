// mgmthost3's language library (KVdmlang.dll): its texts for one call, and
// the family test that chooses the registry root of every setting, cache
// and list of the server.
#pragma once

#include <optional>
#include <string>

#include "mgmtshared/printerconfig/conversions.h"
#include "platform/win32/module.h"

namespace mfd::mgmthost3 {

// The family test, run anew at every use: 3 when the language library has
// the family text, 2 otherwise (a missing library is reported in a message
// box each time). mgmthost3 never keeps settings of the first family.
int TestedFamily();

// The library, loaded for one call and freed when the object goes.
class LanguageTexts {
 public:
  // Nothing when the library cannot be loaded.
  static std::optional<LanguageTexts> Load();
  // Text `id` ("" when the library lacks it).
  std::string operator()(UINT id) const;
  // The same as a text source for the shared code (valid while this lives).
  mfd::mgmt::TextSource Source() const;

 private:
  explicit LanguageTexts(mfd::win32::Library library) : library_(std::move(library)) {}
  mfd::win32::Library library_;
};

}  // namespace mfd::mgmthost3
