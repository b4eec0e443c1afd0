// Texts of the language library QXLang.dll by number, shared by the error
// record and the back end.
#pragma once

#include <string>

#include "common/qxlang/language_library.h"
#include "platform/win32/types.h"

inline constexpr auto& kLangLibraryName = mfd::qxlang::kLanguageLibrary;

// Text `id` of `module` (at most 255 characters). A missing text shows
// "Error In Loading String" (caption "Error", error icon) and gives "".
std::string LoadLangText(UINT id, HMODULE module);

// Shows "Loading QXLang.dll is failed" (caption "Error", error icon).
void ReportMissingLangLibrary();
