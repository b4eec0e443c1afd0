// The language library KVLang for one export or dialog start: its texts by
// id, its caption (text 58) and the message boxes of the manager.
#pragma once

#include <string>

#include "common/kvlang/language_library.h"
#include "platform/ui/ui_types.h"

namespace mfd::bookmgr {

using kvlang::kFallbackCaption;

class Language {
 public:
  // Loads the library; when it is missing, shows the built-in box
  // "Unable to load language dll" unless `quiet`.
  explicit Language(bool quiet = false);

  explicit operator bool() const { return static_cast<bool>(library_); }

  // Text `id` (UTF-8); empty when missing.
  std::string Text(UINT id) const { return library_.Text(id); }
  // Text `id` in the ANSI code page.
  std::string AnsiText(UINT id) const;
  const std::string& caption() const { return caption_; }

  // A task-modal box with text `id`, the caption and `icon` (MB_ICON*).
  void Show(UINT id, UINT icon) const;
  void ShowError(UINT id) const;
  void ShowWarning(UINT id) const;

 private:
  kvlang::LanguageLibrary library_;
  std::string caption_;
};

// The built-in box shown when KVLang cannot be loaded.
void ShowLanguageMissing();

}  // namespace mfd::bookmgr
