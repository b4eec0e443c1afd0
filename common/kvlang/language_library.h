// The language library KVLang ("KVLang.dll", built as KVLang.so beside the
// components) loaded by name for the address-book manager and viewer: one
// load, one check, the caption text and the built-in box each component shows
// when the library is missing. Texts themselves are read by the callers.
#pragma once

#include <string>

#include "platform/ui/ui_types.h"
#include "platform/win32/module.h"

namespace mfd::kvlang {

inline constexpr char kLanguageLibrary[] = "KVLang.dll";
// The caption of the built-in boxes, shown when no language text can be.
inline constexpr char kFallbackCaption[] = "Corvantis Address Book";
// Text 58: the caption of the components' boxes.
inline constexpr UINT kCaptionText = 58;

// The built-in box a component shows when KVLang cannot be loaded; the
// components word it differently, and each site keeps its own.
struct MissingNotice {
  const char* text;
  const char* caption;  // nullptr: the message box's default caption
  UINT type;
};

// Shows `notice` owned by `owner` (may be null).
void ShowMissing(HWND owner, const MissingNotice& notice);

// KVLang loaded for as long as the object lives (or until reset()).
class LanguageLibrary {
 public:
  // Loads the library without a box when it is missing.
  LanguageLibrary();
  // Loads the library; when it is missing, shows `notice` owned by `owner`
  // before the constructor returns.
  LanguageLibrary(HWND owner, const MissingNotice& notice);

  LanguageLibrary(LanguageLibrary&&) noexcept = default;
  LanguageLibrary& operator=(LanguageLibrary&&) noexcept = default;

  explicit operator bool() const { return static_cast<bool>(library_); }
  // The module handle; null when the library is missing or freed.
  HMODULE get() const { return library_.get(); }
  // Frees the library early.
  void reset() { library_.reset(); }

  // Text `id` (UTF-8); empty when the library or the text is missing.
  std::string Text(UINT id) const;

 private:
  win32::Library library_;
};

}  // namespace mfd::kvlang
