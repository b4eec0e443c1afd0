// The command-line switches of the management servers: "RegServer" and
// "UnregServer" after a "-" or a "/", in any case. A switch counts only when
// it is the last thing on the command line: each "-" or "/" starts a token
// that is compared, with the rest of the line, against the switch names; any
// other token (COM's "-Embedding", for one) is passed over and the scan goes
// on after its introducer. Both introducers are ASCII, so scanning UTF-8
// byte by byte never stops inside a multibyte character.
#pragma once

#include <optional>
#include <string_view>

namespace mfd::mgmt {

enum class ServerSwitch { kNone, kRegServer, kUnregServer };

ServerSwitch ScanServerSwitches(std::string_view command_line);

// Whether COM started the server for a client: an "Embedding" token after a
// "-" or a "/", in any case, ending at a blank or the end of the line.
bool StartedForClient(std::string_view command_line);

// A start by hand: neither a switch nor COM's Embedding token, so nothing a
// server does (no argument at all and "--help" among them).
bool StartedByHand(std::string_view command_line);

// Called first in a server's main. For a start by hand (the arguments after
// the program's name joined by blanks, as the application object sees them)
// prints one usage line to standard error and answers the exit code, 2, as
// it does, with its reason, for a registry the environment names wrongly
// (a relative REGISTRY_ROOT); otherwise nullopt, and the server starts. A person who starts a server
// sees why it does nothing, instead of a process that waits for a client
// that never comes.
std::optional<int> RefuseStartByHand(int argc, char** argv, std::string_view program);

}  // namespace mfd::mgmt
