// One broadcast search of a discovery dialog: owns the broadcast buffer and
// the sending thread from the start of a search until its responders have
// been read, and waits for the thread with a deadline while the dialog's
// messages keep flowing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mgmthost/dialogs/broadcast.h"
#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/win32/sync.h"

namespace mfd::mgmthost {

class BroadcastSearch {
 public:
  BroadcastSearch() = default;
  ~BroadcastSearch();
  BroadcastSearch(const BroadcastSearch&) = delete;
  BroadcastSearch& operator=(const BroadcastSearch&) = delete;

  // Starts the IPX (`ipx`) or IP sending thread with a new zeroed buffer;
  // an IP search over a `range` in 127.0.0.0/8 asks its addresses one by
  // one (broadcast.h). False when the thread cannot be started.
  bool Start(bool ipx, const discoveryui::Ipv4Range& range = {});
  bool started() const { return static_cast<bool>(thread_); }

  // Waits for the sending thread (dispatching messages, at most the whole
  // listening time plus a margin), pauses 500 ms (dispatching), closes the
  // stop event and answers the responders: dotted IP texts, or for IPX the
  // 21-character "NNNNNNNN:NNNNNNNNNNNN" texts in upper case. Empty when
  // nothing was started.
  std::vector<std::string> Collect();

 private:
  // Gives the buffer up: freed once its thread has ended, else left to the
  // thread that still runs (traced).
  void Release();

  std::unique_ptr<stParamValue> buffer_;
  win32::ScopedHandle thread_;
  bool ipx_ = false;
};

// "%02X" of the 4 network and 6 node bytes, joined by ":".
std::string FormatIpxResponder(const IpxResponder& responder);

}  // namespace mfd::mgmthost
