// The destination list file: the recipients the user picked in the address
// viewer's Destinations dialog, handed to the fax user interface, which
// reads the file and deletes it. Both sides use this one layout.
//
// Little-endian: the number of e-mail records (uint32), the number of fax
// records (uint32), the e-mail records, then the fax records, each kind in
// list order. Every text field is UTF-16LE, converted from the ANSI code page,
// NUL-terminated and zero-padded to its full width; each record ends with
// UseDeviceSettings as a uint32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace mfd::abfiles {

inline constexpr std::size_t kDestinationListHeaderSize = 8;
inline constexpr std::size_t kEmailDestinationRecordSize = 1268;
inline constexpr std::size_t kFaxDestinationRecordSize = 1308;

// Texts are in the ANSI code page, as the books hold them. A text longer than
// its field keeps what fits (width minus the terminator, whole characters).
struct EmailDestination {
  std::string prefix;
  std::string first_name;
  std::string last_name;
  std::string suffix;
  std::string display_name;
  std::string company_name;
  std::string department_name;
  std::string email_address;
  std::string group_name;
  std::string furigana;
  std::uint32_t use_device_settings = 0;
};

struct FaxDestination {
  std::string prefix;
  std::string first_name;
  std::string last_name;
  std::string suffix;
  std::string display_name;
  std::string company_name;
  std::string department_name;
  std::string fax_number;
  std::string sub_address;
  std::string sender_identification;
  std::string sep;
  std::string password;
  std::string group_name;
  std::string furigana;
  std::uint32_t use_device_settings = 0;
};

struct DestinationList {
  std::vector<EmailDestination> email;
  std::vector<FaxDestination> fax;
};

// A text field: its byte offset in the record and its width in UTF-16 units
// (the width in bytes of the same field in ANSI).
template <typename Record>
struct DestinationTextField {
  std::string Record::*member;
  std::size_t offset;
  std::size_t units;
};

inline constexpr DestinationTextField<EmailDestination> kEmailDestinationFields[] = {
    {&EmailDestination::prefix, 0, 6},
    {&EmailDestination::first_name, 12, 33},
    {&EmailDestination::last_name, 78, 33},
    {&EmailDestination::suffix, 144, 6},
    {&EmailDestination::display_name, 156, 101},
    {&EmailDestination::company_name, 358, 65},
    {&EmailDestination::department_name, 488, 65},
    {&EmailDestination::email_address, 618, 193},
    {&EmailDestination::group_name, 1004, 65},
    {&EmailDestination::furigana, 1134, 65},
};
inline constexpr std::size_t kEmailUseDeviceSettingsOffset = 1264;

inline constexpr DestinationTextField<FaxDestination> kFaxDestinationFields[] = {
    {&FaxDestination::prefix, 0, 6},
    {&FaxDestination::first_name, 12, 33},
    {&FaxDestination::last_name, 78, 33},
    {&FaxDestination::suffix, 144, 6},
    {&FaxDestination::display_name, 156, 101},
    {&FaxDestination::company_name, 358, 65},
    {&FaxDestination::department_name, 488, 65},
    {&FaxDestination::fax_number, 618, 129},
    {&FaxDestination::sub_address, 876, 21},
    {&FaxDestination::sender_identification, 918, 21},
    {&FaxDestination::sep, 960, 21},
    {&FaxDestination::password, 1002, 21},
    {&FaxDestination::group_name, 1044, 65},
    {&FaxDestination::furigana, 1174, 65},
};
inline constexpr std::size_t kFaxUseDeviceSettingsOffset = 1304;

// The file's bytes for `list`.
std::string EncodeDestinationList(const DestinationList& list);

// Parses a whole file. Refused (kTruncated, kMalformed): fewer than 8 bytes,
// a length other than the counts call for, a text field without its
// terminator. Texts come back in the ANSI code page ("?" for what it lacks).
Result<DestinationList> DecodeDestinationList(std::string_view bytes);

// Replaces the file at `path` (mode 0600, a new file renamed over the old
// one, so that a reader never sees half a list): it holds fax passwords.
Result<void> WriteDestinationListFile(const std::string& path, const DestinationList& list);

// Reads and parses the file at `path`; its size is checked against the
// counts before the records are read.
Result<DestinationList> ReadDestinationListFile(const std::string& path);

}  // namespace mfd::abfiles
