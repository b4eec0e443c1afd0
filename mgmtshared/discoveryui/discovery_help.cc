/*
 * Opens the help file in the program's folder at the topic numbered `context`, with `owner` as the
 * owner window.
 */
#include "mgmtshared/discoveryui/discovery_help.h"

#include <filesystem>
#include <string>

#include "platform/ui/help.h"
#include "platform/win32/module.h"

namespace mfd::discoveryui {

void ShowDiscoveryHelp(HWND owner, DWORD context) {
  const std::string file = (std::filesystem::path(win32::ProgramFolder()) / kHelpFile).string();
  HtmlHelp(owner, file, HH_HELP_CONTEXT, context);
}

}  // namespace mfd::discoveryui
