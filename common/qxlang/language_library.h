// The language library QXLang ("QXLang.dll", built as QXLang.so beside the
// components) loaded by name for the box client, its launcher and the TWAIN
// source: one load, one check, and the built-in box each caller shows when
// the library is missing. Texts themselves are read by the callers; the
// library is a plain win32::Library, so that a window can hold it empty
// until it opens.
#pragma once

#include "platform/ui/message_box.h"
#include "platform/win32/module.h"

namespace mfd::qxlang {

inline constexpr char kLanguageLibrary[] = "QXLang.dll";
// The built-in text of the box shown when the library cannot be loaded.
inline constexpr char kMissingText[] = "Loading QXLang.dll is failed";

// How a caller words the box around kMissingText; the callers differ.
struct MissingNotice {
  const char* caption;
  UINT type;
};

// The box client's notice: caption "Error" with the error icon.
inline constexpr MissingNotice kErrorNotice{"Error", MB_ICONERROR};

// Shows kMissingText as `notice` says, owned by `owner` (may be null).
void ShowMissing(HWND owner, const MissingNotice& notice);

// QXLang loaded, freed with the returned object; empty when missing.
win32::Library Load();

// QXLang loaded; when it is missing, shows `notice` owned by `owner` (may
// be null) before it returns the empty library.
win32::Library LoadOrSay(HWND owner, const MissingNotice& notice);

}  // namespace mfd::qxlang
