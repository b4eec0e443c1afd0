// CUPS queues through libcups: one connection with a deadline, one
// CUPS-Get-Printers request (cupsGetDests2, which also applies the
// lpoptions files and the LPDEST and PRINTER variables to the default).

#include "platform/spooler/cups_source.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/spooler/device_uri.h"
#include "platform/win32/trace.h"

namespace mfd::spooler {
namespace {

using Clock = std::chrono::steady_clock;

// How often libcups asks whether to keep waiting for the server.
constexpr double kWaitStepSeconds = 0.1;

// The server that last failed to answer, and until when it is not asked
// again (see kCupsQuietTime); shared by every thread.
std::mutex g_quiet_mutex;
std::string g_quiet_server;
Clock::time_point g_quiet_until;

bool Quiet(const std::string& server, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(g_quiet_mutex);
  return server == g_quiet_server && now < g_quiet_until;
}

void MakeQuiet(const std::string& server, Clock::time_point until) {
  std::lock_guard<std::mutex> lock(g_quiet_mutex);
  g_quiet_server = server;
  g_quiet_until = until;
}

int KeepWaiting(http_t*, void* deadline) {
  return Clock::now() < *static_cast<const Clock::time_point*>(deadline);
}

// Never prompts: the source reads what anyone may read.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};

struct Dests {
  int count = 0;
  cups_dest_t* dests = nullptr;
  ~Dests() { cupsFreeDests(count, dests); }
};

std::string_view Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value != nullptr ? value : "";
}

// Each reason a keyword, "-report", "-warning" or "-error" after it.
DWORD StatusOf(std::string_view state, std::string_view reasons) {
  DWORD status = 0;
  if (state == "4") status |= PRINTER_STATUS_PRINTING;
  if (state == "5") status |= PRINTER_STATUS_PAUSED;
  while (!reasons.empty()) {
    const std::size_t comma = reasons.find(',');
    std::string_view reason = reasons.substr(0, comma);
    reasons = comma == std::string_view::npos ? std::string_view() : reasons.substr(comma + 1);
    if (reason == "paused") status |= PRINTER_STATUS_PAUSED;
    if (reason.compare(0, 7, "offline") == 0) status |= PRINTER_STATUS_OFFLINE;
    if (reason.size() > 6 && reason.substr(reason.size() - 6) == "-error") {
      status |= PRINTER_STATUS_ERROR;
    }
  }
  return status;
}

CupsQueue QueueOf(const cups_dest_t& dest) {
  CupsQueue queue;
  queue.queue = dest.name;
  Printer& p = queue.printer;
  const std::string_view uri = Option(dest, "device-uri");
  const bool shared = Option(dest, "printer-is-shared") == "true";
  p.driver = Option(dest, "printer-make-and-model");
  p.comment = Option(dest, "printer-info");
  p.location = Option(dest, "printer-location");
  p.status = StatusOf(Option(dest, "printer-state"), Option(dest, "printer-state-reasons"));
  if (std::optional<RemoteQueue> remote = RemoteQueueOf(uri)) {
    p.server = "\\\\" + remote->server;
    p.name = p.server + "\\" + remote->queue;
    p.port = p.name;
    p.share = remote->queue;
    p.attributes = PRINTER_ATTRIBUTE_NETWORK;
    return queue;
  }
  p.name = dest.name;
  p.share = shared ? dest.name : "";
  p.attributes = PRINTER_ATTRIBUTE_LOCAL | (shared ? PRINTER_ATTRIBUTE_SHARED : 0);
  PortSettings port = PortOfDeviceUri(uri);
  p.port = port.name;
  if (!port.name.empty()) queue.port = std::move(port);
  return queue;
}

}  // namespace

CupsQueues ReadCupsQueues() {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + kCupsLimit;
  cupsSetServer(nullptr);  // CUPS_SERVER and client.conf as they are now
  cupsSetPasswordCB2(NoPassword, nullptr);
  const std::string host = cupsServer();
  const int port = ippPort();
  const std::string server = host[0] == '/' ? host : host + ":" + std::to_string(port);
  if (Quiet(server, start)) return {};
  const int limit_ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kCupsLimit).count());
  std::unique_ptr<http_t, HttpClose> http(httpConnect2(
      host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, limit_ms, nullptr));
  if (!http) {
    Trace("spooler: no CUPS printers: no server answers at %s", server.c_str());
    return {};
  }
  Clock::time_point wait_until = deadline;
  httpSetTimeout(http.get(), kWaitStepSeconds, KeepWaiting, &wait_until);

  Dests dests;
  dests.count = cupsGetDests2(http.get(), &dests.dests);
  if (Clock::now() >= deadline) {
    MakeQuiet(server, Clock::now() + kCupsQuietTime);
    Trace("spooler: no CUPS printers: %s did not answer within %lld s", server.c_str(),
          static_cast<long long>(kCupsLimit.count()));
    return {};
  }
  if (dests.count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    Trace("spooler: no CUPS printers: %s", cupsLastErrorString());
    return {};
  }
  CupsQueues result;
  for (int i = 0; i < dests.count; ++i) {
    const cups_dest_t& dest = dests.dests[i];
    if (dest.is_default) result.default_queue = dest.name;
    if (dest.instance == nullptr) result.queues.push_back(QueueOf(dest));
  }
  return result;
}

}  // namespace mfd::spooler
