/*
 * Turns text ids into strings of the language library and shows message boxes made from them. The
 * error and warning boxes go through ShowLanguageMessage, which loads the library for that one
 * box, fills in the placeholders and releases it again. A missing library or text is reported with
 * built-in English words, since no translated ones can be had then.
 */
#include "addressbook/viewer/viewer_language.h"

#include "addressbook/viewer/viewer_ids.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "platform/win32/resource.h"

namespace mfd::bookview {
namespace {

// A text of either library is at most this long (the boxes' buffers).
constexpr int kTextBuffer = 256;

constexpr kvlang::MissingNotice kViewerMissing = {kLanguageMissing, kFallbackCaption, MB_OK | MB_ICONERROR};

HWND OwnerHandle(CWnd* owner) { return owner != nullptr ? owner->GetSafeHwnd() : nullptr; }

}  // namespace

void ShowLanguageMissing(CWnd* owner) { kvlang::ShowMissing(OwnerHandle(owner), kViewerMissing); }

kvlang::LanguageLibrary LoadLanguage(CWnd* owner) {
  return kvlang::LanguageLibrary(OwnerHandle(owner), kViewerMissing);
}

int LoadLanguageString(HMODULE language, int text_id, char* buffer, int size) {
  int count = LoadString(language, static_cast<UINT>(text_id), buffer, size);
  if (count != 0) return count;
  // The box has no owner because no window is passed in.
  MessageBox(nullptr, "Failed to load the string from the Language Dll", kFallbackCaption,
             MB_OK | MB_ICONERROR);
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  // A nonzero answer here goes with an empty buffer, so the result is not a reliable length.
  return 1;
}

// A text longer than 255 characters is cut to leave room for the terminator.
std::string LanguageText(HMODULE language, int text_id) {
  char buffer[kTextBuffer];
  LoadLanguageString(language, text_id, buffer, kTextBuffer);
  return buffer;
}

int ShowLanguageMessage(CWnd* owner, int text_id, int caption_id, UINT type, int count,
                        std::string_view names) {
  kvlang::LanguageLibrary language = LoadLanguage(owner);
  if (!language) return 0;
  std::string text = LanguageText(language.get(), text_id);
  const std::size_t at = text.find("%d");
  // With count 3, "Delete %d: %s" becomes "Delete 3: %s"; the default of -1 leaves "%d" standing.
  if (count >= 0 && at != std::string::npos) text.replace(at, 2, std::to_string(count));
  // After the count, so that a name's own "%d" stays as it is.
  if (const std::size_t names_at = text.find("%s"); !names.empty() && names_at != std::string::npos) {
    text.replace(names_at, 2, names);
  }
  std::string caption = LanguageText(language.get(), caption_id);
  // Text and caption are already copied into strings, so the library need not stay loaded while
  // the box waits for an answer.
  language.reset();
  return MessageBox(OwnerHandle(owner), text, caption.c_str(), type);
}

int ShowLanguageError(CWnd* owner, int text_id) {
  return ShowLanguageMessage(owner, text_id, kTextCaption, MB_OK | MB_ICONERROR);
}

int ShowLanguageWarning(CWnd* owner, int text_id) {
  return ShowLanguageMessage(owner, text_id, kTextCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace mfd::bookview
