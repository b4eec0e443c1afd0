// What the layer's two sources (registry descriptions and CUPS queues) say
// of a printer and of a port, before it is packed into Windows records.
#pragma once

#include <string>

#include "platform/spooler/spooler.h"

namespace mfd::spooler {

struct Printer {
  std::string server;  // "\\server" of a connection, else empty
  std::string name;    // a local name, or "\\server\queue" of a connection
  std::string share;
  std::string port;
  std::string driver;
  std::string comment;
  std::string location;
  std::string separator;
  std::string processor;
  std::string datatype;
  std::string parameters;
  DWORD attributes = 0;
  DWORD priority = 0;
  DWORD default_priority = 0;
  DWORD start_time = 0;
  DWORD until_time = 0;
  DWORD status = 0;

  bool connection() const { return (attributes & PRINTER_ATTRIBUTE_NETWORK) != 0; }
};

}  // namespace mfd::spooler
