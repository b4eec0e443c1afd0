// Snmp on net-snmp's single-session API.
//
// Every request opens a session of its own (one UDP socket), sends its PDU
// with snmp_sess_async_send and runs the session's read and time-out handling
// in a select loop until the answer, the last time-out or a hard deadline.
// Doing the loop here instead of snmp_sess_synch_response lets the callback
// refuse answers that carry the right request id but not our version or
// community: returning 0 keeps the request pending, so the wait goes on.
// Broadcast requests do not use a session: net-snmp encodes the request,
// which goes out once on a socket of our own with SO_BROADCAST, and every
// datagram that arrives before the window closes is decoded with snmp_parse
// and kept when it answers the request; recvfrom gives each sender.
//
// net-snmp keeps global state (session, request and message id counters,
// statistics) and, built without its reentrant option, guards none of it: a
// PDU's creation takes ids, sending and reading count statistics. So every
// net-snmp call of this file runs under one library lock; only the waits
// (select, poll) run without it, on the caller's thread.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/snmp/netsnmp_bridge.h"
#include "platform/snmp/snmp.h"

namespace mfd::snmp_internal {
namespace {

std::mutex g_library_lock;

// net-snmp keeps start-up state in globals that only snmp_shutdown frees, and
// shutting down is unsafe while another thread may still send. So once
// initialised, this layer (and net-snmp with it) stays loaded for the life of
// the process, even when the component that loaded it is unloaded.
void PinThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PinThisLibrary), &info) != 0 &&
      info.dli_fname != nullptr) {
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

bool InitializeOnce() {
  PinThisLibrary();
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
  // Nothing may be created on disk: the certificate index lives under the
  // persistent folder, which is pointed at something that cannot hold one.
  netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, "/dev/null");
  // No MIBs are read (OIDs are numeric), and nothing is logged: without an
  // enabled handler net-snmp would print to stderr instead.
  netsnmp_set_mib_directory("");
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_ERRORS, 0);
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
  snmp_disable_log();
  netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_EMERG);
  init_snmp("mfdsnmp");
  return true;
}

}  // namespace

bool EnsureLibraryInitialized() {
  static const bool initialized = InitializeOnce();
  return initialized;
}

bool IsOurAnswer(const netsnmp_pdu& pdu, long version, const OctetStr& community) {
  if (pdu.command != SNMP_MSG_RESPONSE || pdu.version != version) return false;
  if (pdu.community_len != community.len()) return false;
  return community.len() == 0 ||
         (pdu.community != nullptr &&
          std::memcmp(pdu.community, community.data(), community.len()) == 0);
}

namespace {

Vb ConvertVariable(const netsnmp_variable_list& var) {
  Vb vb;
  if (var.name != nullptr && var.name_length <= Oid::kMaxArcs) {
    std::vector<unsigned long> arcs(var.name, var.name + var.name_length);
    vb.set_oid(Oid(arcs.data(), static_cast<unsigned int>(arcs.size())));
  }
  const bool has_integer = var.val.integer != nullptr && var.val_len >= sizeof(long);
  switch (var.type) {
    case ASN_INTEGER:
      if (has_integer) {
        vb.set_raw(sNMP_SYNTAX_INT32, static_cast<std::uint32_t>(*var.val.integer), {}, {});
      }
      break;
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER:
      if (has_integer) {
        vb.set_raw(var.type, static_cast<std::uint32_t>(*var.val.integer), {}, {});
      }
      break;
    case ASN_OCTET_STR:
    case ASN_OPAQUE:
    case ASN_IPADDRESS: {
      std::vector<unsigned char> bytes;
      if (var.val.string != nullptr) bytes.assign(var.val.string, var.val.string + var.val_len);
      vb.set_raw(var.type, 0, std::move(bytes), {});
      break;
    }
    case ASN_OBJECT_ID:
      if (var.val.objid != nullptr) {
        std::size_t count = var.val_len / sizeof(oid);
        if (count <= Oid::kMaxArcs) {
          std::vector<unsigned long> arcs(var.val.objid, var.val.objid + count);
          Oid value(arcs.data(), static_cast<unsigned int>(arcs.size()));
          if (value.valid()) vb.set_raw(sNMP_SYNTAX_OID, 0, {}, std::move(value));
        }
      }
      break;
    case ASN_COUNTER64:
      if (var.val.counter64 != nullptr && var.val_len >= sizeof(counter64)) {
        std::uint64_t value = (std::uint64_t{var.val.counter64->high} << 32) |
                              (var.val.counter64->low & 0xFFFFFFFFu);
        vb.set_raw(sNMP_SYNTAX_CNTR64, value, {}, {});
      }
      break;
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW:
      vb.set_raw(var.type, 0, {}, {});
      break;
    default:
      break;  // NULL, or a syntax this layer does not read
  }
  return vb;
}

}  // namespace

Pdu ConvertAnswer(const netsnmp_pdu& pdu) {
  Pdu out;
  out.set_error_status(static_cast<int>(pdu.errstat));
  out.set_error_index(static_cast<int>(pdu.errindex));
  out.set_request_id(static_cast<unsigned long>(pdu.reqid));
  for (const netsnmp_variable_list* var = pdu.variables; var != nullptr;
       var = var->next_variable) {
    out += ConvertVariable(*var);
  }
  return out;
}

Result<Pdu> ParseAnswerDatagram(std::span<const std::uint8_t> datagram, long version,
                                const OctetStr& community) {
  EnsureLibraryInitialized();
  // snmp_parse needs a session for its version checks; one idle session that
  // never sends is kept for the process.
  static void* const parse_session = [] {
    netsnmp_session config;
    snmp_sess_init(&config);
    config.version = SNMP_VERSION_1;
    config.peername = const_cast<char*>("udp:127.0.0.1:9");
    std::lock_guard<std::mutex> lock(g_library_lock);
    return snmp_sess_open(&config);
  }();
  if (parse_session == nullptr) return MakeError(ErrorKind::kInternal, "no parse session");
  std::lock_guard<std::mutex> lock(g_library_lock);  // also guards the shared session
  netsnmp_session* session = snmp_sess_session(parse_session);
  session->version = version;

  std::vector<u_char> bytes(datagram.begin(), datagram.end());
  netsnmp_pdu* pdu = snmp_pdu_create(0);
  if (pdu == nullptr) return MakeError(ErrorKind::kInternal, "out of memory");
  int rc = snmp_parse(static_cast<struct session_list*>(parse_session), session, pdu,
                      bytes.data(), bytes.size());
  Result<Pdu> result = MakeError(ErrorKind::kMalformed, "datagram does not decode");
  if (rc == SNMPERR_SUCCESS) {
    if (IsOurAnswer(*pdu, version, community)) {
      result = ConvertAnswer(*pdu);
    } else {
      result = MakeError(ErrorKind::kNotFound, "not an answer for this request");
    }
  }
  snmp_free_pdu(pdu);
  return result;
}

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

unsigned short AgentPort() {
  const char* text = std::getenv("SNMP_AGENT_PORT");
  if (text == nullptr || *text == '\0') return 161;
  char* end = nullptr;
  long port = std::strtol(text, &end, 10);
  if (*end != '\0' || port < 1 || port > 65535) return 161;
  return static_cast<unsigned short>(port);
}

namespace {

// What a request's callback reports back to the loop.
struct Exchange {
  long version = SNMP_VERSION_1;
  OctetStr community;

  bool done = false;
  int status = SNMP_CLASS_TIMEOUT;
  Pdu answer;
};

int OnEvent(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  auto* exchange = static_cast<Exchange*>(magic);
  switch (operation) {
    case NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE:
      if (pdu == nullptr || !IsOurAnswer(*pdu, exchange->version, exchange->community)) {
        return 0;  // not ours: keep waiting
      }
      exchange->answer = ConvertAnswer(*pdu);
      exchange->status = SNMP_CLASS_SUCCESS;
      exchange->done = true;
      return 1;
    case NETSNMP_CALLBACK_OP_TIMED_OUT:
      exchange->status = SNMP_CLASS_TIMEOUT;
      exchange->done = true;
      return 1;
    case NETSNMP_CALLBACK_OP_SEND_FAILED:
    case NETSNMP_CALLBACK_OP_DISCONNECT:
      exchange->status = SNMP_CLASS_TL_FAILED;
      exchange->done = true;
      return 1;
    default:
      return 1;
  }
}

struct SessionCloser {
  void operator()(void* session) const {
    std::lock_guard<std::mutex> lock(g_library_lock);
    snmp_sess_close(session);
  }
};
using SessionPtr = std::unique_ptr<void, SessionCloser>;

struct FdSet {
  FdSet() { netsnmp_large_fd_set_init(&set, FD_SETSIZE); }
  ~FdSet() { netsnmp_large_fd_set_cleanup(&set); }
  FdSet(const FdSet&) = delete;
  FdSet& operator=(const FdSet&) = delete;
  netsnmp_large_fd_set set;
};

// How often a request with a stop asks it.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

enum class Wait { kEnded, kFailed, kStopped };

// Runs the session until the exchange is done, the deadline passes or
// `stop` (when given) says so.
Wait RunUntilDone(void* session, Exchange& exchange, Clock::time_point deadline,
                  const std::function<bool()>& stop) {
  FdSet fds;
  while (!exchange.done) {
    if (stop && stop()) return Wait::kStopped;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return Wait::kEnded;
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    timeval wait{static_cast<time_t>(left.count() / 1000000),
                 static_cast<suseconds_t>(left.count() % 1000000)};
    int numfds = 0;
    int block = 0;
    NETSNMP_LARGE_FD_ZERO(&fds.set);
    {
      std::lock_guard<std::mutex> lock(g_library_lock);
      snmp_sess_select_info2(session, &numfds, &fds.set, &wait, &block);
    }
    // With a stop, wake in time to ask it (a short wait then merely leads
    // to the session's time-out check, which does nothing early).
    const timeval poll{0, static_cast<suseconds_t>(
                              std::chrono::microseconds(kStopPoll).count())};
    if (stop && (wait.tv_sec > 0 || wait.tv_usec > poll.tv_usec)) wait = poll;
    int ready = netsnmp_large_fd_set_select(numfds, &fds.set, nullptr, nullptr, &wait);
    if (ready < 0 && errno != EINTR) return Wait::kFailed;
    std::lock_guard<std::mutex> lock(g_library_lock);
    if (ready > 0) {
      snmp_sess_read2(session, &fds.set);
    } else if (ready == 0) {
      snmp_sess_timeout(session);
    }
  }
  return Wait::kEnded;
}

}  // namespace

int CheckTarget(const SnmpTarget& target, const CTarget*& community_target) {
  community_target = dynamic_cast<const CTarget*>(&target);
  if (community_target == nullptr) return SNMP_CLASS_INVALID_TARGET;
  switch (target.address().get_type()) {
    case Address::type_ip:
    case Address::type_udp:
      return SNMP_CLASS_SUCCESS;
    case Address::type_ipx:
      return SNMP_CLASS_TL_UNSUPPORTED;
    case Address::type_invalid:
      break;
  }
  return SNMP_CLASS_INVALID_ADDRESS;
}

namespace {

// Adds one binding to a net-snmp request; false when net-snmp refuses it.
bool AddBinding(netsnmp_pdu* request, const Vb& vb, bool with_value) {
  const Oid& name = vb.get_oid();
  std::vector<oid> arcs(name.arcs().begin(), name.arcs().end());
  if (!with_value) {
    return snmp_pdu_add_variable(request, arcs.data(), arcs.size(), ASN_NULL, nullptr, 0) !=
           nullptr;
  }
  int syntax = vb.get_syntax();
  switch (syntax) {
    case sNMP_SYNTAX_INT32: {
      long value = static_cast<std::int32_t>(static_cast<std::uint32_t>(vb.raw_number()));
      return snmp_pdu_add_variable(request, arcs.data(), arcs.size(), ASN_INTEGER, &value,
                                   sizeof value) != nullptr;
    }
    case sNMP_SYNTAX_CNTR32:
    case sNMP_SYNTAX_GAUGE32:
    case sNMP_SYNTAX_TIMETICKS:
    case sNMP_SYNTAX_UINTEGER: {
      u_long value = static_cast<std::uint32_t>(vb.raw_number());
      return snmp_pdu_add_variable(request, arcs.data(), arcs.size(),
                                   static_cast<u_char>(syntax), &value, sizeof value) != nullptr;
    }
    case sNMP_SYNTAX_CNTR64: {
      counter64 value{vb.raw_number() >> 32, vb.raw_number() & 0xFFFFFFFFu};
      return snmp_pdu_add_variable(request, arcs.data(), arcs.size(), ASN_COUNTER64, &value,
                                   sizeof value) != nullptr;
    }
    case sNMP_SYNTAX_OCTETS:
    case sNMP_SYNTAX_OPAQUE:
    case sNMP_SYNTAX_IPADDR: {
      const std::vector<unsigned char>& bytes = vb.raw_bytes();
      if (syntax == sNMP_SYNTAX_IPADDR && bytes.size() != 4) return false;
      return snmp_pdu_add_variable(request, arcs.data(), arcs.size(),
                                   static_cast<u_char>(syntax), bytes.data(),
                                   bytes.size()) != nullptr;
    }
    case sNMP_SYNTAX_OID: {
      std::vector<oid> value(vb.raw_oid().arcs().begin(), vb.raw_oid().arcs().end());
      return snmp_pdu_add_variable(request, arcs.data(), arcs.size(), ASN_OBJECT_ID,
                                   value.data(), value.size() * sizeof(oid)) != nullptr;
    }
    case sNMP_SYNTAX_NULL:
      return snmp_pdu_add_variable(request, arcs.data(), arcs.size(), ASN_NULL, nullptr, 0) !=
             nullptr;
    default:
      return false;
  }
}

// Builds the net-snmp request; the error code when it cannot be built.
int BuildRequest(const Pdu& pdu, int command, netsnmp_pdu*& out) {
  if (pdu.get_vb_count() == 0) return SNMP_CLASS_INVALID_PDU;
  for (const Vb& vb : pdu.vbs()) {
    if (!vb.valid()) return SNMP_CLASS_INVALID_OID;
  }
  netsnmp_pdu* request = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_library_lock);  // takes request and message ids
    request = snmp_pdu_create(command);
  }
  if (request == nullptr) return SNMP_CLASS_RESOURCE_UNAVAIL;
  for (const Vb& vb : pdu.vbs()) {
    if (!AddBinding(request, vb, command == SNMP_MSG_SET)) {
      snmp_free_pdu(request);
      return SNMP_CLASS_INVALID_PDU;
    }
  }
  out = request;
  return SNMP_CLASS_SUCCESS;
}

std::string PeerName(const Address& address) {
  const auto& ip = address.ip_bytes();
  unsigned short port = address.port() != 0 ? address.port() : AgentPort();
  return "udp:" + std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." +
         std::to_string(ip[2]) + "." + std::to_string(ip[3]) + ":" + std::to_string(port);
}

int Exchange(int command, const Pdu& pdu, const SnmpTarget& target, Exchange& exchange,
             const std::function<bool()>& stop) {
  const CTarget* community_target = nullptr;
  int status = CheckTarget(target, community_target);
  if (status != SNMP_CLASS_SUCCESS) return status;
  netsnmp_pdu* request = nullptr;
  status = BuildRequest(pdu, command, request);
  if (status != SNMP_CLASS_SUCCESS) return status;

  std::string peer = PeerName(target.address());
  exchange.version = target.get_version() == version2c ? SNMP_VERSION_2c : SNMP_VERSION_1;
  exchange.community = command == SNMP_MSG_SET ? community_target->writecommunity()
                                               : community_target->readcommunity();
  long timeout_us = std::max<long>(1, static_cast<long>(target.get_timeout())) * 10000L;
  int retries = target.get_retry();

  netsnmp_session config;
  snmp_sess_init(&config);
  config.version = exchange.version;
  config.peername = peer.data();
  std::vector<u_char> community(exchange.community.data(),
                                exchange.community.data() + exchange.community.len());
  config.community = community.data();
  config.community_len = community.size();
  config.timeout = timeout_us;
  config.retries = retries;

  SessionPtr session;
  int sent = 0;
  {
    std::lock_guard<std::mutex> lock(g_library_lock);
    session.reset(snmp_sess_open(&config));
    if (session) sent = snmp_sess_async_send(session.get(), request, OnEvent, &exchange);
  }
  if (sent == 0) {
    snmp_free_pdu(request);
    return SNMP_CLASS_TL_FAILED;
  }
  // net-snmp ends the request after its retries; the deadline is a guard.
  Clock::time_point deadline = Clock::now() +
                               std::chrono::microseconds(timeout_us * (retries + 1)) +
                               std::chrono::seconds(2);
  switch (RunUntilDone(session.get(), exchange, deadline, stop)) {
    case Wait::kFailed: return SNMP_CLASS_TL_FAILED;
    case Wait::kStopped: return SNMP_CLASS_CANCELLED;  // closing the session drops the request
    case Wait::kEnded: break;
  }
  return exchange.done ? exchange.status : SNMP_CLASS_TIMEOUT;
}

int Request(int command, Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop) {
  struct Exchange exchange;
  int status = Exchange(command, pdu, target, exchange, mfd::snmp::WithThreadStop(stop));
  if (status != SNMP_CLASS_SUCCESS) return status;
  pdu = std::move(exchange.answer);
  return pdu.get_error_status() != SNMP_ERROR_SUCCESS ? pdu.get_error_status()
                                                      : SNMP_CLASS_SUCCESS;
}

struct Socket {
  explicit Socket(int fd) : fd(fd) {}
  ~Socket() {
    if (fd >= 0) close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd;
};

}  // namespace

// Encodes a GET for pdu as one datagram; the request id goes to request_id.
int EncodeGet(const Pdu& pdu, long version, const OctetStr& community, long& request_id,
              std::vector<std::uint8_t>& datagram) {
  netsnmp_pdu* request = nullptr;
  int status = BuildRequest(pdu, SNMP_MSG_GET, request);
  if (status != SNMP_CLASS_SUCCESS) return status;
  std::lock_guard<std::mutex> lock(g_library_lock);
  request->version = version;
  request->reqid = snmp_get_next_reqid();
  request_id = request->reqid;
  netsnmp_session config;
  snmp_sess_init(&config);
  config.version = version;
  std::vector<u_char> community_bytes(community.data(), community.data() + community.len());
  config.community = community_bytes.data();
  config.community_len = community_bytes.size();
  size_t size = 2048;
  size_t used = 0;
  auto* buffer = static_cast<u_char*>(malloc(size));
  int rc = buffer == nullptr ? -1 : snmp_build(&buffer, &size, &used, &config, request);
  snmp_free_pdu(request);
  if (rc == 0) {
    // Reverse encoding: the message ends the (possibly grown) buffer.
    datagram.assign(buffer + size - used, buffer + size);
  }
  free(buffer);
  return rc == 0 ? SNMP_CLASS_SUCCESS : SNMP_CLASS_INVALID_PDU;
}

namespace {

int Broadcast(const Pdu& pdu, const SnmpTarget& target, unsigned long window_ms,
              const std::function<bool(const BroadcastReply&)>& on_reply,
              const std::function<bool()>& stop) {
  const CTarget* community_target = nullptr;
  int status = CheckTarget(target, community_target);
  if (status != SNMP_CLASS_SUCCESS) return status;
  long version = target.get_version() == version2c ? SNMP_VERSION_2c : SNMP_VERSION_1;
  const OctetStr& community = community_target->readcommunity();
  long request_id = 0;
  std::vector<std::uint8_t> datagram;
  status = EncodeGet(pdu, version, community, request_id, datagram);
  if (status != SNMP_CLASS_SUCCESS) return status;

  Socket socket_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  int on = 1;
  // Sending to a broadcast address needs SO_BROADCAST (EACCES otherwise).
  if (socket_fd.fd < 0 ||
      setsockopt(socket_fd.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    return SNMP_CLASS_TL_FAILED;
  }
  const Address& address = target.address();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(address.port() != 0 ? address.port() : AgentPort());
  std::memcpy(&to.sin_addr, address.ip_bytes().data(), 4);
  if (sendto(socket_fd.fd, datagram.data(), datagram.size(), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
    return SNMP_CLASS_TL_FAILED;
  }

  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(window_ms);
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    if (stop && stop()) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd wait{socket_fd.fd, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left.count() + 1, 50)));
    if (ready < 0 && errno != EINTR) return SNMP_CLASS_TL_FAILED;
    if (ready <= 0) continue;
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    ssize_t n = recvfrom(socket_fd.fd, buffer.data(), buffer.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n <= 0 || from.sin_family != AF_INET) continue;
    Result<Pdu> answer = ParseAnswerDatagram(
        std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)), version,
        community);
    if (!answer.ok() || answer->get_request_id() != static_cast<unsigned long>(request_id)) {
      continue;  // not an answer to this request
    }
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    UdpAddress sender(text);
    sender.set_port(ntohs(from.sin_port));
    if (!on_reply(BroadcastReply{sender, std::move(*answer)})) break;
  }
  return SNMP_CLASS_SUCCESS;
}

}  // namespace
}  // namespace mfd::snmp_internal

using namespace mfd::snmp_internal;

Snmp::Snmp(int& status) : ready_(EnsureLibraryInitialized()) {
  status = ready_ ? SNMP_CLASS_SUCCESS : SNMP_CLASS_RESOURCE_UNAVAIL;
}

Snmp::~Snmp() = default;

int Snmp::get(Pdu& pdu, const SnmpTarget& target) { return get(pdu, target, {}); }

int Snmp::get_next(Pdu& pdu, const SnmpTarget& target) { return get_next(pdu, target, {}); }

int Snmp::set(Pdu& pdu, const SnmpTarget& target) { return set(pdu, target, {}); }

int Snmp::get(Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop) {
  return ready_ ? Request(SNMP_MSG_GET, pdu, target, stop) : SNMP_CLASS_RESOURCE_UNAVAIL;
}

int Snmp::get_next(Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop) {
  return ready_ ? Request(SNMP_MSG_GETNEXT, pdu, target, stop) : SNMP_CLASS_RESOURCE_UNAVAIL;
}

int Snmp::set(Pdu& pdu, const SnmpTarget& target, const std::function<bool()>& stop) {
  return ready_ ? Request(SNMP_MSG_SET, pdu, target, stop) : SNMP_CLASS_RESOURCE_UNAVAIL;
}

int Snmp::broadcast_get(const Pdu& pdu, const SnmpTarget& target, unsigned long window_ms,
                        std::vector<BroadcastReply>& replies, std::size_t max_replies) {
  auto full = [&] { return replies.size() >= max_replies; };
  return broadcast_get(
      pdu, target, window_ms,
      [&](const BroadcastReply& reply) {
        replies.push_back(reply);
        return !full();
      },
      full);
}

int Snmp::broadcast_get(const Pdu& pdu, const SnmpTarget& target, unsigned long window_ms,
                        const std::function<bool(const BroadcastReply&)>& on_reply,
                        const std::function<bool()>& stop) {
  if (!ready_) return SNMP_CLASS_RESOURCE_UNAVAIL;
  return Broadcast(pdu, target, std::min(window_ms, 600000UL), on_reply,
                   mfd::snmp::WithThreadStop(stop));
}

const char* Snmp::error_msg(int status) {
  switch (status) {
    case SNMP_CLASS_SUCCESS: return "Success";
    case SNMP_CLASS_ERROR: return "SNMP error";
    case SNMP_CLASS_RESOURCE_UNAVAIL: return "SNMP library not available";
    case SNMP_CLASS_INTERNAL_ERROR: return "Internal error";
    case SNMP_CLASS_UNSUPPORTED: return "Not supported";
    case SNMP_CLASS_TIMEOUT: return "No answer from the agent within the time-out";
    case SNMP_CLASS_INVALID: return "Invalid value";
    case SNMP_CLASS_INVALID_PDU: return "Invalid PDU";
    case SNMP_CLASS_INVALID_TARGET: return "Invalid target";
    case SNMP_CLASS_INVALID_OID: return "Invalid object identifier";
    case SNMP_CLASS_INVALID_ADDRESS: return "Invalid address";
    case SNMP_CLASS_TL_UNSUPPORTED: return "Transport not supported: no IPX transport on this system";
    case SNMP_CLASS_TL_FAILED: return "Transport failed";
    case SNMP_CLASS_CANCELLED: return "Request cancelled";
    case SNMP_ERROR_TOO_BIG: return "Agent: answer too big";
    case SNMP_ERROR_NO_SUCH_NAME: return "Agent: no such name";
    case SNMP_ERROR_BAD_VALUE: return "Agent: bad value";
    case SNMP_ERROR_READ_ONLY: return "Agent: read only";
    case SNMP_ERROR_GENERAL_VB_ERR: return "Agent: general error";
    case SNMP_ERROR_NO_ACCESS: return "Agent: no access";
    case SNMP_ERROR_WRONG_TYPE: return "Agent: wrong type";
    case SNMP_ERROR_WRONG_LENGTH: return "Agent: wrong length";
    case SNMP_ERROR_WRONG_ENCODING: return "Agent: wrong encoding";
    case SNMP_ERROR_WRONG_VALUE: return "Agent: wrong value";
    case SNMP_ERROR_NO_CREATION: return "Agent: no creation";
    case SNMP_ERROR_INCONSIST_VAL: return "Agent: inconsistent value";
    case SNMP_ERROR_RESOURCE_UNAVAIL: return "Agent: resource unavailable";
    case SNMP_ERROR_COMITFAIL: return "Agent: commit failed";
    case SNMP_ERROR_UNDO_FAIL: return "Agent: undo failed";
    case SNMP_ERROR_AUTH_ERR: return "Agent: authorization error";
    case SNMP_ERROR_NOT_WRITEABLE: return "Agent: not writable";
    case SNMP_ERROR_INCONSIS_NAME: return "Agent: inconsistent name";
    default: return "Unknown SNMP status";
  }
}
