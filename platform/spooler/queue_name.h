// The names CUPS accepts for a queue (as lpadmin and the server check
// them): 1 to 127 bytes, none of them a blank, a control character, DEL,
// "/", "\", "?", "#", "'" or '"'. CUPS stops looking at an "@" (a name
// of another server may follow); here the whole name is checked. A name
// from a server that breaks these rules is never passed on: it would split
// a line of lpoptions or a path.
#pragma once

#include <cstddef>
#include <string_view>

namespace mfd::spooler {

// The longest name CUPS accepts, in bytes.
inline constexpr std::size_t kMaxQueueNameBytes = 127;

bool IsCupsQueueName(std::string_view name);

}  // namespace mfd::spooler
