// CUPS queues through libcups: one connection held to one deadline, one
// CUPS-Get-Printers request asking only for the attributes the spooler
// reports, and the default destination as CUPS clients find it: LPDEST or
// PRINTER, the user's then the system's lpoptions, then the server's
// (CUPS-Get-Default). Queues whose names CUPS would refuse are left out.

#include "platform/spooler/cups_source.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/spooler/cups_files.h"
#include "platform/spooler/device_uri.h"
#include "platform/spooler/lpoptions.h"
#include "platform/spooler/queue_name.h"
#include "platform/win32/ascii.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"
#include "platform/win32/unique_fd.h"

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

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Never prompts: the source reads what anyone may read.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppResponse = std::unique_ptr<ipp_t, IppDelete>;

// Feeds the IPP decoder's many small reads (a tag, a length, a name) from
// large reads of the answer's body: through libcups, each would be a read
// of the socket of its own.
class BodyReader {
 public:
  explicit BodyReader(http_t* http) : http_(http) {}
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;

  // An ipp_iocb_t: exactly `length` bytes into `out`, or -1 when the body
  // ends or fails first.
  static ssize_t Read(void* context, ipp_uchar_t* out, size_t length) {
    auto* self = static_cast<BodyReader*>(context);
    std::size_t copied = 0;
    while (copied < length) {
      if (self->begin_ == self->end_ && !self->Fill()) return -1;
      const std::size_t step = std::min(length - copied, self->end_ - self->begin_);
      std::memcpy(out + copied, self->buffer_.data() + self->begin_, step);
      self->begin_ += step;
      copied += step;
    }
    return static_cast<ssize_t>(copied);
  }

 private:
  static constexpr std::size_t kReadSize = 64 * 1024;

  bool Fill() {
    const ssize_t got = httpRead2(http_, buffer_.data(), buffer_.size());
    if (got <= 0) return false;
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }

  http_t* http_;
  std::vector<char> buffer_ = std::vector<char>(kReadSize);
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// A connection to the server held to one deadline for all it does. libcups
// asks its time-out callback only after a silence, which a server dripping
// its answer never leaves: a watch thread shuts the socket down when the
// deadline passes, and every read or write on it ends at once. The callback
// stays while a request is sent and its status awaited, for the sockets
// libcups opens itself then (to authenticate or encrypt), which the watch
// does not see; the answer's body is read with the callback off, since
// libcups would poll the socket before each read, and the watch alone ends
// it.
class CupsConnection {
 public:
  // Null when no server accepts a connection before the deadline.
  static std::unique_ptr<CupsConnection> Open(const std::string& host, int port,
                                              Clock::time_point deadline) {
    http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                MillisecondsUntil(deadline), nullptr);
    if (http == nullptr) return nullptr;
    return std::unique_ptr<CupsConnection>(new CupsConnection(http, deadline));
  }

  ~CupsConnection() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_one();
    watch_.join();
  }
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  // The server's answer to `request` (taken over); null when it failed or
  // the deadline passed first (then the request is not sent at all), with
  // failure() saying why.
  IppResponse Do(ipp_t* request) {
    IppResponse owned(request);
    failure_.clear();
    if (Expired()) {
      failure_ = "the time allowed is over";
      return nullptr;
    }
    // libcups would open the next connection itself, out of the watch's sight.
    const char* connection = httpGetField(http_.get(), HTTP_FIELD_CONNECTION);
    if (connection != nullptr && win32::EqualsNoCase(connection, "close")) {
      httpClearFields(http_.get());
      if (httpReconnect2(http_.get(), MillisecondsUntil(deadline_), nullptr) != 0) {
        failure_ = "no new connection after the server closed one";
        return nullptr;
      }
      WatchSocket();
    }
    http_status_t status = cupsSendRequest(http_.get(), owned.get(), "/", ippLength(owned.get()));
    WatchSocket();  // libcups may have connected again meanwhile
    if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK) {
      do {
        status = httpUpdate(http_.get());
      } while (status == HTTP_STATUS_CONTINUE);
    }
    if (status == HTTP_STATUS_OK) return ReadAnswer();
    if (status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_UPGRADE_REQUIRED) {
      return AgainTheLibrarysWay(std::move(owned));
    }
    if (status == HTTP_STATUS_ERROR) {
      failure_ = ConnectionError("the connection failed");
    } else {
      FinishAnswer();
      if (status != HTTP_STATUS_NOT_FOUND) failure_ = httpStatus(status);
    }
    return nullptr;
  }

  // Why the last Do() gave no answer; empty when the server has no such
  // thing (not a failure) or when it answered.
  const std::string& failure() const { return failure_; }

  bool Expired() const { return Clock::now() >= deadline_; }

 private:
  CupsConnection(http_t* http, Clock::time_point deadline) : deadline_(deadline), http_(http) {
    WaitWithCallback();
    WatchSocket();
    watch_ = std::thread([this] { Watch(); });
  }

  void WaitWithCallback() {
    httpSetTimeout(http_.get(), kWaitStepSeconds, KeepWaiting, &deadline_);
  }

  // The body of a successful answer, as an IPP message.
  IppResponse ReadAnswer() {
    IppResponse response(ippNew());
    BodyReader body(http_.get());
    httpSetTimeout(http_.get(), 0.0, nullptr, nullptr);  // blocking reads, no polls
    ipp_state_t state;
    do {
      state = ippReadIO(&body, BodyReader::Read, 1, nullptr, response.get());
    } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
    WaitWithCallback();
    FinishAnswer();
    if (state == IPP_STATE_DATA) return response;
    failure_ = ConnectionError("the answer is not an IPP message");
    return nullptr;
  }

  // What the connection's last error says, or `otherwise` without one.
  std::string ConnectionError(const char* otherwise) {
    const int error = httpError(http_.get());
    return error != 0 ? std::strerror(error) : otherwise;
  }

  // Reads what is left of an answer, so that the next request can go out.
  void FinishAnswer() {
    if (httpGetState(http_.get()) != HTTP_STATE_WAITING) httpFlush(http_.get());
  }

  // Authentication or encryption asked for after the request went out:
  // libcups knows how to answer, and sends the request again.
  IppResponse AgainTheLibrarysWay(IppResponse request) {
    FinishAnswer();
    IppResponse response(cupsDoRequest(http_.get(), request.release(), "/"));
    WatchSocket();
    if (!response && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      failure_ = cupsLastErrorString();
    }
    return response;
  }

  // A duplicate of the socket libcups uses now: the number stays ours, so
  // the watch never shuts down a descriptor reused for something else.
  void WatchSocket() {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.reset(fcntl(httpGetFd(http_.get()), F_DUPFD_CLOEXEC, 0));
    if (expired_) ::shutdown(watched_.get(), SHUT_RDWR);
  }

  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_.wait_until(lock, deadline_, [this] { return stopping_; })) return;
    expired_ = true;
    ::shutdown(watched_.get(), SHUT_RDWR);
  }

  Clock::time_point deadline_;
  std::unique_ptr<http_t, HttpClose> http_;
  std::string failure_;
  std::mutex mutex_;  // guards the members below
  std::condition_variable stop_;
  bool stopping_ = false;
  bool expired_ = false;
  win32::UniqueFd watched_;
  std::thread watch_;
};

constexpr const char* kRequested[] = {
    "printer-name",  "printer-info",          "printer-location",  "printer-make-and-model",
    "device-uri",    "printer-is-shared",     "printer-state",     "printer-state-reasons",
};

// What one printer group of the answer says.
struct Attributes {
  std::string name;
  std::string info;
  std::string location;
  std::string make_and_model;
  std::string device_uri;
  bool shared = false;
  int state = 0;
  std::vector<std::string> reasons;
};

std::string TextOf(ipp_attribute_t* attribute) {
  const char* text = ippGetString(attribute, 0, nullptr);
  return text != nullptr ? text : "";
}

void Take(ipp_attribute_t* attribute, Attributes* out) {
  const std::string_view name = ippGetName(attribute);
  if (name == "printer-name") {
    out->name = TextOf(attribute);
  } else if (name == "printer-info") {
    out->info = TextOf(attribute);
  } else if (name == "printer-location") {
    out->location = TextOf(attribute);
  } else if (name == "printer-make-and-model") {
    out->make_and_model = TextOf(attribute);
  } else if (name == "device-uri") {
    out->device_uri = TextOf(attribute);
  } else if (name == "printer-is-shared") {
    out->shared = ippGetBoolean(attribute, 0) != 0;
  } else if (name == "printer-state") {
    out->state = ippGetInteger(attribute, 0);
  } else if (name == "printer-state-reasons") {
    for (int i = 0; i < ippGetCount(attribute); ++i) {
      if (const char* reason = ippGetString(attribute, i, nullptr)) out->reasons.push_back(reason);
    }
  }
}

// The printer groups of a CUPS-Get-Printers answer.
std::vector<Attributes> PrintersOf(ipp_t* response) {
  std::vector<Attributes> printers;
  ipp_attribute_t* attribute = ippFirstAttribute(response);
  while (attribute != nullptr) {
    if (ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
      attribute = ippNextAttribute(response);
      continue;
    }
    Attributes printer;
    for (; attribute != nullptr && ippGetGroupTag(attribute) == IPP_TAG_PRINTER;
         attribute = ippNextAttribute(response)) {
      if (ippGetName(attribute) != nullptr) Take(attribute, &printer);
    }
    printers.push_back(std::move(printer));
  }
  return printers;
}

// Each reason a keyword, "-report", "-warning" or "-error" after it.
DWORD StatusOf(int state, const std::vector<std::string>& reasons) {
  DWORD status = 0;
  if (state == IPP_PSTATE_PROCESSING) status |= PRINTER_STATUS_PRINTING;
  if (state == IPP_PSTATE_STOPPED) status |= PRINTER_STATUS_PAUSED;
  for (std::string_view reason : reasons) {
    if (reason == "paused") status |= PRINTER_STATUS_PAUSED;
    if (reason.compare(0, 7, "offline") == 0) status |= PRINTER_STATUS_OFFLINE;
    if (reason.size() > 6 && reason.substr(reason.size() - 6) == "-error") {
      status |= PRINTER_STATUS_ERROR;
    }
  }
  return status;
}

CupsQueue QueueOf(const Attributes& printer) {
  CupsQueue queue;
  queue.queue = printer.name;
  Printer& p = queue.printer;
  p.driver = printer.make_and_model;
  p.comment = printer.info;
  p.location = printer.location;
  p.status = StatusOf(printer.state, printer.reasons);
  p.name = printer.name;
  if (std::optional<RemoteQueue> remote = RemoteQueueOf(printer.device_uri)) {
    // The queue keeps the name users see in lpstat; the other server's queue
    // is its connection, as a port "\\server\queue" and its share.
    p.port = "\\\\" + remote->server + "\\" + remote->queue;
    p.share = remote->queue;
    p.attributes = PRINTER_ATTRIBUTE_LOCAL;
    return queue;
  }
  p.share = printer.shared ? printer.name : "";
  p.attributes = PRINTER_ATTRIBUTE_LOCAL | (printer.shared ? PRINTER_ATTRIBUTE_SHARED : 0);
  PortSettings port = PortOfDeviceUri(printer.device_uri);
  p.port = port.name;
  if (!port.name.empty()) queue.port = std::move(port);
  return queue;
}

// LPDEST, then PRINTER ("lp" there means no choice), as CUPS clients read them.
std::optional<std::string> EnvironmentDefault() {
  if (const char* lpdest = std::getenv("LPDEST"); lpdest != nullptr && *lpdest != '\0') {
    return std::string(lpdest);
  }
  const char* printer = std::getenv("PRINTER");
  if (printer != nullptr && *printer != '\0' && std::string_view(printer) != "lp") {
    return std::string(printer);
  }
  return std::nullopt;
}

std::string ServerDefault(CupsConnection& connection) {
  static const char* const kName[] = {"printer-name"};
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                kName);
  IppResponse response = connection.Do(request);
  ipp_attribute_t* name =
      response ? ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME) : nullptr;
  return name != nullptr ? TextOf(name) : "";
}

std::string DefaultQueue(CupsConnection& connection, const std::vector<CupsQueue>& queues) {
  const auto known = [&queues](std::string_view name) {
    return std::any_of(queues.begin(), queues.end(), [name](const CupsQueue& queue) {
      return win32::EqualsNoCase(queue.queue, name);
    });
  };
  std::optional<std::string> chosen = EnvironmentDefault();
  if (chosen) chosen = chosen->substr(0, chosen->find('/'));
  if (!chosen || !known(*chosen)) chosen = LpoptionsDefault(known);
  if (!chosen) chosen = ServerDefault(connection);
  for (const CupsQueue& queue : queues) {
    if (win32::EqualsNoCase(queue.queue, *chosen)) return queue.queue;
  }
  return {};
}

// libcups opens client.conf and reads it to the end without a limit: a
// FIFO there would hold the caller for good, so the files are looked at
// first. Why they cannot be read, when one cannot.
std::optional<std::string> UnreadableClientConf() {
  for (const std::string& path : CupsFilePaths("client.conf")) {
    Result<std::string> text = ReadCupsFile(path);
    if (!text) return text.error().message;
  }
  return std::nullopt;
}

// A name from the server as one trace line can show it.
std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      shown += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    shown += escaped;
  }
  return shown;
}

// libcups keeps data per thread whose destructor lives in libcups: once a
// thread used it, it must stay loaded for the process, even when the
// library that brought it in goes.
void KeepCupsLoaded() {
  static std::once_flag once;
  std::call_once(once, [] {
    win32::Library(win32::ModulePathOf(reinterpret_cast<const void*>(&cupsServer))).release();
  });
}

}  // namespace

CupsQueues ReadCupsQueues() {
  KeepCupsLoaded();
  if (std::optional<std::string> refused = UnreadableClientConf()) {
    Trace("spooler: no CUPS printers: %s", refused->c_str());
    return {};
  }
  const Clock::time_point start = Clock::now();
  cupsSetServer(nullptr);  // CUPS_SERVER and client.conf as they are now
  cupsSetPasswordCB2(NoPassword, nullptr);
  const std::string host = cupsServer();
  const int port = ippPort();
  const std::string server = host[0] == '/' ? host : host + ":" + std::to_string(port);
  if (Quiet(server, start)) return {};
  std::unique_ptr<CupsConnection> connection =
      CupsConnection::Open(host, port, start + kCupsLimit);
  if (!connection) {
    Trace("spooler: no CUPS printers: no server answers at %s", server.c_str());
    return {};
  }
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kRequested)), nullptr, kRequested);
  IppResponse response = connection->Do(request);
  if (connection->Expired()) {
    MakeQuiet(server, Clock::now() + kCupsQuietTime);
    Trace("spooler: no CUPS printers: %s did not answer within %lld s", server.c_str(),
          static_cast<long long>(kCupsLimit.count()));
    return {};
  }
  if (!response && !connection->failure().empty()) {
    Trace("spooler: no CUPS printers: %s", connection->failure().c_str());
    return {};
  }
  CupsQueues result;
  for (const Attributes& printer : PrintersOf(response.get())) {
    if (!IsCupsQueueName(printer.name)) {
      Trace("spooler: CUPS queue \"%s\" left out: not a name CUPS accepts",
            Shown(printer.name).c_str());
      continue;
    }
    result.queues.push_back(QueueOf(printer));
  }
  if (!result.queues.empty()) result.default_queue = DefaultQueue(*connection, result.queues);
  return result;
}

}  // namespace mfd::spooler
