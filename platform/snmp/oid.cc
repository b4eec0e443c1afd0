/*
 * Holds an object identifier as a list of 32-bit arcs that can be built, extended, cut, compared
 * and printed. Dotted text enters through Parse, and constructors and appends check kMaxArcs
 * before storing, so no value grows past it. Bad input leaves a new object empty but an extended
 * one as it was.
 */
#include "platform/snmp/oid.h"

#include <charconv>
#include <limits>

Oid::Oid(const char* dotted) {
  if (dotted == nullptr || !Parse(dotted, arcs_)) arcs_.clear();
}

Oid::Oid(const unsigned long* arcs, unsigned int count) {
  if (arcs == nullptr || count > kMaxArcs) return;
  for (unsigned int i = 0; i < count; ++i) {
    // Where unsigned long has 64 bits the cast below would cut a large arc silently. Arcs already
    // copied are dropped too, so no half-built identifier remains.
    if (arcs[i] > std::numeric_limits<std::uint32_t>::max()) {
      arcs_.clear();
      return;
    }
    arcs_.push_back(static_cast<std::uint32_t>(arcs[i]));
  }
}

// Collects into a local list and moves it to out only on success, so a failure leaves out
// untouched.
bool Oid::Parse(std::string_view text, std::vector<std::uint32_t>& out) {
  std::vector<std::uint32_t> arcs;
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  if (text.empty()) return false;
  while (true) {
    std::size_t dot = text.find('.');
    std::string_view part = text.substr(0, dot);
    std::uint32_t arc = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), arc);
    // from_chars stops at the first non-digit, hence the check on end: "1.3x" fails there, "1..3"
    // and "1.3." fail on an empty part, and 4294967296 on the range error.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return false;
    arcs.push_back(arc);
    if (arcs.size() > kMaxArcs) return false;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  out = std::move(arcs);
  return true;
}

Oid& Oid::operator+=(const char* dotted) {
  std::vector<std::uint32_t> more;
  if (dotted != nullptr && Parse(dotted, more) && arcs_.size() + more.size() <= kMaxArcs) {
    arcs_.insert(arcs_.end(), more.begin(), more.end());
  }
  return *this;
}

Oid& Oid::operator+=(unsigned long arc) {
  if (arc <= std::numeric_limits<std::uint32_t>::max() && arcs_.size() < kMaxArcs) {
    arcs_.push_back(static_cast<std::uint32_t>(arc));
  }
  return *this;
}

Oid& Oid::operator+=(const Oid& other) {
  if (arcs_.size() + other.arcs_.size() <= kMaxArcs) {
    std::vector<std::uint32_t> more = other.arcs_;  // other may be *this
    arcs_.insert(arcs_.end(), more.begin(), more.end());
  }
  return *this;
}

int Oid::nCompare(unsigned int n, const Oid& other) const {
  for (unsigned int i = 0; i < n; ++i) {
    bool mine = i < arcs_.size();
    bool theirs = i < other.arcs_.size();
    if (!mine || !theirs) return mine == theirs ? 0 : (mine ? 1 : -1);
    if (arcs_[i] != other.arcs_[i]) return arcs_[i] < other.arcs_[i] ? -1 : 1;
  }
  return 0;
}

void Oid::trim(unsigned int n) {
  // Compared first because the unsigned subtraction would wrap for a larger n.
  arcs_.resize(n >= arcs_.size() ? 0 : arcs_.size() - n);
}

const char* Oid::get_printable() const {
  printable_.clear();
  for (std::size_t i = 0; i < arcs_.size(); ++i) {
    if (i > 0) printable_ += '.';
    printable_ += std::to_string(arcs_[i]);
  }
  return printable_.c_str();
}
