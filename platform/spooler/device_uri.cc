// Device URI -> port. The rules, by scheme:
//   socket://host[:port]        Standard TCP/IP, raw, port 9100 by default
//   lpd://host[:port]/queue     Standard TCP/IP, LPR, port 515 by default
//   ipp://, ipps://             AIPP port, "Url" the URI
//   http://, https://           Internet Print Provider port, "Url" the URI
//   any other scheme            a local port named "<SCHEME>:" ("USB:",
//                               "FILE:", "PARALLEL:", "SERIAL:")
// The network ports are named by the URI itself (credentials removed), so
// that two queues on one host but different ports or queues keep apart.

#include "platform/spooler/device_uri.h"

#include <cups/http.h>

#include <array>
#include <cstdlib>

#include "platform/win32/ascii.h"

namespace mfd::spooler {
namespace {

enum class PortKind { kRaw, kLpr, kIpp, kInternet };

struct Rule {
  std::string_view scheme;
  PortKind kind;
};

constexpr Rule kRules[] = {
    {"socket", PortKind::kRaw}, {"lpd", PortKind::kLpr},       {"ipp", PortKind::kIpp},
    {"ipps", PortKind::kIpp},   {"http", PortKind::kInternet}, {"https", PortKind::kInternet},
};

constexpr int kRawPort = 9100;
constexpr int kLprPort = 515;

// The parts of a URI libcups finds; nullopt when it cannot split it.
struct UriParts {
  std::string scheme;
  std::string host;
  int port = 0;
  std::string resource;
};

std::optional<UriParts> Split(std::string_view uri) {
  std::array<char, 32> scheme{};
  std::array<char, 256> user{};
  std::array<char, 256> host{};
  std::array<char, 1024> resource{};
  int port = 0;
  const std::string text(uri);
  if (httpSeparateURI(HTTP_URI_CODING_MOST, text.c_str(), scheme.data(), scheme.size(),
                      user.data(), user.size(), host.data(), host.size(), &port,
                      resource.data(), resource.size()) < HTTP_URI_STATUS_OK) {
    return std::nullopt;
  }
  return UriParts{win32::LowerAscii(scheme.data()), host.data(), port, resource.data()};
}

// The scheme before the first ":" (empty when there is none).
std::string SchemeOf(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  return win32::LowerAscii(uri.substr(0, colon));
}

bool IsIpv4(std::string_view host) {
  int parts = 0;
  std::size_t at = 0;
  while (at <= host.size()) {
    std::size_t dot = host.find('.', at);
    if (dot == std::string_view::npos) dot = host.size();
    const std::string_view part = host.substr(at, dot - at);
    if (part.empty() || part.size() > 3 ||
        part.find_first_not_of("0123456789") != std::string_view::npos ||
        std::atoi(std::string(part).c_str()) > 255) {
      return false;
    }
    ++parts;
    at = dot + 1;
  }
  return parts == 4;
}

// "/queue?opts" -> "queue".
std::string QueueOf(std::string_view resource) {
  std::string_view queue = resource.substr(0, resource.find('?'));
  while (!queue.empty() && queue.front() == '/') queue.remove_prefix(1);
  return std::string(queue);
}

PortSettings TcpPort(std::string name, const UriParts& parts, PortKind kind) {
  const bool lpr = kind == PortKind::kLpr;
  const bool numeric = IsIpv4(parts.host);
  PortSettings port{std::move(name), kStandardTcpIpMonitor, {}, {}};
  port.texts = {{"HostName", numeric ? "" : parts.host},
                {"IPAddress", numeric ? parts.host : ""},
                {"Queue", lpr ? QueueOf(parts.resource) : ""}};
  const int number = parts.port > 0 ? parts.port : (lpr ? kLprPort : kRawPort);
  port.numbers = {{"PortNumber", static_cast<DWORD>(number)},
                  {"Protocol", lpr ? kProtocolLpr : kProtocolRaw}};
  return port;
}

}  // namespace

std::string WithoutCredentials(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || uri.substr(colon + 1, 2) != "//") return std::string(uri);
  const std::size_t start = colon + 3;
  // For libcups the authority ends at the first "/" only: a "#" or "?"
  // before the "@" is part of the password, and the user name and password
  // end at the first "@". A URI it cannot split (a bare "@" in the password
  // leaves no valid host after the first) loses all up to its last "@".
  const std::string_view authority = uri.substr(start, uri.find('/', start) - start);
  const std::size_t at = Split(uri) ? authority.find('@') : authority.rfind('@');
  if (at == std::string_view::npos) return std::string(uri);
  return std::string(uri.substr(0, start)) + std::string(uri.substr(start + at + 1));
}

PortSettings PortOfDeviceUri(std::string_view uri) {
  const std::string scheme = SchemeOf(uri);
  if (scheme.empty()) return {};
  for (const Rule& rule : kRules) {
    if (scheme != rule.scheme) continue;
    std::optional<UriParts> parts = Split(uri);
    if (!parts || parts->host.empty()) break;  // no host: a local port after all
    std::string name = WithoutCredentials(uri);
    switch (rule.kind) {
      case PortKind::kRaw:
      case PortKind::kLpr:
        return TcpPort(std::move(name), *parts, rule.kind);
      case PortKind::kIpp:
        return {name, kAippMonitor, {{"Url", name}}, {}};
      case PortKind::kInternet:
        return {name, kInternetProvider, {{"Url", name}}, {}};
    }
  }
  return {win32::UpperAscii(scheme) + ":", kLocalMonitor, {}, {}};
}

std::optional<RemoteQueue> RemoteQueueOf(std::string_view uri) {
  const std::string scheme = SchemeOf(uri);
  if (scheme != "ipp" && scheme != "ipps") return std::nullopt;
  std::optional<UriParts> parts = Split(uri);
  if (!parts || parts->host.empty()) return std::nullopt;
  for (std::string_view prefix : {"/printers/", "/classes/"}) {
    const std::string_view resource = parts->resource;
    if (resource.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string queue = QueueOf(resource.substr(prefix.size()));
    if (queue.empty() || queue.find('/') != std::string::npos) return std::nullopt;
    return RemoteQueue{parts->host, queue};
  }
  return std::nullopt;
}

}  // namespace mfd::spooler
