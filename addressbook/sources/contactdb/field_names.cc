#include "addressbook/sources/contactdb/field_names.h"

#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::contactdb {

std::optional<FieldNames> LoadFieldNames() {
  win32::Library language("KVLang.dll");
  if (!language) {
    Trace("contactdb LoadFieldNames: %s", win32::LastLoadError().c_str());
    return std::nullopt;
  }
  // One more reference, held until this library unloads: every search loads
  // the language library, and with this a load is a count, not a mapping of
  // the file and an unmapping at the end of the call.
  static const win32::Library kept("KVLang.dll");
  FieldNames names;
  for (int i = 0; i < kSearchableFieldCount; ++i) {
    if (std::optional<std::string> text =
            win32::LoadStringText(language.get(), kSearchableFieldIds[i])) {
      names[i] = win32::ToAnsi(*text);
    }
  }
  return names;
}

}  // namespace mfd::contactdb
