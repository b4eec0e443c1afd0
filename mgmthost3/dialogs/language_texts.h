// The texts of mgmthost3's discovery dialogs from the language library
// ("KVdmlang.dll"), loaded by each handler that needs them and freed at its
// end, as the dialogs do.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/wnd.h"
#include "platform/win32/module.h"

namespace mfd::mgmthost3 {

class LanguageTexts {
 public:
  // The library, or nothing when it cannot be loaded.
  static std::optional<LanguageTexts> Load();
  // Text `id`, "" when the library lacks it.
  std::string operator()(UINT id) const;

 private:
  explicit LanguageTexts(win32::Library library) : library_(std::move(library)) {}
  win32::Library library_;
};

// "Could not Load Language Library" with an empty caption and an OK button.
void ShowLanguageLibraryMissing(HWND owner);

}  // namespace mfd::mgmthost3
