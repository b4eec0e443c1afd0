// The queues of the local CUPS server (the one CUPS_SERVER or the user's
// client.conf names, as for every CUPS client), as printers and ports.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/ports.h"
#include "platform/spooler/printer_record.h"

namespace mfd::spooler {

// The longest a caller waits for the server, connection and every request
// included.
inline constexpr std::chrono::seconds kCupsLimit{5};
// After the server failed to answer within the limit, it is not asked
// again for this long (the source is empty meanwhile), so that a caller
// making several spooler calls is not held up by each.
inline constexpr std::chrono::seconds kCupsQuietTime{30};

struct CupsQueue {
  std::string queue;  // the CUPS name (lpoptions, lpstat)
  // Named after the queue, or "\\server\queue" for a queue of another
  // CUPS server (a connection, whose port is "\\server\queue" too).
  Printer printer;
  std::optional<PortSettings> port;  // none for a connection or without a URI
};

struct CupsQueues {
  std::vector<CupsQueue> queues;  // in the server's order
  // The queue of the CUPS default destination, found as CUPS clients find
  // it: LPDEST or PRINTER, the user's lpoptions default, the system's, then
  // the server's; empty when there is none.
  std::string default_queue;
};

// Empty, with one trace line saying why, when no server answers within
// kCupsLimit (however slowly it sends the answer) or when a client.conf
// libcups would read is not a regular file of at most kCupsFileLimit bytes
// (cups_files.h). Queues whose names CUPS would refuse (queue_name.h) are
// left out, a trace line for each.
CupsQueues ReadCupsQueues();

}  // namespace mfd::spooler
