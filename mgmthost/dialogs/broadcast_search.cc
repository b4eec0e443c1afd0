/*
 * Runs one broadcast on a worker thread that shares a heap buffer with this object. Start first
 * gives up whatever an earlier search left, Collect waits for the thread and only then reads the
 * responders, and Release decides whether the buffer can be freed. Buffer and thread handle are
 * given up together, so a search can be collected once.
 */
#include "mgmthost/dialogs/broadcast_search.h"

#include <chrono>
#include <cstdio>

#include "mgmtshared/discoveryui/search_state.h"
#include "platform/win32/thread.h"
#include "platform/win32/trace.h"

namespace mfd::mgmthost {
namespace {

// The sending thread listens 3000 ms, waits for its listener and ends
// 500 ms later; more than this means it is stuck.
constexpr std::chrono::milliseconds kThreadLimit{kBroadcastListenMs + kBroadcastGraceMs + 4000};

bool IsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

}  // namespace

BroadcastSearch::~BroadcastSearch() { Release(); }

bool BroadcastSearch::Start(bool ipx, const discoveryui::Ipv4Range& range) {
  Release();
  buffer_ = std::make_unique<stParamValue>();
  ipx_ = ipx;
  if (!ipx && IsLoopback(range.from) && IsLoopback(range.to) && range.from <= range.to) {
    buffer_->loopbackFirst = range.from;
    buffer_->loopbackLast = range.to;
  }
  thread_.reset(CreateThread(nullptr, 0, ipx ? &StartBroadCastThread_IPX : &StartBroadCastThread,
                             buffer_.get(), 0, nullptr));
  return started();
}

std::vector<std::string> BroadcastSearch::Collect() {
  std::vector<std::string> responders;
  if (!thread_) return responders;
  // The thread may write to the buffer until it ends, so nothing is read from it after a time-out.
  if (!discoveryui::WaitPumpingMessages(thread_.get(), kThreadLimit)) {
    Trace("BroadcastSearch::Collect: the sending thread did not end in time");
    Release();
    return responders;
  }
  discoveryui::PumpMessagesFor(std::chrono::milliseconds(kBroadcastGraceMs));
  const stParamValue& buffer = *buffer_;
  if (buffer.hStopEvent != nullptr) CloseHandle(buffer.hStopEvent);
  const int count = buffer.iCount_Local;
  for (int i = 0; i < count && i < (ipx_ ? kMaxIpxResponders : kMaxIpResponders); ++i) {
    responders.push_back(ipx_ ? FormatIpxResponder(buffer.ipxResponders[i])
                              : std::string(buffer.szIpResponders[i]));
  }
  buffer_.reset();
  thread_.reset();
  return responders;
}

void BroadcastSearch::Release() {
  // A wait of 0 ms only polls. Freeing the buffer under a running thread would leave that thread
  // writing to freed memory.
  if (thread_ && WaitForSingleObject(thread_.get(), 0) != WAIT_OBJECT_0) {
    // The thread still uses the buffer: leave it to the thread.
    Trace("BroadcastSearch: a sending thread still runs; its buffer is left to it");
    (void)buffer_.release();
    thread_.reset();
    return;
  }
  if (buffer_ && buffer_->hStopEvent != nullptr) CloseHandle(buffer_->hStopEvent);
  buffer_.reset();
  thread_.reset();
}

std::string FormatIpxResponder(const IpxResponder& responder) {
  // 8 network digits, a colon, 12 node digits and the closing null take 22 of the 24 bytes.
  char text[24];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X:%02X%02X%02X%02X%02X%02X",
                responder.network[0], responder.network[1], responder.network[2],
                responder.network[3], responder.node[0], responder.node[1], responder.node[2],
                responder.node[3], responder.node[4], responder.node[5]);
  return text;
}

}  // namespace mfd::mgmthost
