// The texts of the discovery dialogs from the language library, loaded for
// each handler and freed at its end.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/wnd.h"
#include "platform/win32/module.h"

namespace mfd::mgmthost {

class LanguageTexts {
 public:
  // The library, or nothing when it cannot be loaded.
  static std::optional<LanguageTexts> Load();
  // Text `id`, "" when the library lacks it.
  std::string operator()(UINT id) const;

 private:
  explicit LanguageTexts(mfd::win32::Library library) : library_(std::move(library)) {}
  mfd::win32::Library library_;
};

// The library the dialogs load ("KVdmlang.dll"); tests point it elsewhere to
// see the dialogs without it.
void SetLanguageLibraryName(std::string name);

// "Could not Load Language Library" with an empty caption; `type` adds to
// MB_OK (MB_TASKMODAL where a dialog's opening shows it).
void ShowLanguageLibraryMissing(HWND owner, UINT type = 0);

// An error box (caption text 99) or a warning box (caption text 55) with
// text `id`; the missing-library box when the library is gone.
void ShowTextBox(HWND owner, UINT text_id, UINT caption_id, UINT icon);

}  // namespace mfd::mgmthost
