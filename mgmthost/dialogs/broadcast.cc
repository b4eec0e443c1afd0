#include "mgmthost/dialogs/broadcast.h"

#include <cstring>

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
  CTarget target(IpAddress("255.255.255.255"));
  target.set_version(version1);
  param->iCount_Local = 0;
  bool stopped = false;
  status = snmp.broadcast_get(
      BroadcastRequest(), target, kListenLimitMs,
      [param](const BroadcastReply& reply) {
        if (reply.pdu.get_error_status() != 0) return true;
        if (param->iCount_Local >= kMaxIpResponders) return true;  // no room: dropped
        const IpAddress sender(reply.sender);  // without the port
        char* slot = param->szIpResponders[param->iCount_Local];
        std::strncpy(slot, sender.get_printable(), sizeof param->szIpResponders[0] - 1);
        ++param->iCount_Local;
        return true;
      },
      [param, &stopped] {
        if (!stopped) stopped = WaitForSingleObject(param->hStopEvent, 0) == WAIT_OBJECT_0;
        return stopped;
      });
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
