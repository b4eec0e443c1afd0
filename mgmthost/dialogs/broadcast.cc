#include "mgmthost/dialogs/broadcast.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mgmtshared/discoveryui/ipv4_range.h"
#include "platform/snmp/snmp.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/trace.h"

namespace mfd::mgmthost {
namespace {

// How long the listener waits for the sending thread's stop at most: the
// stop comes after kBroadcastListenMs; this only bounds a lost one.
constexpr unsigned long kListenLimitMs = kBroadcastListenMs + 1000;
// How long the sending thread waits for the listener once it was told to
// stop (it looks at the event at least every 50 ms).
constexpr DWORD kListenerEndLimitMs = 2000;
// A loopback sweep asks its addresses within this part of the listening
// time, at least this long each.
constexpr unsigned long kLoopbackSweepMs = 2500;
constexpr unsigned long kLoopbackMinWindowMs = 10;

Pdu BroadcastRequest() {
  Pdu pdu;
  pdu += Vb(Oid(kBroadcastOid));
  return pdu;
}

// Runs `listener` on its own thread, stops it after the listening time and
// waits for it; result 0, or 1 when the thread cannot start.
DWORD RunListener(stParamValue* param, LPTHREAD_START_ROUTINE listener) {
  param->hStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  if (param->hStopEvent == nullptr) return 1;
  win32::ScopedHandle thread(CreateThread(nullptr, 0, listener, param, 0, nullptr));
  if (!thread) return 1;
  Sleep(kBroadcastListenMs);
  SetEvent(param->hStopEvent);
  if (WaitForSingleObject(thread.get(), kListenerEndLimitMs) != WAIT_OBJECT_0) {
    Trace("StartBroadCastThread: the listener did not stop in time");
  }
  Sleep(kBroadcastGraceMs);
  return 0;
}

// Sends the request to `address` and records each answer without error
// until `window_ms` have passed or the stop event came.
int AskAndRecord(Snmp& snmp, stParamValue* param, const char* address, unsigned long window_ms,
                 bool* stopped) {
  CTarget target{IpAddress(address)};
  target.set_version(version1);
  return snmp.broadcast_get(
      BroadcastRequest(), target, window_ms,
      [param](const BroadcastReply& reply) {
        if (reply.pdu.get_error_status() != 0) return true;
        if (param->iCount_Local >= kMaxIpResponders) return true;  // no room: dropped
        const IpAddress sender(reply.sender);  // without the port
        char* slot = param->szIpResponders[param->iCount_Local];
        std::strncpy(slot, sender.get_printable(), sizeof param->szIpResponders[0] - 1);
        ++param->iCount_Local;
        return true;
      },
      [param, stopped] {
        if (!*stopped) *stopped = WaitForSingleObject(param->hStopEvent, 0) == WAIT_OBJECT_0;
        return *stopped;
      });
}

// Each address of the loopback range in turn, the listening time shared
// out among them (a loopback agent answers at once).
int SweepLoopback(Snmp& snmp, stParamValue* param, bool* stopped) {
  const std::uint32_t count =
      std::min(param->loopbackLast - param->loopbackFirst + 1, kMaxLoopbackSweep);
  const unsigned long window_ms =
      std::max<unsigned long>(kLoopbackMinWindowMs, kLoopbackSweepMs / count);
  for (std::uint32_t i = 0; i < count && !*stopped; ++i) {
    const std::string address = discoveryui::FormatIpv4(param->loopbackFirst + i);
    const int status = AskAndRecord(snmp, param, address.c_str(), window_ms, stopped);
    if (status != SNMP_CLASS_SUCCESS) return status;
  }
  return SNMP_CLASS_SUCCESS;
}

}  // namespace

DWORD StartBroadCastThread(void* buffer) {
  auto* param = static_cast<stParamValue*>(buffer);
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) {
    Trace("StartBroadCastThread: no SNMP library (%d)", status);
    return 1;
  }
  return RunListener(param, &StartWaitThread);
}

DWORD StartWaitThread(void* buffer) {
  auto* param = static_cast<stParamValue*>(buffer);
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) return 1;
  param->iCount_Local = 0;
  bool stopped = false;
  status = param->loopbackFirst != 0
               ? SweepLoopback(snmp, param, &stopped)
               : AskAndRecord(snmp, param, "255.255.255.255", kListenLimitMs, &stopped);
  if (status != SNMP_CLASS_SUCCESS) {
    Trace("StartWaitThread: the broadcast failed: %s", Snmp::error_msg(status));
    return 1;
  }
  return 0;
}


DWORD StartBroadCastThread_IPX(void*) {
  // No IPX datagram socket exists on this platform.
  Trace("StartBroadCastThread_IPX: IPX is not available");
  return 1;
}

DWORD StartWaitThread_IPX(void* buffer) {
  auto* param = static_cast<stParamValue*>(buffer);
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) return 1;
  CTarget target(IpxAddress("00000000:ffffffffffff"));
  param->iCount_Local = 0;
  status = snmp.broadcast_get(BroadcastRequest(), target, kListenLimitMs,
                              [](const BroadcastReply&) { return true; });
  return status == SNMP_CLASS_SUCCESS ? 0 : 1;
}

}  // namespace mfd::mgmthost
