// The CSV record reader and the parsers of the contact, group and member
// records, texts cut to their field widths.

#include "addressbook/manager/imports/ftp_csv.h"

#include <charconv>
#include <cstring>

namespace mfd::bookmgr {
namespace {

// Splits CSV text into records and turns a record's columns, picked by position, into contact,
// group and member values. The reader keeps a view and an offset, so the bytes must outlive it.
// Each parser first refuses a record with too few columns, which keeps its fixed indexes in
// bounds; extra columns are ignored. Numbers pass through NumericColumn, so an unreadable one
// becomes 0 and does not reject the record.
constexpr std::size_t kContactColumns = 35;
constexpr std::size_t kGroupColumns = 6;
constexpr std::size_t kMemberColumns = 4;

// `text` into `field` when it is shorter than the field (which keeps its
// terminator); otherwise the field stays empty.
template <std::size_t N>
void TakeText(const std::string& text, char (&field)[N]) {
  // No terminator is written here: the entry must come in zeroed, and a text of exactly N bytes is
  // already too long.
  if (text.size() < N) std::memcpy(field, text.data(), text.size());
}

std::string Shorter(const std::string& text, std::size_t limit) {
  return text.size() < limit ? text : std::string();
}

std::uint8_t LowByte(std::string_view text) {
  // Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
  return static_cast<std::uint8_t>(NumericColumn(text) & 0xFF);
}

}  // namespace

bool CsvRecordReader::Next(std::vector<std::string>* fields) {
  fields->clear();
  if (offset_ >= text_.size()) return false;
  std::string field;
  bool quoted = false;
  while (offset_ < text_.size()) {
    const char c = text_[offset_++];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (offset_ < text_.size() && text_[offset_] == '"') {
        field += '"';
        // Skips the second quote of the pair, which would otherwise close the field.
        ++offset_;
      } else {
        // A closing quote does not end the field; bytes up to the next comma or line end are still
        // appended.
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields->push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      field.clear();
    } else if (c == '\n') {
      break;
    } else if (c == '\r') {
      // Takes CRLF as one record end; otherwise the LF would yield an extra record with one empty
      // field.
      if (offset_ < text_.size() && text_[offset_] == '\n') ++offset_;
      break;
    } else {
      field += c;
    }
  }
  // The last field has no comma after it, so it is added here. A blank line gives one empty field,
  // which the parsers refuse for lack of columns.
  fields->push_back(std::move(field));
  return true;
}

std::string_view CsvRecordReader::FirstLine(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

std::int32_t NumericColumn(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  // from_chars accepts a minus sign but not a plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number out of range also gives 0, while text after the digits is ignored: "12ab" gives 12.
  return error == std::errc() ? value : 0;
}

std::optional<std::int32_t> ParseFtpContact(const std::vector<std::string>& f, ContactEntry* entry) {
  if (f.size() < kContactColumns) return std::nullopt;
  TakeText(f[2], entry->furigana);
  TakeText(f[3], entry->last_name);
  TakeText(f[4], entry->first_name);
  TakeText(f[5], entry->fax_number);
  TakeText(f[6], entry->fax_number2);
  TakeText(f[7], entry->sub_address);
  TakeText(f[8], entry->sender_identification);
  TakeText(f[9], entry->sep);
  TakeText(f[10], entry->password);
  entry->oversea_calls = LowByte(f[11]);
  entry->transmission_type = LowByte(f[12]);
  entry->error_correction_mode = LowByte(f[13]);
  entry->print_transmission_report = LowByte(f[15]);
  entry->attenuation = LowByte(f[17]);
  entry->short_protocol = LowByte(f[18]);
  TakeText(f[19], entry->email_address);
  entry->line_monitor = LowByte(f[20]);
  entry->resolution = static_cast<std::uint32_t>(NumericColumn(f[21]));
  entry->compression = static_cast<std::uint32_t>(NumericColumn(f[22]));
  entry->page_width = static_cast<std::uint32_t>(NumericColumn(f[23]));
  entry->fax_mode = LowByte(f[24]);
  TakeText(f[26], entry->company_name);
  TakeText(f[27], entry->department_name);
  TakeText(f[28], entry->notes);
  TakeText(f[30], entry->security_text3);
  TakeText(f[31], entry->security_text1);
  TakeText(f[32], entry->security_text2);
  TakeText(f[34], entry->one_touch_id);
  entry->use_device_settings = 1;
  return NumericColumn(f[1]);
}

std::optional<FtpGroup> ParseFtpGroup(const std::vector<std::string>& f) {
  if (f.size() < kGroupColumns) return std::nullopt;
  // The limits leave room for a terminator: a name of 64 bytes is kept, one of 65 comes back
  // empty.
  return FtpGroup{NumericColumn(f[1]), Shorter(f[2], 65), Shorter(f[3], 65), Shorter(f[5], 6)};
}

std::optional<FtpMember> ParseFtpMember(const std::vector<std::string>& f) {
  if (f.size() < kMemberColumns) return std::nullopt;
  return FtpMember{NumericColumn(f[1]), NumericColumn(f[2]), NumericColumn(f[3])};
}

}  // namespace mfd::bookmgr
