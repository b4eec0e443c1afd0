// Variable binding of the SNMP class library the components use: an object
// identifier and a value with its syntax.
//
// The getters answer SNMP_CLASS_SUCCESS, or SNMP_CLASS_INVALID and leave the
// output untouched when the value has another syntax. The integer getters
// accept every 32-bit integer syntax (INTEGER, Counter32, Gauge32,
// TimeTicks, Unsigned32) and hand out the same 32 bits, so a Gauge32 above
// 2^31 - 1 read as an int is negative.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/snmp/address.h"
#include "platform/snmp/octet_str.h"
#include "platform/snmp/oid.h"
#include "platform/snmp/smi.h"

class Vb {
 public:
  Vb() = default;
  explicit Vb(const Oid& oid) : oid_(oid) {}

  void set_oid(const Oid& oid) { oid_ = oid; }
  void get_oid(Oid& out) const { out = oid_; }
  const Oid& get_oid() const { return oid_; }
  const char* get_printable_oid() const { return oid_.get_printable(); }
  bool valid() const { return oid_.valid(); }

  // Values. An int or long is an INTEGER, an unsigned long a Gauge32, text an
  // OCTET STRING; `SnmpSyntax` values keep their own syntax (an IP or UDP
  // address becomes an IpAddress, an IPX address an OCTET STRING of its ten
  // bytes). An invalid address or Oid makes the value NULL.
  void set_value(int value);
  void set_value(long value);
  void set_value(unsigned long value);
  void set_value(const char* text);
  void set_value(const unsigned char* data, unsigned long length);
  void set_value(const SnmpSyntax& value);
  void set_null();

  int get_value(int& out) const;
  int get_value(long& out) const;
  int get_value(unsigned long& out) const;
  int get_value(OctetStr& out) const;  // OCTET STRING or Opaque
  int get_value(Oid& out) const;
  int get_value(IpAddress& out) const;
  // Copies at most max_length bytes of an OCTET STRING into data and their
  // count into length; a longer value is cut at max_length.
  int get_value(unsigned char* data, unsigned long& length, unsigned long max_length) const;

  int get_syntax() const { return syntax_; }
  // Decimal for integers, dotted for OIDs and IP addresses, the OctetStr
  // form for octet strings, "" for NULL, "noSuchObject", "noSuchInstance"
  // and "endOfMibView" for the SNMPv2c exceptions.
  const char* get_printable_value() const;

  // Internal: raw value access for the transport.
  std::uint64_t raw_number() const { return number_; }
  const std::vector<unsigned char>& raw_bytes() const { return bytes_; }
  const Oid& raw_oid() const { return oid_value_; }
  void set_raw(int syntax, std::uint64_t number, std::vector<unsigned char> bytes,
               Oid oid_value);

 private:
  Oid oid_;
  int syntax_ = sNMP_SYNTAX_NULL;
  std::uint64_t number_ = 0;           // integers and Counter64
  std::vector<unsigned char> bytes_;   // OCTET STRING, Opaque, IpAddress (4 bytes)
  Oid oid_value_;                      // OBJECT IDENTIFIER
  mutable std::string printable_;
};
