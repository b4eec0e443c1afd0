/*
 * Reads the dialogs' texts by number from the language library, which the object owns and keeps
 * loaded for as long as it lives.
 */
#include "mgmthost3/dialogs/language_texts.h"

#include "common/docmonsettings/docmon_settings.h"
#include "platform/ui/message_box.h"
#include "platform/win32/resource.h"

namespace mfd::mgmthost3 {

std::optional<LanguageTexts> LanguageTexts::Load() {
  win32::Library library(docmon::kLanguageLibrary);
  if (!library) return std::nullopt;
  return LanguageTexts(std::move(library));
}

std::string LanguageTexts::operator()(UINT id) const {
  // A missing text becomes an empty string, not an error.
  return win32::LoadStringText(library_.get(), id).value_or("");
}

void ShowLanguageLibraryMissing(HWND owner) {
  MessageBox(owner, "Could not Load Language Library", "", MB_OK);
}

}  // namespace mfd::mgmthost3
