// The command-line switches of the management servers: "RegServer" and
// "UnregServer" after a "-" or a "/", in any case. A switch counts only when
// it is the last thing on the command line: each "-" or "/" starts a token
// that is compared, with the rest of the line, against the switch names; any
// other token (COM's "-Embedding", for one) is passed over and the scan goes
// on after its introducer. Both introducers are ASCII, so scanning UTF-8
// byte by byte never stops inside a multibyte character.
#pragma once

#include <string_view>

namespace mfd::mgmt {

enum class ServerSwitch { kNone, kRegServer, kUnregServer };

ServerSwitch ScanServerSwitches(std::string_view command_line);

// Whether COM started the server for a client: an "Embedding" token after a
// "-" or a "/", in any case, ending at a blank or the end of the line.
bool StartedForClient(std::string_view command_line);

}  // namespace mfd::mgmt
