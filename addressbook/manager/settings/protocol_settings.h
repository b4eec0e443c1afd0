// How the device's address book is fetched (SNMP or FTP) and the two FTP
// accounts, kept under the viewer's ProtocolSetting key. `Is IPX` is only
// read: a device reached over IPX allows SNMP only.
#pragma once

#include <optional>
#include <string>

namespace mfd::bookmgr {

inline constexpr char kViewerSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
inline constexpr char kProtocolSettingKey[] =
    "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility\\ProtocolSetting";

enum class Protocol { kSnmp = 0, kFtp = 1 };

// UTF-8 texts as typed, at most 255 bytes each.
struct FtpAccounts {
  std::string primary_user{}, primary_password{}, secondary_user{}, secondary_password{};
};

struct StoredProtocol {
  // False when the key or `Is IPX` exists but cannot be read; the rest then
  // holds the defaults.
  bool readable = true;
  bool ipx_only = false;
  Protocol protocol = Protocol::kSnmp;
  // Set only when FTP is stored with all four texts readable.
  FtpAccounts accounts{};
};

// The stored choice. A missing key or value reads as its default (SNMP, no
// IPX); `Protocol Selected` or a text that cannot be read gives SNMP.
StoredProtocol ReadProtocolSettings();

// The four accounts as stored; nullopt when the key or any of them cannot
// be read.
std::optional<FtpAccounts> ReadFtpAccounts();

// Creates the key and writes `Protocol Selected` and the four texts, in
// that order; false at the first failure (later values stay unwritten).
bool WriteProtocolSettings(Protocol protocol, const FtpAccounts& accounts);

}  // namespace mfd::bookmgr
