// The texts of the management servers' dialogs from the language library
// ("KVdmlang.dll"), loaded by each handler that needs them and freed at its
// end.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/wnd.h"
#include "platform/win32/module.h"

namespace mfd::discoveryui {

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

// The library the dialogs load; tests point it elsewhere to see the dialogs
// without it.
void SetLanguageLibraryName(std::string name);

// "Could not Load Language Library" with an empty caption; `type` adds to
// MB_OK (MB_TASKMODAL where a dialog's opening shows it).
void ShowLanguageLibraryMissing(HWND owner, UINT type = 0);

// A box with text `text_id`, caption `caption_id` and `icon`; the
// missing-library box when the library is gone.
void ShowTextBox(HWND owner, UINT text_id, UINT caption_id, UINT icon);

}  // namespace mfd::discoveryui
