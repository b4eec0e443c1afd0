// Help calls: recorded, then the help file handed to the desktop's opener,
// or its absence reported.

#include "platform/ui/help.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/ui/message_box.h"
#include "platform/win32/shell_execute.h"

namespace {

std::mutex g_mu;
std::vector<HelpCall>& Calls() {
  static auto* calls = new std::vector<HelpCall>;
  return *calls;
}

void Record(std::string_view file, UINT command, DWORD_PTR data) {
  std::lock_guard lock(g_mu);
  Calls().push_back(HelpCall{std::string(file), command, data});
}

// Commands that change or close the viewer without showing help.
constexpr UINT kHtmlSetWinType = 0x0004, kHtmlGetWinType = 0x0005, kHtmlGetWinHandle = 0x0006,
               kHtmlSync = 0x0009, kHtmlInitialize = 0x001C, kHtmlUninitialize = 0x001D;
constexpr UINT kWinSetContents = 0x0005, kWinSetPopupPos = 0x000D, kWinSetWinPos = 0x0203;

bool HtmlShows(UINT command) {
  switch (command) {
    case HH_CLOSE_ALL: case kHtmlSetWinType: case kHtmlGetWinType: case kHtmlGetWinHandle:
    case kHtmlSync: case kHtmlInitialize: case kHtmlUninitialize:
      return false;
    default:
      return true;
  }
}

bool WinShows(UINT command) {
  return command != HELP_QUIT && command != kWinSetContents && command != kWinSetPopupPos &&
         command != kWinSetWinPos;
}

// The file of an HtmlHelp name: what comes before "::" (a topic) or ">"
// (a window).
std::string_view FileOf(std::string_view name) {
  return name.substr(0, std::min(name.find("::"), name.find('>')));
}

// Hands the existing file to the opener; tells the person when it is
// missing. True when the opener took it.
bool Show(HWND caller, std::string_view name) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(name), error);
  if (name.empty() || error || !std::filesystem::is_regular_file(file, error)) {
    const std::string text = "Cannot find the help file \"" + std::string(name) + "\".";
    MessageBox(caller, text, kHelpMissingCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const auto answer = reinterpret_cast<std::uintptr_t>(
      ShellExecute(nullptr, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return answer > 32;
}

}  // namespace

HWND HtmlHelp(HWND caller, std::string_view file, UINT command, DWORD_PTR data) {
  Record(file, command, data);
  if (HtmlShows(command) && !Show(caller, FileOf(file))) return nullptr;
  // No viewer window: the caller's handle stands in for it.
  return caller != nullptr ? caller : reinterpret_cast<HWND>(1);
}

BOOL WinHelp(HWND caller, std::string_view file, UINT command, ULONG_PTR data) {
  Record(file, command, data);
  return !WinShows(command) || Show(caller, file) ? TRUE : FALSE;
}

std::vector<HelpCall> RecordedHelpCalls() {
  std::lock_guard lock(g_mu);
  return Calls();
}

void ClearRecordedHelpCalls() {
  std::lock_guard lock(g_mu);
  Calls().clear();
}
