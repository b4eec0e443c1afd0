// Host-name look-up in place of Winsock's gethostbyname as the components
// use it: a name (or a numeric text) to the host's first IPv4 address.
//
// Differences from Windows: no raw ICMP socket is opened first (Linux gives
// it only to privileged processes, so a user's look-ups would never run),
// and every look-up is bounded in time: getaddrinfo has no time-out of its
// own, so it runs on a helper thread and the caller stops waiting at the
// limit (the helper finishes on its own and discards its answer). Numeric
// texts are read as inet_aton reads them ("10.1" is 10.0.0.1), as
// gethostbyname did. IPv4 only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace mfd::net {

// Long enough for one resolver time-out and retry on a slow network.
inline constexpr std::chrono::milliseconds kDefaultLookupLimit{5000};

// The first IPv4 address of `host` as dotted text ("10.1.2.3"), or nullopt
// when the name is empty, does not resolve, or no answer came within
// `limit`. Safe from any thread.
std::optional<std::string> ResolveIPv4(std::string_view host,
                                       std::chrono::milliseconds limit = kDefaultLookupLimit);

}  // namespace mfd::net
