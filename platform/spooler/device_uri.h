// What a CUPS queue's device URI says of its port (the rule table is in
// device_uri.cc). User names and passwords in a URI go no further than
// these functions: no name, setting or trace made from a URI carries them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/spooler/ports.h"

namespace mfd::spooler {

// The URI without the "user[:password]@" libcups finds in it: everything
// after "//" up to the first "@" before any "/" (whatever "#" or "?" it
// holds), or up to the last such "@" when libcups cannot split the URI.
std::string WithoutCredentials(std::string_view uri);

// The port a device URI gives; a port without a name for an empty URI.
PortSettings PortOfDeviceUri(std::string_view uri);

// A queue of another CUPS server: an ipp or ipps URI whose path is
// "/printers/<queue>" or "/classes/<queue>".
struct RemoteQueue {
  std::string server;  // host name or address
  std::string queue;
};
std::optional<RemoteQueue> RemoteQueueOf(std::string_view uri);

}  // namespace mfd::spooler
