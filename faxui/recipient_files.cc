/*
 * Passes recipient lists from the Send page to the job start through files in the user's fax data
 * folder. A writer makes and checks the folder, encodes the list and writes it as a private file;
 * a reader finds the same folder, loads the file within a size limit and decodes it. One table of
 * field widths per recipient kind drives both directions, so a layout change belongs in the table
 * and in the record size constants together. The two files differ in their end marker and in
 * whether reading removes them. Every path starts from the folder lookup, so nothing is read or
 * written when that fails.
 */
#include "faxui/recipient_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "faxui/job_monitor.h"
#include "platform/win32/ascii.h"
#include "platform/win32/folders.h"
#include "platform/win32/checked_folder.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::faxui {
namespace {

constexpr char16_t kFaxTag = u'0';
constexpr char16_t kMailTag = u'1';
constexpr char16_t kCountsTag = u'#';
constexpr char16_t kEndTag = u'*';
constexpr char kFolderBelowProfile[] = "/CORV/KM6130/Fax/";

// The record's fields in file order with their widths; `field` null: a
// reserved field written as zeros.
struct Field {
  std::u16string Recipient::*field;
  std::size_t width;
};
// The widths are in UTF-16 units and add up to 594, so 594 * 2 + 4 bytes for the closing DWORD =
// 1192, which is kFaxRecordSize. ReadRecord checks that constant only once, so the two must agree.
constexpr Field kFaxFields[] = {
    {&Recipient::prefix, 5},        {&Recipient::first_name, 32}, {&Recipient::last_name, 32},
    {&Recipient::suffix, 5},        {&Recipient::display_name, 100},
    {&Recipient::company, 64},      {&Recipient::department, 64}, {&Recipient::number, 128},
    {&Recipient::sub_address, 20},  {&Recipient::sender_id, 20},  {nullptr, 20},
    {nullptr, 20},                  {nullptr, 20},                {nullptr, 64}};
// Here the widths add up to 578: 578 * 2 + 4 = 1160, kMailRecordSize.
constexpr Field kMailFields[] = {
    {&Recipient::prefix, 5},   {&Recipient::first_name, 32}, {&Recipient::last_name, 32},
    {&Recipient::suffix, 5},   {&Recipient::display_name, 100},
    {&Recipient::company, 64}, {&Recipient::department, 64}, {&Recipient::number, 192},
    {nullptr, 20},             {nullptr, 64}};

std::span<const Field> FieldsOf(RecipientKind kind) {
  if (kind == RecipientKind::kFax) return kFaxFields;
  return kMailFields;
}

void PutUnit(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

void PutDword(std::string& out, DWORD value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// Reads the file's bytes front to back; every read fails past the end.
class Cursor {
 public:
  // Keeps a view only, so the bytes must outlive the cursor.
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  // Subtracts instead of adding to at_, so a huge count cannot wrap round. The reading methods do
  // not check for themselves: a caller must have asked Has for enough bytes.
  bool Has(std::size_t count) const { return bytes_.size() - at_ >= count; }
  char16_t Unit() {
    const auto low = static_cast<unsigned char>(bytes_[at_]);
    const auto high = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    return static_cast<char16_t>(low | (high << 8));
  }
  DWORD Dword() {
    DWORD value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      value |= DWORD{static_cast<unsigned char>(bytes_[at_++])} << shift;
    }
    return value;
  }
  // Takes up all `width` units even after a null, so the cursor lands on the next field. What
  // follows the null is dropped, and a field filled to its full width has no null at all.
  std::u16string Text(std::size_t width) {
    std::u16string text;
    bool ended = false;
    for (std::size_t i = 0; i < width; ++i) {
      const char16_t unit = Unit();
      ended = ended || unit == u'\0';
      if (!ended) text.push_back(unit);
    }
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::optional<Recipient> ReadRecord(Cursor& cursor, RecipientKind kind) {
  // This one check covers all the reads below. The size leaves out the tag, which the caller has
  // already taken.
  if (!cursor.Has(kind == RecipientKind::kFax ? kFaxRecordSize : kMailRecordSize)) {
    return std::nullopt;
  }
  Recipient recipient;
  recipient.kind = kind;
  for (const Field& field : FieldsOf(kind)) {
    std::u16string text = cursor.Text(field.width);
    // A reserved field is read and dropped to keep the position. `field.field` binds before `.*`,
    // so this assigns to the member that the table names.
    if (field.field != nullptr) recipient.*field.field = std::move(text);
  }
  recipient.use_device_settings = cursor.Dword();
  return recipient;
}

std::optional<std::string> ListPath(const char* file_name) {
  const std::optional<std::string> folder = GetFaxDataFolder();
  if (!folder) return std::nullopt;
  return *folder + file_name;
}

bool WriteList(const char* file_name, const RecipientList& list, bool end_marker) {
  const std::optional<std::string> folder = GetFaxDataFolder();
  // The folder is made and checked before the file is written, so a folder that fails the check
  // gets no list.
  if (!folder || !CreateFolderPath(*folder)) return false;
  const Result<void> written =
      win32::WritePrivateFile(*folder + file_name, EncodeRecipientList(list, end_marker));
  if (!written) Trace("WriteList: %s", written.error().message.c_str());
  return static_cast<bool>(written);
}

// The file's bytes, nullopt when it is missing or not the user's own file.
std::optional<std::string> ReadList(const std::string& path) {
  const Result<win32::UniqueFd> file =
      win32::OpenPrivateFile(path, win32::OpenFor::kReading, win32::IfMissing::kFail);
  if (!file) return std::nullopt;
  const Result<std::uint64_t> size = win32::FileSize(*file);
  // Checked before the buffer is allocated, so an oversized file costs no memory; exactly 16 MiB
  // still passes.
  if (!size || *size > kRecipientFileLimit) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  const Result<std::size_t> read = win32::ReadAt(
      *file, 0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  if (!read) return std::nullopt;
  // Fewer bytes than the size promised may arrive; without the cut the decoder would see the zero
  // filling as data.
  bytes.resize(*read);
  return bytes;
}

}  // namespace

RecipientCounts CountRecipients(const RecipientList& list) {
  RecipientCounts counts;
  for (const Recipient& recipient : list) {
    // The conditional picks the counter itself, not a copy, and the increment applies to it.
    ++(recipient.kind == RecipientKind::kFax ? counts.fax : counts.mail);
  }
  return counts;
}

// One fax recipient takes 2 + 1192 bytes and the counts 2 + 4 + 4, 1204 in all, or 1206 with the
// end marker. An empty list has no counts: it gives no bytes, or just the marker's two.
std::string EncodeRecipientList(const RecipientList& list, bool end_marker) {
  std::string out;
  if (!list.empty()) {
    for (const Recipient& recipient : list) {
      PutUnit(out, recipient.kind == RecipientKind::kFax ? kFaxTag : kMailTag);
      for (const Field& field : FieldsOf(recipient.kind)) {
        const std::u16string_view text = win32::CutUtf16(
            field.field != nullptr ? std::u16string_view(recipient.*field.field) : u"",
            field.width);
        // Writes exactly `width` units whatever the text's length, as the fixed record size
        // demands: the prefix "Dr" becomes two units and three zeros, 10 bytes.
        for (std::size_t i = 0; i < field.width; ++i) {
          PutUnit(out, i < text.size() ? text[i] : u'\0');
        }
      }
      PutDword(out, recipient.use_device_settings);
    }
    const RecipientCounts counts = CountRecipients(list);
    PutUnit(out, kCountsTag);
    PutDword(out, counts.fax);
    PutDword(out, counts.mail);
  }
  if (end_marker) PutUnit(out, kEndTag);
  return out;
}

DecodedList DecodeRecipientList(std::string_view bytes) {
  DecodedList decoded;
  Cursor cursor(bytes);
  bool first = true;
  while (cursor.Has(2)) {
    const char16_t tag = cursor.Unit();
    // Only the very first tag can mean an empty list; a "*" after other tags is passed over like
    // an unknown one.
    if (first && tag == kEndTag) {
      decoded.empty_marker = true;
      break;
    }
    first = false;
    if (tag == kCountsTag) break;  // the counts are recomputed from the records
    // Skips just these two bytes and tries the next two as a tag, since an unknown record's length
    // cannot be known.
    if (tag != kFaxTag && tag != kMailTag) continue;
    std::optional<Recipient> recipient =
        ReadRecord(cursor, tag == kFaxTag ? RecipientKind::kFax : RecipientKind::kMail);
    // The complete records before it are kept.
    if (!recipient) break;  // cut short
    decoded.list.push_back(std::move(*recipient));
  }
  return decoded;
}

std::optional<std::string> GetFaxDataFolder() {
  if (!LoadDriverLibrary(kResourceLibrary)) return std::nullopt;
  std::string folder = win32::ProfileFolder() + kFolderBelowProfile;
  // The length includes the closing slash, but not the file name added later.
  if (folder.size() > kFaxDataFolderLimit) return std::nullopt;
  return folder;
}

bool CreateFolderPath(const std::string& path) {
  if (path.size() > kFaxDataFolderLimit || path.empty()) return false;
  // Closing slashes are dropped, so "/a/Fax//" becomes "/a/Fax"; a lone "/" stays.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  win32::MakeMissingFolders(folder);
  // The answer rests on this check alone, so a folder that could not be made shows up here.
  const Result<void> own = win32::EnsureOwnFolder(folder, win32::FolderAccess::kClosedToOthers);
  if (!own) Trace("CreateFolderPath: %s", own.error().message.c_str());
  return static_cast<bool>(own);
}

bool IsPrinterFolderProgram(std::string_view program_path) {
  const std::size_t slash = program_path.find_last_of("/\\");
  // Either slash ends the folder part, and case is ignored: "C:\Windows\Explorer.EXE" is compared
  // as "explorer.exe".
  const std::string name = win32::LowerAscii(
      std::string(slash == std::string_view::npos ? program_path : program_path.substr(slash + 1)));
  return name == "explorer" || name == "explorer.exe";
}

bool IsHostedByApplication() {
  // A program name that is empty or not recognised counts as an application.
  return !IsPrinterFolderProgram(win32::ModuleFileName(nullptr));
}

bool WriteSenderInfo(const RecipientList& list) {
  return WriteList(kSenderInfoFile, list, false);
}

bool WriteSenderInfoAppl(const RecipientList& list) {
  // The end marker makes even an empty list leave two bytes, which ReadApplList can tell from an
  // empty file.
  return WriteList(kSenderInfoApplFile, list, true);
}

int ReadSenderInfo(RecipientList* list) {
  const std::optional<std::string> path = ListPath(kSenderInfoFile);
  if (!path) return kListUnreadable;
  const std::optional<std::string> bytes = ReadList(*path);
  if (!bytes) return kListUnreadable;
  DecodedList decoded = DecodeRecipientList(*bytes);
  // Reached by an empty file and by one cut inside its first record; `*list` keeps its old
  // contents.
  if (decoded.list.empty()) return kListEmpty;
  *list = std::move(decoded.list);
  return kListRead;
}

namespace {

int ReadApplList(RecipientList* list, bool consume) {
  const std::optional<std::string> path = ListPath(kSenderInfoApplFile);
  if (!path) return kListUnreadable;
  const std::optional<std::string> bytes = ReadList(*path);
  if (!bytes || bytes->empty()) return kListUnreadable;
  // Removed before decoding, so a damaged list is used up as well and does not come back at the
  // next job. A file that is empty or cannot be read stays.
  if (consume) ::unlink(path->c_str());
  DecodedList decoded = DecodeRecipientList(*bytes);
  // Only the marker gives kListEmpty. A file with neither marker nor complete record answers
  // kListRead with an empty list, so callers must allow for that.
  if (decoded.empty_marker) return kListEmpty;
  *list = std::move(decoded.list);
  return kListRead;
}

}  // namespace

int ReadSenderInfoAppl(RecipientList* list) { return ReadApplList(list, true); }

int PeekSenderInfoAppl(RecipientList* list) { return ReadApplList(list, false); }

}  // namespace mfd::faxui
