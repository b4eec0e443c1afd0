// The user's CUPS default destination, kept as `lpoptions -d` keeps it: the
// "Default" line of $HOME/.cups/lpoptions.
#pragma once

#include <string>
#include <string_view>

namespace mfd::spooler {

// `text` (an lpoptions file) with `queue` as its default: the old "Default"
// line becomes a "Dest" line (its options kept), and the queue's own
// "Dest" line, or a new line at the end, the "Default" one.
std::string WithDefaultDestination(std::string_view text, std::string_view queue);

// Rewrites the user's file that way (folder and file made private when
// missing). False without a home folder or when it cannot be written.
bool SetUserDefaultDestination(std::string_view queue);

}  // namespace mfd::spooler
