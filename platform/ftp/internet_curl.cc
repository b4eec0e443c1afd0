// WinInet's FTP calls on libcurl. A connection handle owns one curl easy
// handle: curl keeps the logged-in control connection in that handle's
// connection cache, so the login made by InternetConnect serves the later
// searches and downloads, and a dropped connection is made again by the
// next call. Every open handle is listed, so a stale or foreign handle is
// refused instead of followed. One thread uses a handle at a time.

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "platform/ftp/internet.h"
#include "platform/win32/ascii.h"
#include "platform/win32/error.h"
#include "platform/win32/private_file.h"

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
};

struct Find : InternetHandle {
  Find() : InternetHandle(Kind::kFind) {}
  std::vector<std::string> names;
  std::size_t next = 0;
};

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

std::size_t AppendTo(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The FTP port: FTP_SERVER_PORT when it names one.
INTERNET_PORT PortFor(INTERNET_PORT asked) {
  const char* text = std::getenv("FTP_SERVER_PORT");
  if (text == nullptr || *text == '\0') return asked;
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  if (*end != '\0' || port < 1 || port > 65535) return asked;
  return static_cast<INTERNET_PORT>(port);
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

// One request on the connection; the reply body goes to `body`.
CURLcode Perform(Connection& connection, const std::string& url, bool nobody, bool list_only,
                 bool text, std::string* body) {
  CURL* curl = connection.curl.get();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, nobody ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, list_only ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, text ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
  return curl_easy_perform(curl);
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
  if (user != nullptr && *user != '\0') {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password != nullptr ? password : "");
  }
  const INTERNET_PORT used = PortFor(port == 0 ? INTERNET_DEFAULT_FTP_PORT : port);
  connection->base_url = "ftp://" + *host + ":" + std::to_string(used) + "/";
  // Log in now: a refused account and an unreachable server are told apart
  // here, as WinInet tells them.
  CURLcode result = CURLE_OK;
  for (DWORD attempt = 0;; ++attempt) {
    std::string ignored;
    result = Perform(*connection, connection->base_url, true, false, false, &ignored);
    const bool unreachable = result == CURLE_COULDNT_CONNECT || result == CURLE_OPERATION_TIMEDOUT;
    if (!unreachable || attempt >= session->settings.connect_retries) break;
  }
  if (result != CURLE_OK) {
    SetLastError(ErrorFor(result));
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
  const CURLcode result = Perform(*connection, connection->base_url, false, true, true, &listing);
  // Some servers answer an empty folder's listing with 550.
  if (result != CURLE_OK && result != CURLE_REMOTE_FILE_NOT_FOUND) {
    SetLastError(ErrorFor(result));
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
  const CURLcode result = Perform(*connection, connection->base_url + path, false, false, text, &body);
  if (result != CURLE_OK) {
    SetLastError(ErrorFor(result));
    return FALSE;
  }
  if (auto written = mfd::win32::WritePrivateFile(local, body); !written) {
    SetLastError(LocalWriteError(written.error()));
    return FALSE;
  }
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
