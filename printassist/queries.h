// The questions printassist asks a device over SNMP (objects of the private
// MIB under 1.3.6.1.4.1.99473.2.3.50.1), each on a device address already
// found. The exports (exports_queries.cc) find the address, pick the
// time-outs and turn these answers into their codes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "printassist/device_session.h"

namespace mfd::printassist {

// The connection message (5023, caption 5007), no owner.
void ShowConnectionFailure();

// IsValidDeptCodeZel on `address`: `code` is the caller's 6-byte buffer.
// Only 1 to 5 decimal digits are asked for; anything else counts as a code
// the device does not know and opens the re-entry dialog 4003.
int CheckDepartmentCode(const std::string& address, char* code, Timing timing);
int DepartmentCodesEnforced(const std::string& address, Timing timing);
int UserAccountsEnforced(const std::string& address, Timing timing);
int BlackFreeModeEnabled(const std::string& address, Timing timing);
// The four-character capability code ("ftmt" when nothing is learned).
std::string Capabilities(const std::string& address, Timing timing);

// One row of the box table: its number and its name in `code_page`, at most
// 67 bytes that never end inside a double-byte character.
struct BoxRow {
  std::string number;
  std::string name;
};

// Rows read before a walk stops by itself: far more boxes than a device
// has, so a device whose column never ends cannot hold the caller for good.
inline constexpr std::size_t kMaxBoxRows = 1024;

// A box name as the device gives it (UTF-16LE octets; up to 260 are read)
// in `code_page`: 936, 950, 932 and 949 by their encoders, any other page as
// Latin-1 (units above U+00FF dropped). At most 67 bytes, never ending inside
// a double-byte character; nullopt when the conversion fails.
std::optional<std::string> BoxNameText(std::span<const unsigned char> value, UINT code_page);

// The box table, rows in order; false when a request or a name conversion
// failed.
bool ReadBoxTable(const std::string& address, UINT code_page, Timing timing,
                  std::vector<BoxRow>* rows);

// CheckBoxPassword and GetBoxStatus on `address`.
int CheckBoxPasswordOn(const std::string& address, const char* box, const char* password,
                       char* password_out, Timing timing);
int BoxStatus(const std::string& address, Timing timing);

}  // namespace mfd::printassist
