// Fuzz target for received answers: the datagram goes through net-snmp's
// decoder as on a request's session, then through this layer's acceptance
// check and conversion into Pdu and Vb values, whose printable forms and
// getters are exercised.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/snmp/netsnmp_bridge.h"
#include "platform/snmp/snmp.h"
#include "tests/support/fuzz_check.h"

using mfd::test::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65535) return 0;  // larger than any UDP datagram
  std::span<const std::uint8_t> datagram(data, size);
  for (long version : {long{SNMP_VERSION_1}, long{SNMP_VERSION_2c}}) {
    mfd::Result<Pdu> answer =
        mfd::snmp_internal::ParseAnswerDatagram(datagram, version, OctetStr("public"));
    if (!answer.ok()) continue;
    for (const Vb& vb : answer->vbs()) {
      std::string oid = vb.get_printable_oid();
      FuzzCheck(Oid(oid.c_str()) == vb.get_oid());  // printable OIDs parse back
      std::string value = vb.get_printable_value();
      OctetStr octets;
      if (vb.get_value(octets) == SNMP_CLASS_SUCCESS) {
        unsigned char buffer[16];
        unsigned long length = 0;
        FuzzCheck(vb.get_value(buffer, length, sizeof buffer) == SNMP_CLASS_SUCCESS);
        FuzzCheck(length <= sizeof buffer && length <= octets.len());
      }
      Oid oid_value;
      if (vb.get_value(oid_value) == SNMP_CLASS_SUCCESS) {
        FuzzCheck(value == oid_value.get_printable());
      }
      IpAddress address;
      if (vb.get_value(address) == SNMP_CLASS_SUCCESS) FuzzCheck(value == address.get_printable());
    }
  }
  return 0;
}
