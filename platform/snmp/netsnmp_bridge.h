// Internal to platform/snmp: the meeting point of the layer's classes and
// net-snmp. Not for components (it includes net-snmp headers).
#pragma once

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/library/large_fd_set.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/snmp/octet_str.h"
#include "platform/snmp/pdu.h"
#include "platform/snmp/target.h"

namespace mfd::snmp_internal {

// Sets net-snmp up once per process: no configuration files, no MIBs, no
// persistent state, no logging. Safe to call from any thread.
bool EnsureLibraryInitialized();

// True when a received PDU answers our request: a Response of the version we
// sent, carrying our community.
bool IsOurAnswer(const netsnmp_pdu& pdu, long version, const OctetStr& community);

// The error status, index, request id and bindings of a received PDU.
// Bindings whose values cannot be represented keep their OID and become NULL.
Pdu ConvertAnswer(const netsnmp_pdu& pdu);

// Decodes one received datagram the way a request's session does and
// converts it when it is an answer for (version, community). Used by the
// fuzz target; kMalformed when net-snmp rejects the bytes, kNotFound when
// they decode but are not such an answer.
Result<Pdu> ParseAnswerDatagram(std::span<const std::uint8_t> datagram, long version,
                                const OctetStr& community);

// The agent port of an address without one: SNMP_AGENT_PORT, else 161.
unsigned short AgentPort();

// SNMP_CLASS_SUCCESS when `target` is a CTarget with an IPv4 or UDP address
// (`community_target` then points at it), else the code requests fail with.
int CheckTarget(const SnmpTarget& target, const CTarget*& community_target);

// Encodes a GET for pdu as one datagram under a fresh request id, which goes
// to request_id. SNMP_CLASS_SUCCESS or the code of a PDU that cannot be sent.
int EncodeGet(const Pdu& pdu, long version, const OctetStr& community, long& request_id,
              std::vector<std::uint8_t>& datagram);

}  // namespace mfd::snmp_internal
