// Default SNMP target of a device element: the communities an element uses
// until its device composite gives others (elements 996 and 995), and the
// time-out and retries it starts with.
//
// The communities are settings, not built into the code: REG_SZ values
// "SNMPReadCommunity" and "SNMPWriteCommunity" under
// HKEY_LOCAL_MACHINE\Software\Corvantis Vesk\Element Provider. A missing
// key or value, or an empty text, gives the factory default "vormel".
// Read at each call; callers that make many elements read once and keep it.
#pragma once

#include <string>

namespace mfd::elements {

inline constexpr char kSnmpSettingsKey[] = "Software\\Corvantis Vesk\\Element Provider";
inline constexpr char kReadCommunityValue[] = "SNMPReadCommunity";
inline constexpr char kWriteCommunityValue[] = "SNMPWriteCommunity";
inline constexpr char kFactoryCommunity[] = "vormel";

inline constexpr int kDefaultSnmpTimeout = 100;  // hundredths of a second
inline constexpr int kDefaultSnmpRetries = 2;

std::string DefaultReadCommunity();
std::string DefaultWriteCommunity();

}  // namespace mfd::elements
