// The SNMP broadcast of the discovery dialogs: one GET of
// prtGeneralPrinterName.1 (SNMPv1, the SNMP layer's default community) to
// the limited broadcast address, port 161 or the layer's agent-port
// setting, and the addresses of every device that answers it without an
// error within 3000 ms, in order of arrival.
//
// Two threads share the buffer stParamValue with the dialog: the sending
// thread (StartBroadCastThread) starts the listening thread
// (StartWaitThread), signals its stop event after 3000 ms, waits (bounded)
// for it to end and ends 500 ms later; the dialog reads the buffer after the
// sending thread has ended. Only the listening thread writes the responder
// fields, so no lock is needed.
//
// Answers are taken only when the SNMP layer decoded them as answers to
// this request (request id, version, community) and their error status is
// 0; responders beyond the buffer's room are dropped. There is no IPX
// transport on Linux: the IPX threads fail at set-up (result 1) and record
// nobody.
//
// A broadcast never reaches agents on loopback addresses (127.0.0.0/8 has
// no broadcast), where simulated devices and local agents listen. When the
// dialog's range lies there, the listening thread sends the same request to
// each address of the range instead (at most kMaxLoopbackSweep of them) and
// collects the answers in the same way.
#pragma once

#include <cstdint>

#include "common/devicemib/device_oids.h"
#include "platform/win32/types.h"

namespace mfd::mgmthost {

inline constexpr int kMaxIpResponders = 260;
inline constexpr int kMaxIpxResponders = 255;
inline constexpr DWORD kBroadcastListenMs = 3000;
inline constexpr DWORD kBroadcastGraceMs = 500;
inline constexpr const char* kBroadcastOid = devicemib::kPrinterName;
inline constexpr std::uint32_t kMaxLoopbackSweep = 256;

struct IpxResponder {
  std::uint8_t network[4];
  std::uint8_t node[6];
  std::uint16_t socket;
};

// The broadcast buffer, allocated zeroed by the dialog for each search.
struct stParamValue {
  std::int32_t iCount_Local = 0;  // responders recorded
  char szIpResponders[kMaxIpResponders][20] = {};
  IpxResponder ipxResponders[kMaxIpxResponders] = {};
  // Auto-reset; made by the sending thread, closed by the dialog.
  HANDLE hStopEvent = nullptr;
  // The dialog's range when it lies in 127.0.0.0/8 (first 0: none).
  std::uint32_t loopbackFirst = 0;
  std::uint32_t loopbackLast = 0;
};

// Thread procedures (argument: the stParamValue). Result 0, or 1 when the
// set-up or the send fails.
DWORD StartBroadCastThread(void* buffer);
DWORD StartWaitThread(void* buffer);
DWORD StartBroadCastThread_IPX(void* buffer);
DWORD StartWaitThread_IPX(void* buffer);

}  // namespace mfd::mgmthost
