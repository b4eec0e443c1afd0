// Document-monitor settings: numbered DWORD settings kept per device family
// in HKEY_CURRENT_USER\<family root>\QV-DocMon, shared with the document
// monitor program. One table gives each setting its id (1 to 121, in order),
// its value name and its default.
//
// Readers answer a value only when it has exactly 4 bytes (of any type),
// else the setting's default; writers write only into an existing key.
// Neither creates the key: a family without one keeps no settings. An id
// outside the table reads and writes the key's unnamed value (default 0).
// Nothing here keeps state; concurrent callers meet only in the registry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/export.h"

namespace mfd::docmon {

struct DocMonSetting {
  std::int32_t id;
  const char* name;
  std::int32_t default_value;
};

inline constexpr std::size_t kDocMonSettingCount = 121;

// Every setting in id order. The box-job columns skip the digit 6 (ids 85
// to 93), and the name of 105 is spelled as the document monitor stores it.
MFD_EXPORT extern const std::array<DocMonSetting, kDocMonSettingCount> DocMonSettingsTable;

// Ids the servers use by number.
inline constexpr int kSettingDebugCriticalSections = 26;
inline constexpr int kSettingDiscoveryIsVirgin = 94;
inline constexpr int kSettingDoIpxDiscovery = 97;
inline constexpr int kSettingDoIpDiscovery = 98;
inline constexpr int kSettingDoIpDiscoveryUseSubnet = 99;
inline constexpr int kSettingRangeFrom = 100;
inline constexpr int kSettingRangeTo = 101;
inline constexpr int kSettingJobActionExpiration = 102;
inline constexpr int kSettingSnmpRetries = 104;
inline constexpr int kSettingSnmpNoConnectTimeout = 105;
// The NetWare client version the family requires (this platform counts as NT).
inline constexpr int kSettingNetwareMajorNT = 107;
inline constexpr int kSettingNetwareMinorNT = 108;

// Registry root of a device family below HKEY_CURRENT_USER: 1 and 2 have
// their own, every other value shares the third family's.
MFD_EXPORT const char* FamilyRootKey(int family);

// The settings key of a family: FamilyRootKey(family) + "\QV-DocMon".
MFD_EXPORT std::string DocMonKeyPath(int family);

// The value name of `id`, or null when the table has no such id.
MFD_EXPORT const char* GetDocMonSettingName(int id);
// The default of `id`, 0 when the table has no such id.
MFD_EXPORT std::int32_t GetDocMonSettingDefault(int id);

MFD_EXPORT std::int32_t GetDocMonSetting(int id, int family);
MFD_EXPORT void SetDocMonSetting(int id, std::int32_t value, int family);
// Writes REG_SZ; the discovery range bounds (100, 101) are dotted address
// texts.
MFD_EXPORT void SetDocMonSettingText(int id, std::string_view text, int family);

// Longest text GetDocMonString answers (its callers' buffers hold 260 bytes).
inline constexpr std::size_t kDocMonStringMax = 259;

// A text setting (the range bounds) of the family's own key; family 1 falls
// back to the third family's key when its own cannot be opened. Empty when
// the value is missing, is not text or does not fit kDocMonStringMax.
MFD_EXPORT std::string GetDocMonString(int id, int family);

inline constexpr char kLanguageLibrary[] = "KVdmlang.dll";
inline constexpr unsigned kFamilyTestStringId = 931;

// Loads the language library (it stays loaded) and answers whether its text
// 931 exists; that text marks the third family's language library. When the
// library cannot be loaded it says so in a message box and answers false.
// `library` is for callers and tests that use another library name.
MFD_EXPORT bool ProbeLanguageDll(const char* library = kLanguageLibrary);

}  // namespace mfd::docmon
