/*
 * Holds one typed value as a syntax tag with a number, a byte string and an identifier beside it.
 * Each setter ends in set_raw, which replaces all of these together, and the getters and the
 * printable form go by the tag to choose which part to read. The setters for plain integers store
 * a 32-bit unsigned pattern, which regains a sign only when it is read as a signed type.
 */
#include "platform/snmp/vb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/snmp/snmp_status.h"

namespace {

// Counter64 is left out, so the integer getters refuse it instead of cutting it to 32 bits.
bool IsInteger32(int syntax) {
  return syntax == sNMP_SYNTAX_INT32 || syntax == sNMP_SYNTAX_CNTR32 ||
         syntax == sNMP_SYNTAX_GAUGE32 || syntax == sNMP_SYNTAX_TIMETICKS ||
         syntax == sNMP_SYNTAX_UINTEGER;
}

}  // namespace

// Sets every value field, so nothing of an earlier value stays behind under the new syntax; the
// binding's own identifier is not touched.
void Vb::set_raw(int syntax, std::uint64_t number, std::vector<unsigned char> bytes,
                 Oid oid_value) {
  syntax_ = syntax;
  number_ = number;
  bytes_ = std::move(bytes);
  oid_value_ = std::move(oid_value);
}

void Vb::set_value(int value) { set_value(static_cast<long>(value)); }

void Vb::set_value(long value) {
  // The cast keeps the low 32 bits without sign extension: -1 is stored as 4294967295.
  set_raw(sNMP_SYNTAX_INT32, static_cast<std::uint32_t>(value), {}, {});
}

void Vb::set_value(unsigned long value) {
  set_raw(sNMP_SYNTAX_GAUGE32, static_cast<std::uint32_t>(value), {}, {});
}

void Vb::set_value(const char* text) {
  std::vector<unsigned char> bytes;
  // Null text gives an empty octet string, not a NULL value.
  if (text != nullptr) bytes.assign(text, text + std::strlen(text));
  set_raw(sNMP_SYNTAX_OCTETS, 0, std::move(bytes), {});
}

void Vb::set_value(const unsigned char* data, unsigned long length) {
  std::vector<unsigned char> bytes;
  if (data != nullptr) bytes.assign(data, data + length);
  set_raw(sNMP_SYNTAX_OCTETS, 0, std::move(bytes), {});
}

// Finds the concrete class by trying casts in turn; a value that matches none of them becomes
// NULL.
void Vb::set_value(const SnmpSyntax& value) {
  if (auto* text = dynamic_cast<const OctetStr*>(&value)) {
    set_raw(sNMP_SYNTAX_OCTETS, 0, {text->data(), text->data() + text->len()}, {});
  } else if (auto* oid = dynamic_cast<const Oid*>(&value)) {
    if (oid->valid()) {
      set_raw(sNMP_SYNTAX_OID, 0, {}, *oid);
    } else {
      set_null();
    }
  } else if (auto* address = dynamic_cast<const Address*>(&value)) {
    switch (address->get_type()) {
      case Address::type_ip:
      case Address::type_udp:
        // An SNMP IpAddress has no room for a port, so that of a UDP address is dropped.
        set_raw(sNMP_SYNTAX_IPADDR, 0,
                {address->ip_bytes().begin(), address->ip_bytes().end()}, {});
        break;
      case Address::type_ipx:
        set_raw(sNMP_SYNTAX_OCTETS, 0,
                {address->ipx_bytes().begin(), address->ipx_bytes().end()}, {});
        break;
      case Address::type_invalid:
        set_null();
        break;
    }
  } else if (auto* unsigned_value = dynamic_cast<const SnmpUInt32*>(&value)) {
    // Takes the syntax from the object, so a TimeTicks value still prints as a time.
    set_raw(unsigned_value->get_syntax(), static_cast<unsigned long>(*unsigned_value), {}, {});
  } else if (auto* signed_value = dynamic_cast<const SnmpInt32*>(&value)) {
    set_value(static_cast<long>(*signed_value));
  } else {
    set_null();
  }
}

void Vb::set_null() { set_raw(sNMP_SYNTAX_NULL, 0, {}, {}); }

int Vb::get_value(int& out) const {
  if (!IsInteger32(syntax_)) return SNMP_CLASS_INVALID;
  out = static_cast<int>(static_cast<std::uint32_t>(number_));
  return SNMP_CLASS_SUCCESS;
}

int Vb::get_value(long& out) const {
  if (!IsInteger32(syntax_)) return SNMP_CLASS_INVALID;
  // Goes through 32 bits so that the sign comes out right where long has 64: a stored 4294967295
  // is read as -1.
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(number_));
  return SNMP_CLASS_SUCCESS;
}

int Vb::get_value(unsigned long& out) const {
  if (!IsInteger32(syntax_)) return SNMP_CLASS_INVALID;
  out = static_cast<std::uint32_t>(number_);
  return SNMP_CLASS_SUCCESS;
}

int Vb::get_value(OctetStr& out) const {
  if (syntax_ != sNMP_SYNTAX_OCTETS && syntax_ != sNMP_SYNTAX_OPAQUE) return SNMP_CLASS_INVALID;
  out.set_data(bytes_.data(), static_cast<unsigned long>(bytes_.size()));
  return SNMP_CLASS_SUCCESS;
}

int Vb::get_value(Oid& out) const {
  if (syntax_ != sNMP_SYNTAX_OID) return SNMP_CLASS_INVALID;
  out = oid_value_;
  return SNMP_CLASS_SUCCESS;
}

int Vb::get_value(IpAddress& out) const {
  // set_raw takes bytes of any length, so the count is checked before four of them are indexed.
  if (syntax_ != sNMP_SYNTAX_IPADDR || bytes_.size() != 4) return SNMP_CLASS_INVALID;
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes_[0], bytes_[1], bytes_[2], bytes_[3]);
  out = IpAddress(text);
  return SNMP_CLASS_SUCCESS;
}

int Vb::get_value(unsigned char* data, unsigned long& length, unsigned long max_length) const {
  if (syntax_ != sNMP_SYNTAX_OCTETS && syntax_ != sNMP_SYNTAX_OPAQUE) return SNMP_CLASS_INVALID;
  // A null buffer is accepted when max_length is 0; the call then succeeds with length 0.
  if (data == nullptr && max_length > 0) return SNMP_CLASS_INVALID;
  unsigned long count = std::min<unsigned long>(bytes_.size(), max_length);
  if (count > 0) std::memcpy(data, bytes_.data(), count);
  length = count;
  return SNMP_CLASS_SUCCESS;
}

// The text lives in printable_, so the returned pointer must not be used after the next call on
// this object or after its end.
const char* Vb::get_printable_value() const {
  switch (syntax_) {
    case sNMP_SYNTAX_INT32:
      printable_ = std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(number_)));
      break;
    case sNMP_SYNTAX_CNTR32:
    case sNMP_SYNTAX_GAUGE32:
    case sNMP_SYNTAX_UINTEGER:
      printable_ = std::to_string(static_cast<std::uint32_t>(number_));
      break;
    case sNMP_SYNTAX_TIMETICKS:
      printable_ = TimeTicks(static_cast<std::uint32_t>(number_)).get_printable();
      break;
    case sNMP_SYNTAX_CNTR64:
      printable_ = std::to_string(number_);
      break;
    case sNMP_SYNTAX_OCTETS:
    case sNMP_SYNTAX_OPAQUE:
      printable_ = OctetStr(bytes_.data(), static_cast<unsigned long>(bytes_.size())).get_printable();
      break;
    case sNMP_SYNTAX_OID:
      printable_ = oid_value_.get_printable();
      break;
    case sNMP_SYNTAX_IPADDR: {
      IpAddress address;
      // An address that is not four bytes long prints as an empty string.
      printable_ = get_value(address) == SNMP_CLASS_SUCCESS ? address.get_printable() : "";
      break;
    }
    case sNMP_SYNTAX_NOSUCHOBJECT:
      printable_ = "noSuchObject";
      break;
    case sNMP_SYNTAX_NOSUCHINSTANCE:
      printable_ = "noSuchInstance";
      break;
    case sNMP_SYNTAX_ENDOFMIBVIEW:
      printable_ = "endOfMibView";
      break;
    default:
      // Covers NULL and unlisted syntaxes; clearing removes the text left by an earlier call.
      printable_.clear();
      break;
  }
  return printable_.c_str();
}
