// Reading a language library's texts in the language-text tests.
#pragma once

#include <string>

#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace language_texts_test {

// Text `id` of `library`, or a marker that names the missing id.
inline std::string TextOf(const mfd::win32::Library& library, UINT id) {
  return mfd::win32::LoadStringText(library.get(), id)
      .value_or("<missing text " + std::to_string(id) + ">");
}

}  // namespace language_texts_test
