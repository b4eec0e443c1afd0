// Targets of the SNMP class library the components use: where a request
// goes and how long to wait. `SnmpTarget` holds the address, the time-out
// (hundredths of a second, default 100) and the retry count (default 1);
// `CTarget` adds the read and write communities (default "public").
//
// Differences from the original library: SNMPv1 and SNMPv2c only (no v3
// user targets). A time-out is capped at one hour, retries at 100.
#pragma once

#include "platform/snmp/address.h"
#include "platform/snmp/octet_str.h"

enum snmp_version { version1 = 0, version2c = 1 };

class SnmpTarget {
 public:
  static constexpr unsigned long kDefaultTimeout = 100;
  static constexpr int kDefaultRetries = 1;

  virtual ~SnmpTarget() = default;

  // True when the target has a valid address.
  bool valid() const { return address_.valid(); }

  // Copies the address; false (and the target unchanged) when it is invalid.
  bool set_address(const Address& address);
  // Copies the address out; false when the target has none.
  bool get_address(GenAddress& out) const;
  const GenAddress& address() const { return address_; }

  void set_timeout(unsigned long hundredths);
  unsigned long get_timeout() const { return timeout_; }
  void set_retry(int retries);
  int get_retry() const { return retries_; }
  void set_version(snmp_version version) { version_ = version; }
  snmp_version get_version() const { return version_; }

 protected:
  SnmpTarget() = default;
  explicit SnmpTarget(const Address& address) { set_address(address); }

 private:
  GenAddress address_;
  unsigned long timeout_ = kDefaultTimeout;
  int retries_ = kDefaultRetries;
  snmp_version version_ = version1;
};

class CTarget : public SnmpTarget {
 public:
  CTarget() = default;
  explicit CTarget(const Address& address) : SnmpTarget(address) {}
  CTarget(const Address& address, const char* read_community, const char* write_community);

  void set_readcommunity(const OctetStr& community) { read_community_ = community; }
  void set_writecommunity(const OctetStr& community) { write_community_ = community; }
  void get_readcommunity(OctetStr& out) const { out = read_community_; }
  void get_writecommunity(OctetStr& out) const { out = write_community_; }
  const OctetStr& readcommunity() const { return read_community_; }
  const OctetStr& writecommunity() const { return write_community_; }

 private:
  OctetStr read_community_{"public"};
  OctetStr write_community_{"public"};
};
