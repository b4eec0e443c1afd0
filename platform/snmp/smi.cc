/*
 * Narrows numbers to 32 bits and prints them into a buffer the object owns, TimeTicks as days and
 * clock time.
 */
#include "platform/snmp/smi.h"

#include <cstdio>

SnmpInt32::SnmpInt32(long value) : value_(static_cast<std::int32_t>(value)) {}

SnmpInt32& SnmpInt32::operator=(long value) {
  value_ = static_cast<std::int32_t>(value);
  return *this;
}

const char* SnmpInt32::get_printable() const {
  printable_ = std::to_string(value_);
  return printable_.c_str();
}

// Keeps the low 32 bits: 4294967297 in a 64-bit long becomes 1.
SnmpUInt32::SnmpUInt32(unsigned long value)
    : value_(static_cast<std::uint32_t>(value)), syntax_(sNMP_SYNTAX_UINT32) {}

SnmpUInt32::SnmpUInt32(unsigned long value, int syntax)
    : value_(static_cast<std::uint32_t>(value)), syntax_(syntax) {}

SnmpUInt32& SnmpUInt32::operator=(unsigned long value) {
  // The tag in syntax_ stays as constructed.
  value_ = static_cast<std::uint32_t>(value);
  return *this;
}

const char* SnmpUInt32::get_printable() const {
  printable_ = std::to_string(value_);
  return printable_.c_str();
}

const char* TimeTicks::get_printable() const {
  unsigned long ticks = value_;
  char text[64];
  // Each division gives whole units and the remainder drops the larger ones: 9006101 ticks print
  // as "1 days, 01:01:01.01".
  std::snprintf(text, sizeof text, "%lu days, %02lu:%02lu:%02lu.%02lu", ticks / 8640000,
                ticks / 360000 % 24, ticks / 6000 % 60, ticks / 100 % 60, ticks % 100);
  printable_ = text;
  return printable_.c_str();
}
