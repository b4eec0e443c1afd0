/*
 * Encodes and decodes the few BER pieces an SNMPv1 message needs and runs a UDP responder on a
 * background thread. For each datagram Serve learns the address it was sent to, counts it, takes
 * out the request id, hands that to the callback and sends every datagram the callback returns to
 * the sender. The socket and port are set before the thread starts and stay fixed until it is
 * joined. The source list and the per-address counts are shared under mutex_, while the stop flag,
 * pace and total count are atomic.
 */
#include "tests/peers/snmp/raw_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace mfd::test {
namespace {

// Packs the first two arcs into one byte as 40 * first + second, so 1.3 becomes 43 (0x2B). Fewer
// than two arcs give an empty string.
std::string EncodeOid(const std::string& dotted) {
  std::vector<unsigned long> arcs;
  std::stringstream in(dotted);
  std::string part;
  while (std::getline(in, part, '.')) arcs.push_back(std::strtoul(part.c_str(), nullptr, 10));
  std::string out;
  if (arcs.size() < 2) return out;
  out += static_cast<char>(arcs[0] * 40 + arcs[1]);
  for (std::size_t i = 2; i < arcs.size(); ++i) {
    // Later arcs are written in base 128, high group first, with the top bit set on every byte but
    // the last: 311 is 2 * 128 + 55 and becomes 82 37.
    std::string bytes(1, static_cast<char>(arcs[i] & 0x7F));
    for (unsigned long rest = arcs[i] >> 7; rest != 0; rest >>= 7) {
      bytes.insert(bytes.begin(), static_cast<char>(0x80 | (rest & 0x7F)));
    }
    out += bytes;
  }
  return out;
}

}  // namespace

std::string BerTlv(unsigned char tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  std::size_t n = content.size();
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else {
    // 0x82 announces two length bytes: 300 is written 82 01 2C. Lengths from 128 to 255 take this
    // form too, with a zero high byte.
    out += static_cast<char>(0x82);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  }
  return out + content;
}

std::string BerInteger(long value) {
  std::string bytes;
  do {
    bytes.insert(bytes.begin(), static_cast<char>(value & 0xFF));
    value >>= 8;
  } while (value != 0 && value != -1);
  // The top bit of the first byte is the sign, so a byte is added when it would read wrongly: 128
  // becomes 00 80 and -129 becomes FF 7F, while 127 and -1 stay one byte.
  if ((value == 0) != ((bytes[0] & 0x80) == 0)) {
    bytes.insert(bytes.begin(), static_cast<char>(value == 0 ? 0 : 0xFF));
  }
  return BerTlv(0x02, bytes);
}

std::string SnmpAnswer(const std::string& community, long request_id, const std::string& text,
                       int error_status, const std::string& oid) {
  std::string binding = BerTlv(0x30, BerTlv(0x06, EncodeOid(oid)) + BerTlv(0x04, text));
  std::string pdu = BerInteger(request_id) + BerInteger(error_status) +
                    BerInteger(error_status != 0 ? 1 : 0) + BerTlv(0x30, binding);
  return BerTlv(0x30, BerInteger(0) + BerTlv(0x04, community) + BerTlv(0xA2, pdu));
}

bool ReadBerTlv(const std::string& data, std::size_t& pos, unsigned char& tag,
                std::string& content) {
  if (pos + 2 > data.size()) return false;
  tag = static_cast<unsigned char>(data[pos]);
  std::size_t length = static_cast<unsigned char>(data[pos + 1]);
  pos += 2;
  if (length & 0x80) {
    std::size_t count = length & 0x7F;
    // A count of 0 is the indefinite form, which is refused along with more than two length bytes.
    // pos may have moved already when false is returned, so a caller cannot retry from it.
    if (count == 0 || count > 2 || pos + count > data.size()) return false;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(data[pos++]);
  }
  if (pos + length > data.size()) return false;
  content = data.substr(pos, length);
  pos += length;
  return true;
}

long SnmpRequestId(const std::string& request) {
  std::size_t pos = 0;
  unsigned char tag = 0;
  std::string message, field, pdu;
  if (!ReadBerTlv(request, pos, tag, message)) return -1;
  pos = 0;
  if (!ReadBerTlv(message, pos, tag, field) || !ReadBerTlv(message, pos, tag, field) ||
      !ReadBerTlv(message, pos, tag, pdu)) {
    return -1;
  }
  pos = 0;
  if (!ReadBerTlv(pdu, pos, tag, field) || tag != 0x02 || field.empty()) return -1;
  // Starts from all ones for a negative number so that the shifts keep the sign: FF 7F gives -129.
  long id = (field[0] & 0x80) ? -1 : 0;
  for (char c : field) id = id << 8 | static_cast<unsigned char>(c);
  return id;
}

RawResponder::RawResponder(Builder make_answers, const std::string& address, std::uint16_t port)
    : make_answers_(std::move(make_answers)) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
  socklen_t length = sizeof bound;
  const int on = 1;
  if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  // port_ stays 0 when any step fails, which makes bound() false and lets Serve return at once.
  // getsockname tells which port the kernel chose for 0.
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    port_ = ntohs(bound.sin_port);
  }
  thread_ = std::thread([this] { Serve(); });
}

RawResponder::~RawResponder() {
  // The thread must be joined before the socket is closed, because it still uses fd_. It sees
  // stop_ within one 50 ms poll, or after the answers to a request in hand have been sent.
  stop_ = true;
  thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void RawResponder::set_sources(std::vector<std::string> sources) {
  std::lock_guard<std::mutex> lock(mutex_);
  sources_ = std::move(sources);
}

int RawResponder::requests_to(const std::string& address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = requests_to_.find(address);
  return found == requests_to_.end() ? 0 : found->second;
}

namespace {

// Receives one datagram with its sender and the address it was sent to.
ssize_t ReceiveWithDestination(int fd, char* buffer, std::size_t size, sockaddr_in& from,
                               std::string& destination) {
  iovec data{buffer, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd, &message, 0);
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); n > 0 && c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
    in_pktinfo info{};
    std::memcpy(&info, CMSG_DATA(c), sizeof info);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
    destination = text;
  }
  return n;
}

// Sends one datagram to `to`, from local address `source` when it is given.
void SendFrom(int fd, const std::string& datagram, const sockaddr_in& to,
              const std::string& source) {
  iovec data{const_cast<char*>(datagram.data()), datagram.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  if (!source.empty()) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    inet_pton(AF_INET, source.c_str(), &info.ipi_spec_dst);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
  }
  ::sendmsg(fd, &message, 0);
}

}  // namespace

void RawResponder::Serve() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!stop_ && port_ != 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd_, POLLIN, 0};
    if (::poll(&wait, 1, 50) != 1) continue;
    char buffer[2048];
    sockaddr_in from{};
    std::string destination;
    const ssize_t n = ReceiveWithDestination(fd_, buffer, sizeof buffer, from, destination);
    if (n <= 0) continue;
    std::vector<std::string> sources;
    {
      // The sources are copied so that the lock is not held during the callback, the pauses and
      // the sends; a new list takes effect with the next request.
      std::lock_guard<std::mutex> lock(mutex_);
      ++requests_to_[destination];
      sources = sources_;
    }
    ++requests_;
    std::size_t sent = 0;
    for (const std::string& answer : make_answers_(SnmpRequestId(std::string(buffer, n)))) {
      if (pace_.load().count() > 0) std::this_thread::sleep_for(pace_.load());
      // sent starts at 0 for each request: three answers with sources A and B leave from A, B and
      // A.
      SendFrom(fd_, answer, from, sources.empty() ? std::string() : sources[sent++ % sources.size()]);
    }
  }
}

}  // namespace mfd::test
