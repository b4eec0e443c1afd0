// WinInet's FTP calls on libcurl. A connection handle owns one curl easy
// handle: curl keeps the logged-in control connection in that handle's
// connection cache, so the login made by InternetConnect serves the later
// searches and downloads, and a dropped connection is made again by the
// next call. Every open handle is listed, so a stale or foreign handle is
// refused instead of followed. One thread uses a handle at a time.
//
// Every request is bounded: its reply is held in memory only up to the
// transfer limit and the whole request, reconnection included, ends by the
// transfer deadline, so a server that sends without end or drips a byte at
// a time cannot exhaust memory or hold the caller. Why the thread's last
// request failed is kept for InternetGetLastResponseInfo.

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "platform/ftp/internet.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/private_file.h"
#include "platform/win32/trace.h"

struct InternetHandle {
  enum class Kind { kSession, kConnection, kFind };
  explicit InternetHandle(Kind k) : kind(k) {}
  virtual ~InternetHandle() = default;
  const Kind kind;
};

namespace {

constexpr DWORD kDefaultConnectTimeoutMs = 60000;
constexpr DWORD kDefaultConnectRetries = 5;
constexpr long kSilenceLimitSeconds = 60;
// Book files are a few kilobytes; a listing of a device folder less.
constexpr std::uint64_t kDefaultTransferLimitBytes = std::uint64_t{8} << 20;
// As long as the silence tolerated: a request to a device on the local
// network that has not ended by then will not end.
constexpr std::uint64_t kDefaultTransferSeconds = kSilenceLimitSeconds;
// A day: a longer deadline is a mistyped one.
constexpr std::uint64_t kMaxTransferSeconds = 24 * 60 * 60;
constexpr std::chrono::milliseconds kClockSlack{100};
constexpr std::size_t kNameLimit = sizeof(WIN32_FIND_DATAA{}.cFileName) - 1;

struct Settings {
  DWORD connect_timeout_ms = kDefaultConnectTimeoutMs;
  DWORD connect_retries = kDefaultConnectRetries;
  bool direct = false;
};

struct Session : InternetHandle {
  Session() : InternetHandle(Kind::kSession) {}
  Settings settings;
};

using CurlPtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

struct Connection : InternetHandle {
  Connection() : InternetHandle(Kind::kConnection), curl(nullptr, curl_easy_cleanup) {}
  std::string base_url;  // ftp://host:port/
  CurlPtr curl;
  char curl_error[CURL_ERROR_SIZE] = {};  // curl's CURLOPT_ERRORBUFFER
};

struct Find : InternetHandle {
  Find() : InternetHandle(Kind::kFind) {}
  std::vector<std::string> names;
  std::size_t next = 0;
};

// Why the thread's last request failed (InternetGetLastResponseInfo).
struct LastResponse {
  DWORD error = 0;
  std::string text;
};
thread_local LastResponse t_last_response;

std::mutex g_handles_mutex;
std::unordered_set<InternetHandle*>& OpenHandles() {
  static auto* handles = new std::unordered_set<InternetHandle*>;
  return *handles;
}

HINTERNET Register(std::unique_ptr<InternetHandle> handle) {
  const std::lock_guard lock(g_handles_mutex);
  OpenHandles().insert(handle.get());
  return handle.release();
}

// The open handle of kind T, or null with the last error set.
template <class T>
T* Lookup(HINTERNET handle, InternetHandle::Kind kind) {
  const std::lock_guard lock(g_handles_mutex);
  if (handle == nullptr || OpenHandles().count(handle) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (handle->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return static_cast<T*>(handle);
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

DWORD ErrorFor(CURLcode code) {
  switch (code) {
    case CURLE_LOGIN_DENIED:
      return ERROR_INTERNET_INCORRECT_PASSWORD;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_URL_MALFORMAT:
      return ERROR_INVALID_PARAMETER;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_QUOTE_ERROR:
      return ERROR_INTERNET_EXTENDED_ERROR;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

// The number 1..`max` the environment variable `name` holds in decimal;
// nullopt when it is unset or empty, and when it holds anything else
// (traced: a mistyped setting should not pass unseen).
std::optional<std::uint64_t> NumberSetting(const char* name, std::uint64_t max) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE || value < 1 || value > max) {
    mfd::Trace("ftp: %s=\"%s\" is not a number from 1 to %llu, the default applies", name, text,
               static_cast<unsigned long long>(max));
    return std::nullopt;
  }
  return value;
}

// The FTP port: FTP_SERVER_PORT when it names one.
INTERNET_PORT PortFor(INTERNET_PORT asked) {
  return static_cast<INTERNET_PORT>(NumberSetting("FTP_SERVER_PORT", 65535).value_or(asked));
}

// How much one request may bring and how long it may take; read at each
// request, so a change of the environment applies to the next one.
struct TransferLimits {
  std::size_t bytes;
  std::chrono::seconds time;
};

TransferLimits CurrentLimits() {
  return {static_cast<std::size_t>(NumberSetting("FTP_MAX_TRANSFER_BYTES", SIZE_MAX)
                                       .value_or(kDefaultTransferLimitBytes)),
          std::chrono::seconds(NumberSetting("FTP_TRANSFER_TIMEOUT_S", kMaxTransferSeconds)
                                   .value_or(kDefaultTransferSeconds))};
}

// A reply body held in memory up to a limit.
struct Sink {
  enum class Stop { kNone, kTooLarge, kNoMemory };
  std::string* body;
  std::size_t limit;
  Stop stop = Stop::kNone;
};

// curl's write callback: C code calls it, so nothing may be thrown from
// here. Taking fewer bytes than offered ends the transfer with
// CURLE_WRITE_ERROR; `stop` says why.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;  // curl passes size 1
  if (bytes > sink->limit - sink->body->size()) {
    sink->stop = Sink::Stop::kTooLarge;
    return 0;
  }
  try {
    sink->body->append(data, bytes);
  } catch (...) {
    sink->stop = Sink::Stop::kNoMemory;
    return 0;
  }
  return bytes;
}

// A host name, an IPv4 address or an IPv6 address (bracketed in the URL);
// anything that could change the URL's meaning is refused.
std::optional<std::string> UrlHost(std::string_view server) {
  if (server.empty()) return std::nullopt;
  const bool v6 = server.find(':') != std::string_view::npos;
  for (char c : server) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_' || (v6 && c == ':');
    if (!plain) return std::nullopt;
  }
  return v6 ? "[" + std::string(server) + "]" : std::string(server);
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Wildcards `*` and `?`, ASCII case ignored.
bool Matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || mfd::win32::LowerAscii(pattern[p]) ==
                                         mfd::win32::LowerAscii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void SetCommonOptions(CURL* curl, const Settings& settings, bool passive) {
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kSilenceLimitSeconds);
  curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kSilenceLimitSeconds * 1000);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kSilenceLimitSeconds);
  if (settings.direct) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Active mode: the server connects back to the address of the control
  // connection.
  if (!passive) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
}

// How a request ended: curl's code and the last error the call sets when
// it fails.
struct Outcome {
  CURLcode code;
  DWORD error;
};

// The outcome, noted as the thread's last response (InternetGetLastResponseInfo).
Outcome Noted(CURLcode code, DWORD error, std::string text) {
  t_last_response.error = error;
  t_last_response.text = std::move(text);
  return {code, error};
}

// A request's outcome told in this layer's words where a limit of its own
// ended it, else in curl's.
Outcome Explained(CURLcode code, Sink::Stop stop, const TransferLimits& limits,
                  std::chrono::steady_clock::duration elapsed, const char* curl_error) {
  if (code == CURLE_OK) return Noted(code, 0, "");
  if (stop == Sink::Stop::kTooLarge) {
    return Noted(code, ERROR_FILE_TOO_LARGE,
                 "the transfer exceeded the limit of " + std::to_string(limits.bytes) +
                     " bytes (FTP_MAX_TRANSFER_BYTES)");
  }
  if (stop == Sink::Stop::kNoMemory) {
    return Noted(code, ERROR_NOT_ENOUGH_MEMORY, "no memory for the transfer");
  }
  // curl counts whole milliseconds and may end a moment before the deadline.
  if (code == CURLE_OPERATION_TIMEDOUT && elapsed + kClockSlack >= limits.time) {
    return Noted(code, ERROR_INTERNET_TIMEOUT,
                 "the transfer did not end within its limit of " +
                     std::to_string(limits.time.count()) + " s (FTP_TRANSFER_TIMEOUT_S)");
  }
  return Noted(code, ErrorFor(code), *curl_error != '\0' ? curl_error : curl_easy_strerror(code));
}

// One request on the connection within the current limits; the reply body
// goes to `body`.
Outcome Perform(Connection& connection, const std::string& url, bool nobody, bool list_only,
                bool text, std::string* body) {
  const TransferLimits limits = CurrentLimits();
  Sink sink{body, limits.bytes};
  CURL* curl = connection.curl.get();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, nobody ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, list_only ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, text ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::chrono::milliseconds(limits.time).count()));
  connection.curl_error[0] = '\0';
  const auto start = std::chrono::steady_clock::now();
  const CURLcode code = curl_easy_perform(curl);
  return Explained(code, sink.stop, limits, std::chrono::steady_clock::now() - start,
                   connection.curl_error);
}

std::vector<std::string> ListingNames(const std::string& listing) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string name = listing.substr(start, end - start);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty() && name.size() <= kNameLimit) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

void FillFindData(const std::string& name, LPWIN32_FIND_DATA data) {
  *data = WIN32_FIND_DATAA{};
  data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  std::memcpy(data->cFileName, name.data(), name.size());
}

DWORD LocalWriteError(const mfd::Error& error) {
  return error.kind == mfd::ErrorKind::kInvalidArgument ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
}

}  // namespace

HINTERNET InternetOpen(LPCSTR, DWORD access_type, LPCSTR proxy, LPCSTR, DWORD) {
  if (proxy != nullptr && *proxy != '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  InitCurlOnce();
  auto session = std::make_unique<Session>();
  session->settings.direct = access_type == INTERNET_OPEN_TYPE_DIRECT;
  return Register(std::move(session));
}

BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  auto* session = Lookup<Session>(handle, InternetHandle::Kind::kSession);
  if (session == nullptr) return FALSE;
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_CONNECT_RETRIES) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  if (buffer == nullptr || length != sizeof(DWORD)) {
    SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
    return FALSE;
  }
  DWORD value = 0;
  std::memcpy(&value, buffer, sizeof value);
  (option == INTERNET_OPTION_CONNECT_TIMEOUT ? session->settings.connect_timeout_ms
                                             : session->settings.connect_retries) = value;
  return TRUE;
}

HINTERNET InternetConnect(HINTERNET handle, LPCSTR server, INTERNET_PORT port, LPCSTR user,
                          LPCSTR password, DWORD service, DWORD flags, DWORD_PTR) {
  auto* session = Lookup<Session>(handle, InternetHandle::Kind::kSession);
  if (session == nullptr) return nullptr;
  const std::optional<std::string> host = UrlHost(server != nullptr ? server : "");
  if (service != INTERNET_SERVICE_FTP || !host ||
      (user != nullptr && HasLineBreakOrNul(user)) ||
      (password != nullptr && HasLineBreakOrNul(password))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->curl.reset(curl_easy_init());
  if (!connection->curl) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  CURL* curl = connection->curl.get();
  SetCommonOptions(curl, session->settings, (flags & INTERNET_FLAG_PASSIVE) != 0);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, connection->curl_error);
  if (user != nullptr && *user != '\0') {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password != nullptr ? password : "");
  }
  const INTERNET_PORT used = PortFor(port == 0 ? INTERNET_DEFAULT_FTP_PORT : port);
  connection->base_url = "ftp://" + *host + ":" + std::to_string(used) + "/";
  // Log in now: a refused account and an unreachable server are told apart
  // here, as WinInet tells them.
  Outcome login{};
  for (DWORD attempt = 0;; ++attempt) {
    std::string ignored;
    login = Perform(*connection, connection->base_url, true, false, false, &ignored);
    const bool unreachable =
        login.code == CURLE_COULDNT_CONNECT || login.code == CURLE_OPERATION_TIMEDOUT;
    if (!unreachable || attempt >= session->settings.connect_retries) break;
  }
  if (login.code != CURLE_OK) {
    SetLastError(login.error);
    return nullptr;
  }
  return Register(std::move(connection));
}

HINTERNET FtpFindFirstFile(HINTERNET handle, LPCSTR pattern, LPWIN32_FIND_DATA data, DWORD,
                           DWORD_PTR) {
  auto* connection = Lookup<Connection>(handle, InternetHandle::Kind::kConnection);
  if (connection == nullptr) return nullptr;
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string listing;
  const Outcome listed = Perform(*connection, connection->base_url, false, true, true, &listing);
  // Some servers answer an empty folder's listing with 550.
  if (listed.code != CURLE_OK && listed.code != CURLE_REMOTE_FILE_NOT_FOUND) {
    SetLastError(listed.error);
    return nullptr;
  }
  const std::string_view wanted = pattern != nullptr && *pattern != '\0' ? pattern : "*";
  auto find = std::make_unique<Find>();
  for (std::string& name : ListingNames(listing)) {
    if (Matches(wanted, name)) find->names.push_back(std::move(name));
  }
  if (find->names.empty()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return nullptr;
  }
  FillFindData(find->names[0], data);
  find->next = 1;
  return Register(std::move(find));
}

BOOL InternetFindNextFile(HINTERNET handle, LPVOID data) {
  auto* find = Lookup<Find>(handle, InternetHandle::Kind::kFind);
  if (find == nullptr) return FALSE;
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (find->next >= find->names.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  FillFindData(find->names[find->next++], static_cast<LPWIN32_FIND_DATA>(data));
  return TRUE;
}

BOOL FtpGetFile(HINTERNET handle, LPCSTR remote, LPCSTR local, BOOL fail_if_exists, DWORD,
                DWORD flags, DWORD_PTR) {
  auto* connection = Lookup<Connection>(handle, InternetHandle::Kind::kConnection);
  if (connection == nullptr) return FALSE;
  if (remote == nullptr || *remote == '\0' || HasLineBreakOrNul(remote) || local == nullptr ||
      *local == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::error_code error;
  if (fail_if_exists && std::filesystem::symlink_status(local, error).type() !=
                            std::filesystem::file_type::not_found) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  // Each path segment escaped, so a name's own characters never change the
  // request ("#", "?", "%" and blanks reach the server as they stand).
  std::string path;
  std::string_view rest = remote;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(connection->curl.get(), segment.data(), static_cast<int>(segment.size())),
        curl_free);
    if (!escaped) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    path += escaped.get();
    if (slash == std::string_view::npos) break;
    path += '/';
    rest.remove_prefix(slash + 1);
  }
  std::string body;
  const bool text = (flags & FTP_TRANSFER_TYPE_ASCII) != 0 && (flags & FTP_TRANSFER_TYPE_BINARY) == 0;
  const Outcome got = Perform(*connection, connection->base_url + path, false, false, text, &body);
  if (got.code != CURLE_OK) {
    SetLastError(got.error);
    return FALSE;
  }
  if (auto written = mfd::win32::WritePrivateFile(local, body); !written) {
    SetLastError(LocalWriteError(written.error()));
    return FALSE;
  }
  return TRUE;
}

BOOL InternetGetLastResponseInfo(LPDWORD error, LPSTR buffer, LPDWORD length) {
  if (error == nullptr || length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string& text = t_last_response.text;
  if (buffer == nullptr || *length <= text.size()) {
    *length = static_cast<DWORD>(text.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  *error = t_last_response.error;
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  {
    const std::lock_guard lock(g_handles_mutex);
    if (handle == nullptr || OpenHandles().erase(handle) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  delete handle;
  return TRUE;
}
