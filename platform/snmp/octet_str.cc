/*
 * Stores raw bytes and renders them as text on demand. Both text forms are rebuilt in the same
 * mutable buffer, so each call replaces what an earlier one returned, and two threads must not
 * print one object at once.
 */
#include "platform/snmp/octet_str.h"

#include <cstring>

namespace {

bool IsPrintableByte(unsigned char c) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

OctetStr::OctetStr(const char* text) {
  if (text != nullptr) {
    bytes_.assign(text, text + std::strlen(text));
  }
}

OctetStr::OctetStr(const unsigned char* data, unsigned long length) { set_data(data, length); }

OctetStr::OctetStr(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}

void OctetStr::set_data(const unsigned char* data, unsigned long length) {
  // Null plus zero is a valid empty range for assign, so a null pointer clears the value whatever
  // length says.
  if (data == nullptr) length = 0;
  bytes_.assign(data, data + length);
}

const char* OctetStr::get_printable() const {
  std::size_t size = bytes_.size();
  // Bytes 61 62 00 print as "ab"; 61 62 00 00 still hold a NUL and print as "61 62 00 00".
  if (size > 0 && bytes_[size - 1] == 0) --size;  // a trailing NUL is not part of the text
  for (std::size_t i = 0; i < size; ++i) {
    if (!IsPrintableByte(bytes_[i])) return get_printable_hex();
  }
  printable_.assign(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size));
  return printable_.c_str();
}

const char* OctetStr::get_printable_hex() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  printable_.clear();
  printable_.reserve(bytes_.size() * 3);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i > 0) printable_ += ' ';
    printable_ += kDigits[bytes_[i] >> 4];
    printable_ += kDigits[bytes_[i] & 0x0F];
  }
  return printable_.c_str();
}
