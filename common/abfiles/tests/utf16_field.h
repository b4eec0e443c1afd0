// The expected bytes of a destination list's text field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mfd::abfiles {

// A UTF-16LE field as the fax user interface expects it: the text's units,
// then zeros to the field's full byte size.
inline std::string Utf16Field(std::u16string_view text, std::size_t byte_size) {
  std::string field(byte_size, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    field[2 * i] = static_cast<char>(text[i] & 0xFF);
    field[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return field;
}

}  // namespace mfd::abfiles
