// The user's CUPS default destination, kept as `lpoptions -d` keeps it: the
// "Default" line of $HOME/.cups/lpoptions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mfd::spooler {

// The queue of the "Default" line of `text` (an lpoptions file), without
// its "/instance"; nullopt when there is none.
std::optional<std::string> DefaultDestinationIn(std::string_view text);

// The user's and then the system's lpoptions default ($HOME/.cups/lpoptions,
// then lpoptions in CUPS_SERVERROOT or /etc/cups), for every queue name
// `known` accepts; nullopt when neither names one. A file that is not a
// regular one, or is over kCupsFileLimit (cups_files.h), is passed over.
std::optional<std::string> LpoptionsDefault(const std::function<bool(std::string_view)>& known);

// `text` (an lpoptions file) with `queue` as its default: the old "Default"
// line becomes a "Dest" line (its options kept), and the queue's own
// "Dest" line, or a new line at the end, the "Default" one. nullopt for a
// name CUPS would refuse (queue_name.h): a line break in it would write a
// line of its own.
std::optional<std::string> WithDefaultDestination(std::string_view text, std::string_view queue);

// Rewrites the user's file that way (folder and file made private when
// missing). False, the file untouched, for a name CUPS would refuse,
// without a home folder, when the file is not a regular one or is over
// kCupsFileLimit (cups_files.h), or when it cannot be written.
bool SetUserDefaultDestination(std::string_view queue);

}  // namespace mfd::spooler
