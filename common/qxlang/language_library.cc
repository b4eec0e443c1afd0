/*
 * Loads the language library by name; LoadOrSay also shows the caller's notice on failure and
 * still returns the empty library for the caller to test.
 */
#include "common/qxlang/language_library.h"

#include "platform/ui/message_box.h"

namespace mfd::qxlang {

void ShowMissing(HWND owner, const MissingNotice& notice) {
  MessageBox(owner, kMissingText, notice.caption, notice.type);
}

win32::Library Load() { return win32::Library(kLanguageLibrary); }

win32::Library LoadOrSay(HWND owner, const MissingNotice& notice) {
  win32::Library library = Load();
  if (!library) ShowMissing(owner, notice);
  return library;
}

}  // namespace mfd::qxlang
