// Value types of SNMP variable bindings, in the shape of the SNMP class
// library the components were written against: the syntax codes, the common
// base `SnmpSyntax`, and the integer types `SnmpInt32`, `SnmpUInt32`,
// `Counter32`, `Gauge32` and `TimeTicks`. Octet strings, object identifiers
// and addresses have headers of their own.
//
// Differences from the original library: no Counter64 class (a Counter64 in
// an answer is still readable through its printable form), no SMIv2 BITS
// class, and no arithmetic operators on the integer types.
#pragma once

#include <cstdint>
#include <string>

// Syntax codes: the ASN.1 tags of the values on the wire.
constexpr int sNMP_SYNTAX_INT = 0x02;
constexpr int sNMP_SYNTAX_INT32 = 0x02;
constexpr int sNMP_SYNTAX_OCTETS = 0x04;
constexpr int sNMP_SYNTAX_NULL = 0x05;
constexpr int sNMP_SYNTAX_OID = 0x06;
constexpr int sNMP_SYNTAX_IPADDR = 0x40;
constexpr int sNMP_SYNTAX_CNTR32 = 0x41;
constexpr int sNMP_SYNTAX_GAUGE32 = 0x42;
constexpr int sNMP_SYNTAX_UINT32 = 0x42;
constexpr int sNMP_SYNTAX_TIMETICKS = 0x43;
constexpr int sNMP_SYNTAX_OPAQUE = 0x44;
constexpr int sNMP_SYNTAX_CNTR64 = 0x46;
// Unsigned32 of the early SMIv1 drafts (tag 71); some agents still send it.
constexpr int sNMP_SYNTAX_UINTEGER = 0x47;
// SNMPv2c exception values; SNMPv1 answers carry an error status instead.
constexpr int sNMP_SYNTAX_NOSUCHOBJECT = 0x80;
constexpr int sNMP_SYNTAX_NOSUCHINSTANCE = 0x81;
constexpr int sNMP_SYNTAX_ENDOFMIBVIEW = 0x82;

// Common base of every value a variable binding can hold.
class SnmpSyntax {
 public:
  virtual ~SnmpSyntax() = default;
  virtual int get_syntax() const = 0;
  // Text form of the value; the pointer stays valid until the object changes
  // or is destroyed.
  virtual const char* get_printable() const = 0;
  virtual bool valid() const = 0;
};

// INTEGER (signed 32 bits).
class SnmpInt32 : public SnmpSyntax {
 public:
  SnmpInt32(long value = 0);  // NOLINT: converts like the original
  operator long() const { return value_; }
  SnmpInt32& operator=(long value);
  int get_syntax() const override { return sNMP_SYNTAX_INT32; }
  const char* get_printable() const override;
  bool valid() const override { return true; }

 private:
  std::int32_t value_;
  mutable std::string printable_;
};

// Unsigned 32-bit value; base of the application types below.
class SnmpUInt32 : public SnmpSyntax {
 public:
  SnmpUInt32(unsigned long value = 0);  // NOLINT: converts like the original
  operator unsigned long() const { return value_; }
  SnmpUInt32& operator=(unsigned long value);
  int get_syntax() const override { return syntax_; }
  const char* get_printable() const override;
  bool valid() const override { return true; }

 protected:
  SnmpUInt32(unsigned long value, int syntax);

  std::uint32_t value_;
  int syntax_;
  mutable std::string printable_;
};

class Counter32 : public SnmpUInt32 {
 public:
  Counter32(unsigned long value = 0) : SnmpUInt32(value, sNMP_SYNTAX_CNTR32) {}  // NOLINT
};

class Gauge32 : public SnmpUInt32 {
 public:
  Gauge32(unsigned long value = 0) : SnmpUInt32(value, sNMP_SYNTAX_GAUGE32) {}  // NOLINT
};

// Hundredths of a second. Prints as "D days, HH:MM:SS.hh".
class TimeTicks : public SnmpUInt32 {
 public:
  TimeTicks(unsigned long value = 0) : SnmpUInt32(value, sNMP_SYNTAX_TIMETICKS) {}  // NOLINT
  const char* get_printable() const override;
};
