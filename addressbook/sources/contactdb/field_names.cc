#include "addressbook/sources/contactdb/field_names.h"

#include "common/kvlang/language_library.h"
#include "platform/win32/module.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::contactdb {

std::optional<FieldNames> LoadFieldNames() {
  const kvlang::LanguageLibrary language;
  if (!language) {
    Trace("contactdb LoadFieldNames: %s", win32::LastLoadError().c_str());
    return std::nullopt;
  }
  // One more reference, held until this library unloads: every search loads
  // the language library, and with this a load is a count, not a mapping of
  // the file and an unmapping at the end of the call.
  static const kvlang::LanguageLibrary kept;
  FieldNames names;
  for (int i = 0; i < kSearchableFieldCount; ++i) {
    names[i] = win32::ToAnsi(language.Text(kSearchableFieldIds[i]));
  }
  return names;
}

}  // namespace mfd::contactdb
