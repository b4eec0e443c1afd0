/*
 * Loads the language library by name and answers for its absence with a built-in box or an empty
 * text, so callers can ask for a text without checking first.
 */
#include "common/kvlang/language_library.h"

#include "platform/ui/message_box.h"
#include "platform/win32/resource.h"

namespace mfd::kvlang {

void ShowMissing(HWND owner, const MissingNotice& notice) {
  MessageBox(owner, notice.text, notice.caption, notice.type);
}

LanguageLibrary::LanguageLibrary() : library_(kLanguageLibrary) {}

// The delegated constructor has finished loading before the check runs.
LanguageLibrary::LanguageLibrary(HWND owner, const MissingNotice& notice) : LanguageLibrary() {
  if (!library_) ShowMissing(owner, notice);
}

std::string LanguageLibrary::Text(UINT id) const {
  if (!library_) return {};
  return win32::LoadStringText(library_.get(), id).value_or(std::string());
}

}  // namespace mfd::kvlang
