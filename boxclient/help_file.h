// The box client's help file: its name is a text of the language library,
// and it lies under the TWAIN source's folder when the browser runs for the
// source, else beside the part that shows it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32/types.h"

inline constexpr UINT kHelpFileText = 348;

// The help file's path: in the TWAIN source's folder for `twain_mode` 1,
// else in `own_folder`; its name from `language`.
std::string HelpFilePath(int twain_mode, const std::filesystem::path& own_folder,
                         HMODULE language);

// Help `context` of `file` for `window`. A file that is not installed is
// told, with its name, in a message box that `window` owns: the window waits
// for the answer, so a second F1 cannot pile up another box.
void ShowHelpOf(HWND window, const std::string& file, DWORD context);
