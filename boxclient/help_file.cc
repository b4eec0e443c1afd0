/*
 * Builds the path of the help file and opens it at a context number.
 */
#include "boxclient/help_file.h"

#include "boxclient/lang_text.h"
#include "platform/ui/help.h"
#include "platform/win32/folders.h"

std::string HelpFilePath(int twain_mode, const std::filesystem::path& own_folder,
                         HMODULE language) {
  const std::string name = LoadLangText(kHelpFileText, language);
  // Modes other than 1 end here; an empty `name` after a failed load leaves just the folder.
  if (twain_mode != 1) return (own_folder / name).string();
  char windows[4096] = {};
  GetWindowsDirectory(windows, sizeof windows);
  return (std::filesystem::path(windows) / "twain_32" / "qsrscan" / name).string();
}

void ShowHelpOf(HWND window, const std::string& file, DWORD context) {
  HtmlHelp(window, file, HH_HELP_CONTEXT, context);
}
