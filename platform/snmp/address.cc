/*
 * Turns text into IPv4, UDP and IPX addresses and writes them back in one printable form. Each
 * parser works on local storage and touches the object only once the whole text has passed, so a
 * constructor can try one parser after another. Format rebuilds printable_ from the type and
 * bytes; equality compares that text, so it must run after every change.
 */
#include "platform/snmp/address.h"

#include <charconv>
#include <cstdio>

namespace {

// One decimal number in [0, max] without sign or leading '+'.
bool ParseNumber(std::string_view text, unsigned max, unsigned& out) {
  // Five characters hold 65535 and keep the value far from overflow; leading zeros count, so
  // "00080" passes but "000080" does not.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = value;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexBytes(std::string_view text, std::uint8_t* out, std::size_t count) {
  if (text.size() != count * 2) return false;
  for (std::size_t i = 0; i < count; ++i) {
    int high = HexDigit(text[2 * i]);
    int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // A bad digit later on leaves the earlier bytes written, so out is meaningful only when the
    // result is true.
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace

int Address::get_syntax() const {
  return type_ == type_ipx ? sNMP_SYNTAX_OCTETS : sNMP_SYNTAX_IPADDR;
}

void Address::SetInvalid() {
  type_ = type_invalid;
  ip_ = {};
  port_ = 0;
  ipx_ = {};
  printable_.clear();
}

bool Address::ParseIp(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  for (int i = 0; i < 4; ++i) {
    std::size_t dot = text.find('.');
    // The first three rounds need a dot and the last must have none: "1.2.3" fails in the third
    // round, "1.2.3.4.5" in the fourth.
    if ((i < 3) != (dot != std::string_view::npos)) return false;
    unsigned value = 0;
    if (!ParseNumber(text.substr(0, dot), 255, value)) return false;
    bytes[i] = static_cast<std::uint8_t>(value);
    text.remove_prefix(i < 3 ? dot + 1 : text.size());
  }
  SetInvalid();
  type_ = type_ip;
  ip_ = bytes;
  Format();
  return true;
}

bool Address::ParseUdp(std::string_view text) {
  std::size_t sep = text.find_last_of("/:");
  unsigned port = 0;
  if (sep == std::string_view::npos) {
    if (!ParseIp(text)) return false;
  } else if (!ParseNumber(text.substr(sep + 1), 65535, port) || !ParseIp(text.substr(0, sep))) {
    return false;
  }
  // ParseIp has just set type_ip, port 0 and a text without the port, so all three are set again
  // here.
  type_ = type_udp;
  port_ = static_cast<unsigned short>(port);
  Format();
  return true;
}

bool Address::ParseIpx(std::string_view text) {
  std::array<std::uint8_t, 10> bytes{};
  if (text.size() != 21 || (text[8] != ':' && text[8] != '-') ||
      !ParseHexBytes(text.substr(0, 8), bytes.data(), 4) ||
      !ParseHexBytes(text.substr(9), bytes.data() + 4, 6)) {
    return false;
  }
  SetInvalid();
  type_ = type_ipx;
  ipx_ = bytes;
  Format();
  return true;
}

void Address::Format() {
  char text[32];
  switch (type_) {
    case type_ip:
      std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip_[0], ip_[1], ip_[2], ip_[3]);
      break;
    case type_udp:
      std::snprintf(text, sizeof text, "%u.%u.%u.%u/%u", ip_[0], ip_[1], ip_[2], ip_[3], port_);
      break;
    case type_ipx:
      std::snprintf(text, sizeof text, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x", ipx_[0],
                    ipx_[1], ipx_[2], ipx_[3], ipx_[4], ipx_[5], ipx_[6], ipx_[7], ipx_[8],
                    ipx_[9]);
      break;
    case type_invalid:
      text[0] = '\0';
      break;
  }
  printable_ = text;
}

IpAddress::IpAddress(const char* dotted) {
  if (dotted == nullptr || !ParseIp(dotted)) SetInvalid();
}

void IpAddress::Assign(const Address& other) {
  SetInvalid();
  if (other.get_type() == type_ip || other.get_type() == type_udp) {
    type_ = type_ip;
    ip_ = other.ip_bytes();
    Format();
  }
}

UdpAddress::UdpAddress(const char* text) {
  if (text == nullptr || !ParseUdp(text)) SetInvalid();
}

void UdpAddress::Assign(const Address& other) {
  SetInvalid();
  if (other.get_type() == type_ip || other.get_type() == type_udp) {
    type_ = type_udp;
    ip_ = other.ip_bytes();
    port_ = other.port();
    Format();
  }
}

void UdpAddress::set_port(unsigned short port) {
  if (type_ == type_invalid) return;
  type_ = type_udp;
  port_ = port;
  Format();
}

IpxAddress::IpxAddress(const char* text) {
  if (text == nullptr || !ParseIpx(text)) SetInvalid();
}

GenAddress::GenAddress(const char* text) {
  if (text == nullptr || !(ParseIp(text) || ParseUdp(text) || ParseIpx(text))) SetInvalid();
}

GenAddress::GenAddress(const Address& other) : Address(other) {}
