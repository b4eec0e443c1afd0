// Addresses of the SNMP class library the components use: `IpAddress`
// (dotted IPv4), `UdpAddress` (IPv4 and a port), `IpxAddress` (IPX network
// and node) and `GenAddress` (whichever of them the text is).
//
// Printable forms: "10.0.0.7"; "10.0.0.7/161"; "0000000a:00000000001b" (IPX:
// 8 hexadecimal digits of the network, ":", 12 of the node, lower case, 21
// characters). Parsing accepts these, a ":" as the port separator of a UDP
// address, and "-" as the IPX separator, hexadecimal digits in either case.
//
// Differences from the original library: host names are not resolved (only
// dotted IPv4 text is an IP address; resolve names before), there is no IPv6
// and no IPX socket number. An address that does not parse is invalid and
// prints as an empty text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/snmp/smi.h"

class Address : public SnmpSyntax {
 public:
  enum addr_type { type_ip, type_ipx, type_udp, type_invalid };

  addr_type get_type() const { return type_; }
  bool valid() const override { return type_ != type_invalid; }
  // IP and UDP addresses are IpAddress values on the wire; an IPX address
  // travels as an octet string.
  int get_syntax() const override;
  const char* get_printable() const override { return printable_.c_str(); }
  operator const char*() const { return printable_.c_str(); }  // NOLINT

  // IPv4 bytes in network order (zero unless IP or UDP).
  const std::array<std::uint8_t, 4>& ip_bytes() const { return ip_; }
  // UDP port, 0 when the address has none.
  unsigned short port() const { return port_; }
  // IPX network (4 bytes) then node (6 bytes); zero unless IPX.
  const std::array<std::uint8_t, 10>& ipx_bytes() const { return ipx_; }

  friend bool operator==(const Address& a, const Address& b) {
    return a.type_ == b.type_ && a.printable_ == b.printable_;
  }

 protected:
  Address() = default;

  bool ParseIp(std::string_view text);
  bool ParseUdp(std::string_view text);
  bool ParseIpx(std::string_view text);
  void SetInvalid();
  void Format();

  addr_type type_ = type_invalid;
  std::array<std::uint8_t, 4> ip_{};
  unsigned short port_ = 0;
  std::array<std::uint8_t, 10> ipx_{};
  std::string printable_;
};

class IpAddress : public Address {
 public:
  IpAddress() = default;
  IpAddress(const char* dotted);  // NOLINT: converts like the original
  // Takes the IPv4 part of an IP, UDP or general address (a UdpAddress
  // loses its port); anything else gives an invalid address.
  explicit IpAddress(const Address& other) { Assign(other); }
  IpAddress(const IpAddress& other) : Address() { Assign(other); }
  IpAddress& operator=(const IpAddress& other) {
    Assign(other);
    return *this;
  }

 private:
  void Assign(const Address& other);
};

class UdpAddress : public IpAddress {
 public:
  UdpAddress() = default;
  // "a.b.c.d/port", "a.b.c.d:port", or plain "a.b.c.d" (port 0).
  UdpAddress(const char* text);  // NOLINT: converts like the original
  explicit UdpAddress(const Address& other) { Assign(other); }
  UdpAddress(const UdpAddress& other) : IpAddress() { Assign(other); }
  UdpAddress& operator=(const UdpAddress& other) {
    Assign(other);
    return *this;
  }
  unsigned short get_port() const { return port_; }
  void set_port(unsigned short port);

 private:
  void Assign(const Address& other);
};

class IpxAddress : public Address {
 public:
  IpxAddress() = default;
  IpxAddress(const char* text);  // NOLINT: converts like the original
};

class GenAddress : public Address {
 public:
  GenAddress() = default;
  // Tries IP, then UDP, then IPX.
  GenAddress(const char* text);  // NOLINT: converts like the original
  GenAddress(const Address& other);  // NOLINT: converts like the original
};
