// The FTP import's download: the device's CSV exports fetched from its FTP
// server into the profile folder, with the first account that logs in.
#pragma once

#include <string>

#include "addressbook/manager/settings/protocol_settings.h"

namespace mfd::bookmgr {

// Local names of the three downloads in the profile folder.
inline constexpr char kFtpContactFile[] = "Adrftp.csv";
inline constexpr char kFtpGroupFile[] = "Grpftp.csv";
inline constexpr char kFtpMemberFile[] = "Memftp.csv";

// With `contacts` the last "adr*.csv" of the server's listing becomes
// Adrftp.csv (its path in `*contact_path`); otherwise "grp*.csv" and
// "mem*.csv" become Grpftp.csv and Memftp.csv. Only plain names of the
// listing are fetched. False after a failure (a message has been shown);
// a file fetched before it stays for the caller to remove.
bool DownloadFtpFiles(const FtpAccounts& accounts, const std::string& device_address,
                      bool contacts, std::string* contact_path, std::string* group_path,
                      std::string* member_path);

}  // namespace mfd::bookmgr
