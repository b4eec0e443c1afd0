// HTTP/1.1 exchanges with the box service, one request per operation, over
// libcurl. A connection's endpoint (address, port, time-out, client id)
// comes from the caller's context and is copied per call, so calls on one
// context from several threads share nothing. Each thread keeps its own
// connections: a device that keeps one open is asked again on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/boxaccess/box_access.h"
#include "platform/boxaccess/reply_body.h"

namespace mfd::boxaccess {

struct Endpoint {
  std::string host;      // checked: a host name or an IPv4 address
  unsigned port = 0;
  unsigned timeout_ms = 0;
  std::string client_id;
};

// The endpoint of `context` with BOX_SERVICE_PORT and BOX_SERVICE_TIMEOUT_MS
// applied; 87 when the address is empty, unterminated or holds characters
// that could change the request's URL.
DWORD EndpointOf(const BOX_CONNECTION_CONTEXT& context, Endpoint* out);

// Marks a context between a successful open and its close.
inline constexpr DWORD kOpenMarker = 0x48564442;

// The endpoint of an open context: 87 without a context, 6 when it is not
// open, else as EndpointOf.
DWORD OpenEndpoint(const BOX_CONNECTION_CONTEXT* context, Endpoint* out);

struct Request {
  const char* method = "GET";
  std::string target;         // path and query, already encoded
  const char* password = nullptr;  // ANSI; sent percent-encoded
};

// Progress and cancel of a page fetch; any member may be null.
struct Transfer {
  HANDLE cancel = nullptr;
  HANDLE progress_event = nullptr;
  int* progress = nullptr;  // stored atomically (mfd::SharedCounter)
  std::size_t body_limit = std::size_t{64} << 20;
};

struct Reply {
  long status = 0;
  ReplyBody body;
};

// Sends the request and reads the whole reply. 0, or 12029 refused, 12007
// unknown host, 12002 nothing received for the time-out or the reply past
// its overall deadline, 12031 connection lost, 12152 a reply beyond the
// body limit, 1223 cancelled (checked every 20 ms). A reply with any HTTP
// status counts as received. The overall deadline is twice the time-out,
// at least 5 s, plus 1 s for each 16 KiB of body received: a large page
// on a slow but live link is never cut off, a trickling device is.
DWORD Exchange(const Endpoint& endpoint, const Request& request, const Transfer& transfer,
               Reply* reply);

// The code of a finished exchange: 0 for a 2xx status, else the code the
// service names in its body, or 12152 when it names none.
DWORD StatusCode(const Reply& reply);

// Percent-encodes `text` for a query or header value.
std::string Escape(std::string_view text);

}  // namespace mfd::boxaccess
