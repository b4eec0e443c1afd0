// OCTET STRING value of the SNMP class library the components use.
//
// The printable form is the text itself when every byte is printable ASCII
// (or a tab, carriage return or line feed; one trailing NUL, which many
// agents send, is left out); otherwise it is the bytes as upper-case
// hexadecimal pairs joined by single spaces ("07 D5 0A 1E"), the form the
// DateAndTime conversion reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/snmp/smi.h"

class OctetStr : public SnmpSyntax {
 public:
  OctetStr() = default;
  OctetStr(const char* text);  // NOLINT: converts like the original; NULL is empty
  OctetStr(const unsigned char* data, unsigned long length);
  explicit OctetStr(std::string_view bytes);

  unsigned long len() const { return static_cast<unsigned long>(bytes_.size()); }
  const unsigned char* data() const { return bytes_.data(); }
  // Byte i; 0 past the end.
  unsigned char operator[](unsigned long i) const { return i < bytes_.size() ? bytes_[i] : 0; }
  void set_data(const unsigned char* data, unsigned long length);
  // The bytes as a std::string (may hold NULs).
  std::string to_string() const { return std::string(bytes_.begin(), bytes_.end()); }

  int get_syntax() const override { return sNMP_SYNTAX_OCTETS; }
  const char* get_printable() const override;
  // Always the hexadecimal form.
  const char* get_printable_hex() const;
  bool valid() const override { return true; }

  friend bool operator==(const OctetStr& a, const OctetStr& b) { return a.bytes_ == b.bytes_; }

 private:
  std::vector<unsigned char> bytes_;
  mutable std::string printable_;
};
