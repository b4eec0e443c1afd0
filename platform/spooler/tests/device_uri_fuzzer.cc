// Device URIs (from the CUPS server) and lpoptions files (the user's) taken
// apart by the spooler's rules: whatever the text, no read outside it, and
// a port never named with the URI's "user:password@".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/spooler/device_uri.h"
#include "platform/spooler/lpoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string uri(text.substr(0, text.find('\0')));
  const mfd::spooler::PortSettings port = mfd::spooler::PortOfDeviceUri(uri);
  const std::string bare = mfd::spooler::WithoutCredentials(uri);
  if (port.monitor != mfd::spooler::kLocalMonitor && !port.name.empty() && port.name != bare) {
    std::abort();  // a network port is named by the URI without its credentials
  }
  mfd::spooler::RemoteQueueOf(uri);
  mfd::spooler::DefaultDestinationIn(text);
  (void)mfd::spooler::WithDefaultDestination(text, "office");
  return 0;
}
