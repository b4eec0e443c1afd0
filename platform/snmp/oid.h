// OBJECT IDENTIFIER value of the SNMP class library the components use.
//
// Only numeric dotted text is accepted ("1.3.6.1.2.1.1.5.0", a leading dot
// allowed): no MIB names are loaded. Arcs are unsigned 32-bit numbers and an
// identifier has at most 128 arcs. Text that does not parse gives an empty,
// invalid Oid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/snmp/smi.h"

class Oid : public SnmpSyntax {
 public:
  static constexpr unsigned int kMaxArcs = 128;

  Oid() = default;
  Oid(const char* dotted);  // NOLINT: converts like the original
  Oid(const unsigned long* arcs, unsigned int count);

  unsigned int len() const { return static_cast<unsigned int>(arcs_.size()); }
  // Arc i; 0 past the end.
  unsigned long operator[](unsigned int i) const { return i < arcs_.size() ? arcs_[i] : 0; }

  // Appends arcs. Text that does not parse, or growth past kMaxArcs, leaves
  // the Oid unchanged.
  Oid& operator+=(const char* dotted);
  Oid& operator+=(unsigned long arc);
  Oid& operator+=(const Oid& other);

  // Compares the first n arcs (fewer when either is shorter, a shorter one
  // ordering first): <0, 0 or >0.
  int nCompare(unsigned int n, const Oid& other) const;
  // Removes the last n arcs (all when n >= len()).
  void trim(unsigned int n = 1);

  int get_syntax() const override { return sNMP_SYNTAX_OID; }
  const char* get_printable() const override;
  // An Oid is valid when it has at least one arc.
  bool valid() const override { return !arcs_.empty(); }

  friend bool operator==(const Oid& a, const Oid& b) { return a.arcs_ == b.arcs_; }
  friend bool operator!=(const Oid& a, const Oid& b) { return !(a == b); }
  friend bool operator<(const Oid& a, const Oid& b) { return a.arcs_ < b.arcs_; }

  const std::vector<std::uint32_t>& arcs() const { return arcs_; }

 private:
  static bool Parse(std::string_view text, std::vector<std::uint32_t>& out);

  std::vector<std::uint32_t> arcs_;
  mutable std::string printable_;
};
