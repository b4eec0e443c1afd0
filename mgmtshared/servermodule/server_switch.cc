#include "mgmtshared/servermodule/server_switch.h"

#include "platform/win32/ascii.h"

namespace mfd::mgmt {

ServerSwitch ScanServerSwitches(std::string_view command_line) {
  std::size_t at = command_line.find_first_of("-/");
  while (at != std::string_view::npos) {
    const std::string_view rest = command_line.substr(at + 1);
    if (mfd::win32::EqualsNoCase(rest, "UnregServer")) return ServerSwitch::kUnregServer;
    if (mfd::win32::EqualsNoCase(rest, "RegServer")) return ServerSwitch::kRegServer;
    at = command_line.find_first_of("-/", at + 1);
  }
  return ServerSwitch::kNone;
}

bool StartedForClient(std::string_view command_line) {
  constexpr std::string_view kToken = "Embedding";
  std::size_t at = command_line.find_first_of("-/");
  while (at != std::string_view::npos) {
    const std::string_view rest = command_line.substr(at + 1);
    const std::size_t end = rest.find_first_of(" \t");
    if (mfd::win32::EqualsNoCase(rest.substr(0, end), kToken)) return true;
    at = command_line.find_first_of("-/", at + 1);
  }
  return false;
}

}  // namespace mfd::mgmt
