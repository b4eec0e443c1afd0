// The language library KVLang for the viewer's dialogs: texts by id and the
// message boxes every viewer dialog shows with them (text 58 is the caption).
#pragma once

#include <string>
#include <string_view>

#include "common/kvlang/language_library.h"
#include "platform/ui/ui_types.h"

class CWnd;

namespace mfd::bookview {

using kvlang::kFallbackCaption;
inline constexpr char kLanguageMissing[] = "Unable to load Language dll";
// The help commands word the missing library their own way.
inline constexpr char kHelpLanguageMissing[] = "Failed to load Language.dll";

// The built-in box shown when the language library cannot be loaded.
void ShowLanguageMissing(CWnd* owner);

// Loads the language library; when it is missing, shows the built-in box
// owned by `owner` before returning.
kvlang::LanguageLibrary LoadLanguage(CWnd* owner);

// Loads the library, loads text `text_id` and caption `caption_id`, shows
// the box with `type` owned by `owner` and answers its result; 0 (after the
// built-in box) when the library cannot be loaded.
// A `count` that is not negative is put in for the text's first %d, and
// `names` when not empty for its first %s.
int ShowLanguageMessage(CWnd* owner, int text_id, int caption_id, UINT type, int count = -1,
                        std::string_view names = {});

// LoadString of `language` into `buffer` (`size` characters, terminator
// included). Answers LoadString's count; when it is 0, shows "Failed to load
// the string from the Language Dll", leaves an empty text and answers 1.
int LoadLanguageString(HMODULE language, int text_id, char* buffer, int size);

// Text `id` of `language` (UTF-8) through LoadLanguageString.
std::string LanguageText(HMODULE language, int text_id);

// Error and limit boxes: text `id`, caption 58, the error or warning icon.
int ShowLanguageError(CWnd* owner, int text_id);
int ShowLanguageWarning(CWnd* owner, int text_id);

}  // namespace mfd::bookview
