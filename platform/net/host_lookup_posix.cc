// getaddrinfo on a helper thread, waited for with a deadline.
//
// The helper owns a share of the look-up's state, so a caller that stopped
// waiting leaves nothing dangling: the helper writes its answer into the
// shared state and drops its share when getaddrinfo returns. The layer is
// linked with -z nodelete, so a helper still running when the last user of
// the layer unloads it keeps its code.

#include "platform/net/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace mfd::net {

namespace {

struct Lookup {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::optional<std::string> address;
};

std::optional<std::string> FirstIPv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not per socket type
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> address;
  for (const addrinfo* at = list; at != nullptr && !address; at = at->ai_next) {
    if (at->ai_family != AF_INET || at->ai_addr == nullptr) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) address = text;
  }
  freeaddrinfo(list);
  return address;
}

}  // namespace

std::optional<std::string> ResolveIPv4(std::string_view host, std::chrono::milliseconds limit) {
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, name = std::string(host)] {
      std::optional<std::string> address = FirstIPv4(name);
      std::lock_guard<std::mutex> lock(lookup->mutex);
      lookup->address = std::move(address);
      lookup->done = true;
      lookup->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had: no answer
  }
  std::unique_lock<std::mutex> lock(lookup->mutex);
  if (!lookup->done_cv.wait_for(lock, limit, [&] { return lookup->done; })) return std::nullopt;
  return lookup->address;
}

}  // namespace mfd::net
