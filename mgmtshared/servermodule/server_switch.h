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

// Called first in a server's main, with the arguments after the program's
// name. An argument "--help" or "/?" prints the usage on standard output and
// answers 0; a registry folder the environment names wrongly prints its
// reason on standard error and answers 2. Otherwise nullopt and the server
// starts; started by hand (StartedByHand on the arguments joined by
// blanks, as the application object sees them) it first says on standard
// error that it serves COM clients and how to end it, since it waits
// silently for clients that may never come.
std::optional<int> CheckServerStart(int argc, char** argv, std::string_view program);

}  // namespace mfd::mgmt
