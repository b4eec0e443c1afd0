/*
 * Converts a destination list to and from one byte string: two counts, then fixed-size records
 * placed by the field tables of the header. Encoder and decoder walk the same tables, so a layout
 * change made there reaches both. The total size is compared with the counts before a record is
 * decoded, and the record code relies on that, since it indexes bytes without checks of its own.
 * The file functions add only the disk access around this pair.
 */
#include "common/abfiles/destination_list_file.h"

#include <span>
#include <vector>

#include "common/ansitext/ansi_text.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"

namespace mfd::abfiles {
namespace {

// Stores the lowest byte first whatever the host's byte order: 1268 (0x04F4) becomes F4 04 00 00.
// The string must already reach to offset + 4, as nothing is appended here.
void PutUint32(std::string& out, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetUint32(std::string_view in, std::size_t offset) {
  std::uint32_t value = 0;
  // Without the cast, a byte of 0x80 or more could be sign-extended and set all the higher bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[offset + i]);
  return value;
}

// The ANSI text cut as its ANSI field would hold it, then widened; it always
// fits the UTF-16 field with its terminator, since no ANSI byte gives more
// than one UTF-16 unit.
void PutText(std::string& out, std::size_t offset, std::size_t units, const std::string& ansi) {
  std::vector<char> field(units);
  ansitext::CopyTextToField(ansitext::ProcessCodePage(), field.data(), units, ansi.c_str());
  const std::u16string wide = win32::Utf8ToUtf16(win32::FromAnsi(field.data()));
  // Stops one unit short of the width, so the last unit keeps the zero that EncodeRecord put
  // there. In a field of 6 units at most units 0 to 4 are written, and bytes 10 and 11 stay zero.
  for (std::size_t i = 0; i < wide.size() && i + 1 < units; ++i) {
    out[offset + 2 * i] = static_cast<char>(wide[i] & 0xFF);
    out[offset + 2 * i + 1] = static_cast<char>(wide[i] >> 8);
  }
}

// The offset counts from the start of the record; record_start serves only to give the error a
// position within the whole list.
Result<std::string> GetText(std::string_view record, std::size_t record_start,
                            std::size_t offset, std::size_t units) {
  std::u16string wide;
  for (std::size_t i = 0; i < units; ++i) {
    const std::size_t at = offset + 2 * i;
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(record[at]) |
                                                (static_cast<unsigned char>(record[at + 1]) << 8));
    // The text ends at the first zero unit; what follows it in the field is not looked at, so
    // padding other than zeros is accepted.
    if (unit == 0) return win32::ToAnsi(win32::Utf16ToUtf8(wide));
    wide.push_back(unit);
  }
  return MakeError(ErrorKind::kMalformed, "text field without its terminator",
                   record_start + offset);
}

// Appends a whole zero-filled record first and then writes the fields into it, so terminators and
// padding need no code of their own. The offsets in the table are relative to the record, hence
// the added start.
template <typename Record, std::size_t N>
void EncodeRecord(std::string& out, const Record& record,
                  const DestinationTextField<Record> (&fields)[N], std::size_t size,
                  std::size_t device_settings_offset) {
  const std::size_t start = out.size();
  out.resize(start + size, '\0');
  for (const auto& field : fields)
    PutText(out, start + field.offset, field.units, record.*field.member);
  PutUint32(out, start + device_settings_offset, record.use_device_settings);
}

// The caller must have made sure that a whole record lies at `start`: substr would return a
// shorter slice without complaint, and the field offsets would then point past its end. The first
// field that fails ends the record with its error.
template <typename Record, std::size_t N>
Result<Record> DecodeRecord(std::string_view bytes, std::size_t start,
                            const DestinationTextField<Record> (&fields)[N], std::size_t size,
                            std::size_t device_settings_offset) {
  const std::string_view slice = bytes.substr(start, size);
  Record record;
  for (const auto& field : fields) {
    Result<std::string> text = GetText(slice, start, field.offset, field.units);
    if (!text) return text.error();
    record.*field.member = std::move(*text);
  }
  record.use_device_settings = GetUint32(slice, device_settings_offset);
  return record;
}

// Computes the length that the two counts call for; one e-mail and two fax records give 8 + 1268 +
// 2 * 1308 = 3892. The counts are widened to 64 bits before multiplying, so even the largest ones
// cannot wrap round to a small size that would match.
Result<std::uint64_t> ExpectedSize(std::string_view header) {
  if (header.size() < kDestinationListHeaderSize)
    return MakeError(ErrorKind::kTruncated, "destination list shorter than its header",
                     header.size());
  return kDestinationListHeaderSize +
         std::uint64_t{GetUint32(header, 0)} * kEmailDestinationRecordSize +
         std::uint64_t{GetUint32(header, 4)} * kFaxDestinationRecordSize;
}

// The error position is the smaller of the two sizes: the place where the data stops short, or
// where the surplus begins.
Error SizeMismatch(std::uint64_t expected, std::uint64_t actual) {
  return MakeError(actual < expected ? ErrorKind::kTruncated : ErrorKind::kMalformed,
                   "destination list is " + std::to_string(actual) + " bytes, its counts call for " +
                       std::to_string(expected),
                   static_cast<std::size_t>(actual < expected ? actual : expected));
}

}  // namespace

std::string EncodeDestinationList(const DestinationList& list) {
  std::string out(kDestinationListHeaderSize, '\0');
  PutUint32(out, 0, static_cast<std::uint32_t>(list.email.size()));
  PutUint32(out, 4, static_cast<std::uint32_t>(list.fax.size()));
  // The final size is known here, so the resize in each EncodeRecord call does not have to move
  // the string.
  out.reserve(kDestinationListHeaderSize + list.email.size() * kEmailDestinationRecordSize +
              list.fax.size() * kFaxDestinationRecordSize);
  for (const EmailDestination& record : list.email)
    EncodeRecord(out, record, kEmailDestinationFields, kEmailDestinationRecordSize,
                 kEmailUseDeviceSettingsOffset);
  for (const FaxDestination& record : list.fax)
    EncodeRecord(out, record, kFaxDestinationFields, kFaxDestinationRecordSize,
                 kFaxUseDeviceSettingsOffset);
  return out;
}

Result<DestinationList> DecodeDestinationList(std::string_view bytes) {
  const Result<std::uint64_t> expected = ExpectedSize(bytes);
  if (!expected) return expected.error();
  // Only an exact match passes, which keeps both loops below inside the bytes and refuses trailing
  // data.
  if (*expected != bytes.size()) return SizeMismatch(*expected, bytes.size());
  DestinationList list;
  std::size_t at = kDestinationListHeaderSize;
  for (std::uint32_t i = GetUint32(bytes, 0); i > 0; --i, at += kEmailDestinationRecordSize) {
    Result<EmailDestination> record = DecodeRecord(bytes, at, kEmailDestinationFields,
                                                   kEmailDestinationRecordSize,
                                                   kEmailUseDeviceSettingsOffset);
    if (!record) return record.error();
    list.email.push_back(std::move(*record));
  }
  // `at` already stands just behind the last e-mail record, where the fax records begin.
  for (std::uint32_t i = GetUint32(bytes, 4); i > 0; --i, at += kFaxDestinationRecordSize) {
    Result<FaxDestination> record = DecodeRecord(bytes, at, kFaxDestinationFields,
                                                 kFaxDestinationRecordSize,
                                                 kFaxUseDeviceSettingsOffset);
    if (!record) return record.error();
    list.fax.push_back(std::move(*record));
  }
  return list;
}

Result<void> WriteDestinationListFile(const std::string& path, const DestinationList& list) {
  return win32::WritePrivateFile(path, EncodeDestinationList(list));
}

// Checks the counts against the file's size before the large buffer is allocated, so a header with
// absurd counts ends in an error and not in a huge allocation.
Result<DestinationList> ReadDestinationListFile(const std::string& path) {
  Result<win32::UniqueFd> file =
      win32::OpenPrivateFile(path, win32::OpenFor::kReading, win32::IfMissing::kFail);
  if (!file) return file.error();
  const Result<std::uint64_t> size = win32::FileSize(*file);
  if (!size) return size.error();
  std::string header(kDestinationListHeaderSize, '\0');
  Result<std::size_t> got = win32::ReadAt(
      *file, 0, std::span(reinterpret_cast<std::uint8_t*>(header.data()), header.size()));
  if (!got) return got.error();
  // Shrinking the header to what was read lets ExpectedSize report a file under 8 bytes as
  // truncated; the zero filling would otherwise pass for counts.
  header.resize(*got);
  const Result<std::uint64_t> expected = ExpectedSize(header);
  if (!expected) return expected.error();
  if (*expected != *size) return SizeMismatch(*expected, *size);
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  got = win32::ReadAt(*file, 0,
                      std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  if (!got) return got.error();
  // Bytes that were not read are still zero and could decode as empty texts, so a short read has
  // to fail here.
  if (*got != bytes.size()) return SizeMismatch(*expected, *got);
  return DecodeDestinationList(bytes);
}

}  // namespace mfd::abfiles
