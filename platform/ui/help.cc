// Recorded help calls.

#include "platform/ui/help.h"

#include <mutex>

namespace {
std::mutex g_mu;
std::vector<HelpCall>& Calls() {
  static auto* calls = new std::vector<HelpCall>;
  return *calls;
}
}  // namespace

HWND HtmlHelp(HWND caller, std::string_view file, UINT command, DWORD_PTR data) {
  std::lock_guard lock(g_mu);
  Calls().push_back(HelpCall{std::string(file), command, data});
  // A viewer window would be answered; the caller's handle stands in for it.
  return caller != nullptr ? caller : reinterpret_cast<HWND>(1);
}

BOOL WinHelp(HWND, std::string_view file, UINT command, ULONG_PTR data) {
  std::lock_guard lock(g_mu);
  Calls().push_back(HelpCall{std::string(file), command, data});
  return TRUE;
}

std::vector<HelpCall> RecordedHelpCalls() {
  std::lock_guard lock(g_mu);
  return Calls();
}

void ClearRecordedHelpCalls() {
  std::lock_guard lock(g_mu);
  Calls().clear();
}
