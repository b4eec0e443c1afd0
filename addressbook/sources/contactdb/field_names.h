// The display texts of the searchable fields, as the criteria search compares
// them with a criterion's field name: strings of the language library
// KVLang, in the ANSI code page (the callers take them from the same library).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/win32/types.h"

namespace mfd::contactdb {

inline constexpr int kSearchableFieldCount = 7;
// Display name, first fax number, e-mail address, first name, last name,
// company name, furigana.
inline constexpr UINT kSearchableFieldIds[kSearchableFieldCount] = {119, 68, 69, 139,
                                                                    140, 130, 239};

using FieldNames = std::array<std::string, kSearchableFieldCount>;

// Loads KVLang and reads the seven texts (a missing text stays empty); frees
// the library again. nullopt when the library cannot be loaded.
std::optional<FieldNames> LoadFieldNames();

}  // namespace mfd::contactdb
