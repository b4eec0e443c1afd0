// The fax data folder and the recipient list files the Send page leaves
// for the job start: `SenderInfo` (a sheet opened from the printer folder;
// kept between jobs) and `SenderInfo_appl` (a sheet opened from an
// application's print dialog; consumed and deleted by the next job start).
//
// File format (both files): records, each opened by a UTF-16 tag, "0" a fax
// recipient (1192 bytes), "1" an e-mail recipient (1160 bytes); fields are
// fixed-width, zero-padded UTF-16LE, integers little-endian. After the
// records "#" with the fax and e-mail counts (DWORDs); `SenderInfo_appl`
// then ends with "*" (alone for an empty list). Other tags are skipped.
//
// Differences from the driver's own platform: the folder is the user's own,
// "<profile folder>/CORV/KM6130/Fax/" (folders 0700, files 0600, never
// written through a link), not one folder on the system drive shared by all
// users. The counts after "#" are written from the list and, when read,
// never trusted: a reader counts the records it read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace mfd::faxui {

inline constexpr char kSenderInfoFile[] = "SenderInfo";
inline constexpr char kSenderInfoApplFile[] = "SenderInfo_appl";
inline constexpr std::size_t kFaxDataFolderLimit = 259;  // characters
inline constexpr std::size_t kFaxRecordSize = 1192;
inline constexpr std::size_t kMailRecordSize = 1160;
// Far above any list the Send page makes (a few thousand recipients).
inline constexpr std::size_t kRecipientFileLimit = std::size_t{16} << 20;

enum class RecipientKind { kFax, kMail };

// One recipient as the Send page lists it. Fields longer than their width
// in the file are cut when written.
struct Recipient {
  RecipientKind kind = RecipientKind::kFax;
  std::u16string prefix;        // 5
  std::u16string first_name;    // 32
  std::u16string last_name;     // 32
  std::u16string suffix;        // 5
  std::u16string display_name;  // 100
  std::u16string company;       // 64
  std::u16string department;    // 64
  std::u16string number;        // fax number (128) or e-mail address (192)
  std::u16string sub_address;   // 20, fax only
  std::u16string sender_id;     // 20, fax only
  DWORD use_device_settings = 0;  // 1: on
  bool operator==(const Recipient&) const = default;
};
using RecipientList = std::vector<Recipient>;

struct RecipientCounts {
  DWORD fax = 0;
  DWORD mail = 0;
};
RecipientCounts CountRecipients(const RecipientList& list);

// The file's bytes for `list`; with `end_marker` the "*" of SenderInfo_appl.
std::string EncodeRecipientList(const RecipientList& list, bool end_marker);

struct DecodedList {
  RecipientList list;       // complete records only, in file order
  bool empty_marker = false;  // the first tag is "*"
};
DecodedList DecodeRecipientList(std::string_view bytes);

// "<profile folder>/CORV/KM6130/Fax/"; nullopt when the resource library
// does not load from the driver folder or the path is too long.
std::optional<std::string> GetFaxDataFolder();

// Creates every missing folder along `path` (mode 0700) and checks that the
// last is the user's own and closed to others (one others may read but not
// write is closed); false for a path of more than 259 characters or when
// that check fails (traced with its reason). Every folder of the fax UI is
// made here.
bool CreateFolderPath(const std::string& path);

// True unless the running program is the printer folder's (named
// "explorer", with or without ".exe", in any case).
bool IsHostedByApplication();
bool IsPrinterFolderProgram(std::string_view program_path);

// Writers: false when the folder or the file cannot be made.
bool WriteSenderInfo(const RecipientList& list);
bool WriteSenderInfoAppl(const RecipientList& list);

inline constexpr int kListUnreadable = 0;
inline constexpr int kListEmpty = 1;
inline constexpr int kListRead = 2;
// SenderInfo: kListUnreadable (missing or not the user's own file),
// kListEmpty (no complete record), kListRead with `*list`. The file stays.
int ReadSenderInfo(RecipientList* list);
// SenderInfo_appl: kListUnreadable (missing, unreadable or empty),
// kListEmpty (it holds the empty list's "*"), kListRead with `*list`. The
// file is deleted once read.
int ReadSenderInfoAppl(RecipientList* list);
// The same answers, the file left for the job that will consume it.
int PeekSenderInfoAppl(RecipientList* list);

}  // namespace mfd::faxui
