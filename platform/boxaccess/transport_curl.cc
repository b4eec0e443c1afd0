// The exchange runs on libcurl's multi interface so the calling thread
// wakes every 20 ms: that is where a cancel is seen and where the two
// time limits are checked. The caller's time-out counts from the last byte
// received, as the device may send a large page slowly. A device that
// sends a byte now and then never reaches it, so each reply also has an
// overall deadline: twice the time-out (connecting, then the device's
// first byte, may each take one time-out), at least 5 s so that a short
// time-out still lets a live device finish a listing, and then one more
// second for each 16 KiB of body received. So a page keeps coming as long
// as the link carries 16 KiB a second on average, a trickle ends at the
// first part, and no peer holds a call longer than that plus the body
// limit at 16 KiB a second.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "platform/base/shared_counter.h"
#include "platform/boxaccess/reply_decoder.h"
#include "platform/boxaccess/transport.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"

namespace mfd::boxaccess {
namespace {

using Clock = std::chrono::steady_clock;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// This thread's curl handles. The multi handle keeps the connections
// curl keeps open, so a device that keeps one open is asked again on it,
// and one that closed it gets a new one. Rebuilt after a fork: a child
// must not speak on its parent's connections.
class ThreadHandles {
 public:
  static ThreadHandles& Mine() {
    thread_local ThreadHandles handles;
    if (handles.process_ != getpid()) handles.Make();
    return handles;
  }

  CURL* easy() const { return easy_.get(); }
  CURLM* multi() const { return multi_.get(); }

 private:
  void Make() {
    easy_.reset(curl_easy_init());
    multi_.reset(curl_multi_init());
    if (multi_) curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, kKeptConnections);
    process_ = getpid();
  }

  static constexpr long kKeptConnections = 4;
  // The multi handle goes last: it holds the connections.
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::unique_ptr<CURL, EasyDeleter> easy_;
  pid_t process_ = 0;
};

// The thread's easy handle in its multi handle for one exchange; taken
// out and its options cleared when the exchange ends. An exchange cut
// short (cancel, time-out) leaves its connection closed.
class Lease {
 public:
  Lease(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {}
  ~Lease() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    curl_easy_reset(easy_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  void Add() { added_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK; }

 private:
  CURLM* multi_;
  CURL* easy_;
  bool added_ = false;
};

struct Receiver {
  CURL* easy = nullptr;
  const Transfer* transfer = nullptr;
  Reply* reply = nullptr;
  Clock::time_point last_activity;
  bool too_large = false;
  bool no_memory = false;
  bool sized = false;
  int reported = -1;

  void Report(int percent) {
    if (percent <= reported) return;
    reported = percent;
    if (transfer->progress) mfd::SharedCounter::Store(transfer->progress, percent);
    if (transfer->progress_event) SetEvent(transfer->progress_event);
  }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  std::size_t bytes = size * count;
  receiver->last_activity = Clock::now();
  curl_off_t total = -1;
  curl_easy_getinfo(receiver->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  ReplyBody& body = receiver->reply->body;
  const std::size_t limit = receiver->transfer->body_limit;
  // A reply that announces more than the limit ends at its first bytes.
  const bool announced_too_large = total > 0 && static_cast<std::uint64_t>(total) > limit;
  if (announced_too_large || body.size() + bytes > limit) {
    receiver->too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  // The whole announced body at once: it arrives without moving.
  if (!receiver->sized && total > 0 && !body.Reserve(static_cast<std::size_t>(total))) {
    receiver->no_memory = true;
    return 0;
  }
  receiver->sized = true;
  if (!body.Append(data, bytes, limit)) {
    receiver->no_memory = true;
    return 0;
  }
  if (total > 0) {
    auto done = static_cast<curl_off_t>(body.size());
    // 100 only once the exchange has finished.
    receiver->Report(static_cast<int>(std::min<curl_off_t>(99, done * 100 / total)));
  }
  return bytes;
}

std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user) {
  static_cast<Receiver*>(user)->last_activity = Clock::now();
  return size * count;
}

DWORD CodeOf(CURLcode result) {
  switch (result) {
    case CURLE_OK:
      return 0;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_WRITE_ERROR:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default:
      return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// Slower than any link an office device sits on (128 kbit/s).
constexpr std::size_t kFloorBytesPerSecond = 16 << 10;

constexpr std::chrono::milliseconds kLeastOverall{5000};

// The moment a reply that began at `started` and has delivered `received`
// body bytes has run out of time.
Clock::time_point OverallDeadline(Clock::time_point started, std::chrono::milliseconds timeout,
                                  std::size_t received) {
  auto credit = std::chrono::milliseconds(received * 1000 / kFloorBytesPerSecond);
  return started + std::max<std::chrono::milliseconds>(2 * timeout, kLeastOverall) + credit;
}

bool Cancelled(const Transfer& transfer) {
  return transfer.cancel && WaitForSingleObject(transfer.cancel, 0) == WAIT_OBJECT_0;
}

bool ValidHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '-';
  });
}

unsigned SettingOr(const char* name, unsigned fallback, unsigned limit) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value == 0 || value > limit) return fallback;
  return static_cast<unsigned>(value);
}

}  // namespace

DWORD EndpointOf(const BOX_CONNECTION_CONTEXT& context, Endpoint* out) {
  const char* end = static_cast<const char*>(std::memchr(context.address, '\0', sizeof context.address));
  if (!end) return ERROR_INVALID_PARAMETER;
  std::string host(context.address, end);
  if (!ValidHost(host) || context.port == 0 || context.port > 65535) return ERROR_INVALID_PARAMETER;
  const char* id_end = static_cast<const char*>(std::memchr(context.client_id, '\0', sizeof context.client_id));
  out->host = std::move(host);
  out->port = SettingOr("BOX_SERVICE_PORT", context.port, 65535);
  unsigned timeout = context.timeout_ms == 0 ? 60000 : context.timeout_ms;
  out->timeout_ms = std::min(timeout, SettingOr("BOX_SERVICE_TIMEOUT_MS", timeout, timeout));
  out->client_id = id_end ? std::string(context.client_id, id_end) : std::string();
  return 0;
}

DWORD OpenEndpoint(const BOX_CONNECTION_CONTEXT* context, Endpoint* out) {
  if (!context) return ERROR_INVALID_PARAMETER;
  if (context->open_marker != kOpenMarker) return ERROR_INVALID_HANDLE;
  return EndpointOf(*context, out);
}

std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

DWORD Exchange(const Endpoint& endpoint, const Request& request, const Transfer& transfer,
               Reply* reply) {
  InitCurlOnce();
  if (Cancelled(transfer)) return ERROR_CANCELLED;
  ThreadHandles& handles = ThreadHandles::Mine();
  CURL* e = handles.easy();
  CURLM* multi = handles.multi();
  if (!e || !multi) return ERROR_NOT_ENOUGH_MEMORY;

  std::string url = "http://" + endpoint.host + ":" + std::to_string(endpoint.port) + request.target;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add_header = [&](const std::string& line) {
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  add_header("X-Box-Client: " + Escape(endpoint.client_id));
  // The service keeps texts in UTF-8; the caller's are ANSI.
  if (request.password) add_header("X-Box-Password: " + Escape(win32::FromAnsi(request.password)));
  add_header("Expect:");

  Receiver receiver;
  receiver.easy = e;
  receiver.transfer = &transfer;
  receiver.reply = reply;
  receiver.last_activity = Clock::now();
  receiver.Report(0);

  Lease lease(multi, e);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(endpoint.timeout_ms));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &receiver);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &receiver);
  if (std::string_view(request.method) == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
  }

  lease.Add();
  const auto timeout = std::chrono::milliseconds(endpoint.timeout_ms);
  const Clock::time_point started = Clock::now();
  DWORD code = 0;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = ERROR_INTERNET_CONNECTION_ABORTED;
      break;
    }
    int queued = 0;
    if (CURLMsg* message = curl_multi_info_read(multi, &queued);
        message && message->msg == CURLMSG_DONE) {
      code = receiver.too_large   ? ERROR_HTTP_INVALID_SERVER_RESPONSE
             : receiver.no_memory ? ERROR_NOT_ENOUGH_MEMORY
                                  : CodeOf(message->data.result);
      break;
    }
    if (Cancelled(transfer)) {
      code = ERROR_CANCELLED;
      break;
    }
    Clock::time_point now = Clock::now();
    if (now - receiver.last_activity > timeout ||
        now > OverallDeadline(started, timeout, reply->body.size())) {
      code = ERROR_INTERNET_TIMEOUT;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, 20, nullptr);
  }
  if (code != 0) return code;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply->status);
  return 0;
}

DWORD StatusCode(const Reply& reply) {
  if (reply.status >= 200 && reply.status < 300) return 0;
  auto code = DecodeFailureCode(reply.body);
  return code ? *code : ERROR_HTTP_INVALID_SERVER_RESPONSE;
}

}  // namespace mfd::boxaccess
