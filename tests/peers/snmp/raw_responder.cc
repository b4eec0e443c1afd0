#include "tests/peers/snmp/raw_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace mfd::test {
namespace {

std::string EncodeOid(const std::string& dotted) {
  std::vector<unsigned long> arcs;
  std::stringstream in(dotted);
  std::string part;
  while (std::getline(in, part, '.')) arcs.push_back(std::strtoul(part.c_str(), nullptr, 10));
  std::string out;
  if (arcs.size() < 2) return out;
  out += static_cast<char>(arcs[0] * 40 + arcs[1]);
  for (std::size_t i = 2; i < arcs.size(); ++i) {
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
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    port_ = ntohs(bound.sin_port);
  }
  thread_ = std::thread([this] { Serve(); });
}

RawResponder::~RawResponder() {
  stop_ = true;
  thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void RawResponder::Serve() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!stop_ && port_ != 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd_, POLLIN, 0};
    if (::poll(&wait, 1, 50) != 1) continue;
    char buffer[2048];
    sockaddr_in from{};
    socklen_t from_length = sizeof from;
    ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                           &from_length);
    if (n <= 0) continue;
    ++requests_;
    for (const std::string& answer : make_answers_(SnmpRequestId(std::string(buffer, n)))) {
      if (pace_.load().count() > 0) std::this_thread::sleep_for(pace_.load());
      ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
               from_length);
    }
  }
}

}  // namespace mfd::test
