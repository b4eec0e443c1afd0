/*
 * Converts between split CSV records and ContactEntry or group data, in both directions. Constant
 * tables pair each text column with its contact field, and the import and the export of the full
 * layout walk the same tables, so their column order cannot drift apart. On import, values have
 * their line breaks converted and are then cut to the field's width in the given code page. On
 * export, lines are built with a bare LF, both inside values and at the end, and ToCrLfText is the
 * last step over the finished text.
 */
#include "addressbook/viewer/bookfiles/csv_records.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <span>

#include "common/ansitext/ansi_text.h"
#include "common/bookapi/contact_text_fields.h"

namespace mfd::bookview {
namespace {

enum class LineBreaks { kBlank, kCrLf, kKept };

// Columns of a contact record of the full and counted layouts (1-based).
enum Column : int {
  // The values count on from 2, so the order here is the file format: kNotes comes out as 15,
  // kCompression as 28 and kSubAddress as 34. Inserting or moving a name shifts every column after
  // it.
  kContactKey = 2, kPrefix, kFirstName, kLastName, kSuffix, kDisplayName, kCompany,
  kDepartment, kFax1, kFax2, kEmail, kFurigana, kOneTouch, kNotes, kAttenuation,
  kErrorCorrection, kFaxMode, kLineMonitor, kLineSelection, kOptionType, kOverseaCalls,
  kPrintReport, kShortProtocol, kTransmissionType, kUseDeviceSettings, kUseSubAddSid,
  kCompression, kPageWidth, kResolution, kPassword, kSenderId, kSep, kSubAddress,
};

// A column past the end of the record reads as the shared empty string, so callers need no length
// check. The reference otherwise points into `record` and lives only as long as it.
const std::string& ColumnText(const CsvRecord& record, int column) {
  static const std::string kEmpty;
  const auto index = static_cast<std::size_t>(column - 1);
  return index < record.columns.size() ? record.columns[index] : kEmpty;
}

// Tells a column that is missing from one that is present but empty, which ColumnText returns
// alike.
bool Supplies(const CsvRecord& record, int column) {
  return static_cast<std::size_t>(column) <= record.columns.size();
}

std::string WithLineBreaks(std::string_view text, LineBreaks rule) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\n' || rule == LineBreaks::kKept) {
      out.push_back(c);
    } else if (rule == LineBreaks::kBlank) {
      out.push_back(' ');
    } else {
      out += "\r\n";
    }
  }
  return out;
}

// The column's text, its line breaks turned by `rule`, cut to `width` bytes
// at a character boundary (and never between a CR and its LF).
std::string ColumnValue(UINT code_page, std::string_view text, std::size_t width,
                        LineBreaks rule) {
  // The breaks are converted before the cut, so that the CRs added by kCrLf count towards `width`.
  const std::string converted = WithLineBreaks(text, rule);
  std::string_view cut = ansitext::CutText(code_page, converted, width);
  // With width 3, "ab" and an LF become "ab", CR, LF and are cut after the CR; that CR is dropped
  // too, leaving "ab".
  if (rule == LineBreaks::kCrLf && cut.size() < converted.size() && cut.ends_with('\r') &&
      converted[cut.size()] == '\n') {
    cut.remove_suffix(1);
  }
  return std::string(cut);
}

using contactdb::ContactText;

// The contact field a text column fills, and how: its line breaks, and its
// width where the import keeps less than the field holds.
struct TextColumn {
  int column;
  ContactText field;
  LineBreaks rule = LineBreaks::kBlank;
  std::size_t width = 0;  // 0: the field's own width
};

// The text columns of the full layout, in their order on a line.
constexpr TextColumn kLeadingTexts[] = {
    {kPrefix, ContactText::kPrefix},
    {kFirstName, ContactText::kFirstName},
    {kLastName, ContactText::kLastName},
    {kSuffix, ContactText::kSuffix},
    {kDisplayName, ContactText::kDisplayName, LineBreaks::kBlank, 69},  // of its 100 bytes
    {kCompany, ContactText::kCompanyName},
    {kDepartment, ContactText::kDepartmentName},
    {kFax1, ContactText::kFaxNumber},
    {kFax2, ContactText::kFaxNumber2},
    {kEmail, ContactText::kEmailAddress},
    {kFurigana, ContactText::kFurigana},
    {kOneTouch, ContactText::kOneTouchId},
};
// Notes stand apart from the tables because the export writes them with AppendNotes, always in
// quotes, and not with AppendText.
constexpr TextColumn kNotesColumn = {kNotes, ContactText::kNotes, LineBreaks::kCrLf};
// These are columns 31 to 34. The option columns 16 to 30 lie between them and the notes, so the
// text columns cannot form one table in line order.
constexpr TextColumn kTrailingTexts[] = {
    {kPassword, ContactText::kPassword},
    {kSenderId, ContactText::kSenderIdentification},
    {kSep, ContactText::kSep},
    {kSubAddress, ContactText::kSubAddress, LineBreaks::kKept},
};

// The columns of the short layouts, the last one only with Furigana.
constexpr TextColumn kShortTexts[] = {
    {1, ContactText::kFirstName},     {2, ContactText::kLastName},
    {3, ContactText::kEmailAddress},  {4, ContactText::kFaxNumber},
    {5, ContactText::kCompanyName},   {6, ContactText::kDepartmentName},
    {7, ContactText::kFurigana},
};

void SetText(UINT code_page, ContactEntry* entry, const TextColumn& column,
             const CsvRecord& record) {
  const std::span<char> field = contactdb::TextField(*entry, column.field);
  // Without a width of its own a column may fill the field except its last byte, which is kept for
  // the terminating NUL. A width given in a table must likewise be smaller than the field.
  const std::size_t width = column.width != 0 ? column.width : field.size() - 1;
  const std::string value =
      ColumnValue(code_page, ColumnText(record, column.column), width, column.rule);
  std::memcpy(field.data(), value.data(), value.size());
  field[value.size()] = '\0';
}

// The whole text must be "1": "01" or "1 " gives 0.
std::uint8_t OptionByte(std::string_view text) { return text == "1" ? 1 : 0; }

// "0".."max" give their value, anything else `otherwise`.
std::uint32_t SmallOption(std::string_view text, char max, std::uint32_t otherwise) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= max) {
    return static_cast<std::uint32_t>(text[0] - '0');
  }
  return otherwise;
}

void ReadFullContact(UINT cp, const CsvRecord& r, ContactEntry* e) {
  for (const TextColumn& column : kLeadingTexts) SetText(cp, e, column, r);
  SetText(cp, e, kNotesColumn, r);
  e->attenuation = OptionByte(ColumnText(r, kAttenuation));
  e->error_correction_mode = OptionByte(ColumnText(r, kErrorCorrection));
  e->fax_mode = OptionByte(ColumnText(r, kFaxMode));
  e->line_monitor = OptionByte(ColumnText(r, kLineMonitor));
  e->line_selection = OptionByte(ColumnText(r, kLineSelection));
  e->option_type = OptionByte(ColumnText(r, kOptionType));
  e->oversea_calls = OptionByte(ColumnText(r, kOverseaCalls));
  e->print_transmission_report = OptionByte(ColumnText(r, kPrintReport));
  e->short_protocol = OptionByte(ColumnText(r, kShortProtocol));
  e->transmission_type = OptionByte(ColumnText(r, kTransmissionType));
  e->use_device_settings = OptionByte(ColumnText(r, kUseDeviceSettings));
  e->use_sub_add_sid = OptionByte(ColumnText(r, kUseSubAddSid));
  // The check matters because an empty text is not a digit and would read as 1. A record that ends
  // before column 28 keeps the 0 from the clearing in ReadCsvContact, while an empty column 28
  // gives 1.
  if (Supplies(r, kCompression)) e->compression = SmallOption(ColumnText(r, kCompression), '3', 1);
  if (Supplies(r, kPageWidth)) e->page_width = SmallOption(ColumnText(r, kPageWidth), '2', 0);
  if (Supplies(r, kResolution)) e->resolution = SmallOption(ColumnText(r, kResolution), '2', 0);
  for (const TextColumn& column : kTrailingTexts) SetText(cp, e, column, r);
}

void ReadShortContact(UINT cp, bool with_furigana, const CsvRecord& r, ContactEntry* e) {
  const std::span<const TextColumn> columns(kShortTexts);
  // Without Furigana the view leaves out the seventh table entry, so the furigana field stays
  // empty.
  for (const TextColumn& column : with_furigana ? columns : columns.first(columns.size() - 1)) {
    SetText(cp, e, column, r);
  }
}

// Writing.

// A CR LF pair is written as its LF, which the file gets back as CR LF.
void AppendText(std::string& line, std::string_view value) {
  bool quote = false;
  std::string doubled;
  doubled.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // The value is built with its quotes doubled while the loop finds out whether it needs
    // enclosing, so one pass is enough. For example, a"b,c is written as "a""b,c".
    if (c == '"') {
      doubled += "\"\"";
      quote = true;
    } else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      // Skipping the CR does not lose the need for quotes, because the LF after it sets `quote` on
      // the next pass.
      continue;
    } else {
      doubled.push_back(c);
      quote = quote || c == ',' || c == '\r' || c == '\n';
    }
  }
  if (quote) {
    line.push_back('"');
    line += doubled;
    line.push_back('"');
  } else {
    line += doubled;
  }
}

// The enclosing quotes are unconditional here, so the text goes straight into `line`, and empty
// notes are written as two double quotes.
void AppendNotes(std::string& line, std::string_view notes) {
  line.push_back('"');
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const char c = notes[i];
    if (c == '"') {
      line += "\"\"";
    } else if (c == '\r' && i + 1 < notes.size() && notes[i + 1] == '\n') {
      continue;  // the LF that follows stands for the pair
    } else {
      line.push_back(c);
    }
  }
  line.push_back('"');
}

template <typename Number>
void AppendNumber(std::string& line, Number value) {
  // A 64-bit integer takes at most 20 characters with its sign, so to_chars cannot run out of room
  // and its error code needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line.append(digits, end);
}

std::string_view Stored(UINT code_page, const ContactEntry& entry, const TextColumn& column) {
  const std::span<const char> field = contactdb::TextField(entry, column.field);
  return ansitext::BoundedText(code_page, field.data(), field.size());
}

}  // namespace

std::int32_t CsvKeyValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The cap is 2147483648, one above the largest 32-bit value, so that a negated value can still
  // reach the minimum. "-2147483648" is kept exactly, while "2147483648" is lowered to 2147483647
  // after the sign is applied. Capping after each digit also keeps the 64-bit value from
  // overflowing on a long run of digits.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kCap) value = kCap;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// Walks the text by character: a blank takes one byte, and lead byte 0x81 takes its trail byte
// with it. A lead byte at the very end has no trail, so the text does not count as blank.
bool IsBlankImportText(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead != 0x81 || i + 1 >= text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[++i]);
    // Masking the top bit lets 0x40 and 0xC0 pass with one comparison.
    if ((trail & 0x7F) != 0x40) return false;
  }
  return true;
}

void ReadCsvContact(UINT code_page, CsvLayout layout, const CsvRecord& record,
                    ContactEntry* entry, std::int32_t* contact_key) {
  // The readers rely on this clearing: fields without a column, such as contact_id, and option
  // columns the record does not supply are never written afterwards.
  std::memset(entry, 0, sizeof *entry);
  *contact_key = 0;
  // In the short layouts column 2 is the last name, so the key stays 0 and is not parsed out of a
  // name.
  if (layout == CsvLayout::kShort || layout == CsvLayout::kShortWithFurigana) {
    ReadShortContact(code_page, layout == CsvLayout::kShortWithFurigana, record, entry);
    return;
  }
  *contact_key = CsvKeyValue(ColumnText(record, kContactKey));
  ReadFullContact(code_page, record, entry);
}

// Columns 2 to 4 mean something else here than in a contact record: column 3 is a member key, not
// a prefix. The function does not check IsGroup itself, so the caller has to pick the right
// reader.
CsvGroupRecord ReadCsvGroup(UINT code_page, const CsvRecord& record) {
  CsvGroupRecord group;
  group.name = ColumnValue(code_page, ColumnText(record, 1), 19, LineBreaks::kBlank);
  group.key = CsvKeyValue(ColumnText(record, 2));
  group.member_key = CsvKeyValue(ColumnText(record, 3));
  group.furigana = ColumnValue(code_page, ColumnText(record, 4), 19, LineBreaks::kKept);
  return group;
}

std::string CsvRecordName(CsvLayout layout, const CsvRecord& record) {
  const bool short_layout = layout == CsvLayout::kShort || layout == CsvLayout::kShortWithFurigana;
  if (!short_layout && record.IsGroup()) return ColumnText(record, 1);
  const std::string& first = ColumnText(record, short_layout ? 1 : kFirstName);
  const std::string& last = ColumnText(record, short_layout ? 2 : kLastName);
  if (first.empty() && last.empty()) return short_layout ? std::string() : ColumnText(record, kDisplayName);
  // The blank is added only between two names: "Ann" and "Lee" give "Ann Lee", "Ann" alone gives
  // "Ann".
  return first.empty() || last.empty() ? first + last : first + " " + last;
}

std::string CsvHeaderLine() { return std::string(kCsvFullHeader) + "\n"; }

// The line opens with a comma because column 1, the group name, must be empty for the import to
// take the record as a contact. The parts then add 12 texts, the notes, 12 option bytes, 3 options
// and 4 texts, which makes 33 commas for 34 columns. A field added or left out here shifts the
// columns the import reads.
std::string CsvContactLine(UINT cp, const ContactEntry& e) {
  std::string line = ",";
  AppendNumber(line, e.contact_id);
  for (const TextColumn& column : kLeadingTexts) {
    line.push_back(',');
    AppendText(line, Stored(cp, e, column));
  }
  line.push_back(',');
  AppendNotes(line, Stored(cp, e, kNotesColumn));
  for (std::uint8_t option :
       {e.attenuation, e.error_correction_mode, e.fax_mode, e.line_monitor, e.line_selection,
        e.option_type, e.oversea_calls, e.print_transmission_report, e.short_protocol,
        e.transmission_type, e.use_device_settings, e.use_sub_add_sid}) {
    line.push_back(',');
    AppendNumber(line, static_cast<unsigned>(option));
  }
  for (std::uint32_t option : {e.compression, e.page_width, e.resolution}) {
    line.push_back(',');
    // The value is written as signed, so 0xFFFFFFFF appears as -1; SmallOption reads that back as
    // its fallback.
    AppendNumber(line, static_cast<std::int32_t>(option));
  }
  for (const TextColumn& column : kTrailingTexts) {
    line.push_back(',');
    AppendText(line, Stored(cp, e, column));
  }
  line.push_back('\n');
  return line;
}

// `name` must not be empty, or the line would start with a comma and be read back as a contact.
// For example, name "Sales", key 5 and member 12 with no furigana give "Sales,5,12,".
std::string CsvGroupMemberLine(std::string_view name, std::int32_t key, std::int32_t member_id,
                               std::string_view furigana) {
  std::string line;
  AppendText(line, name);
  line.push_back(',');
  AppendNumber(line, key);
  line.push_back(',');
  AppendNumber(line, member_id);
  line.push_back(',');
  AppendText(line, furigana);
  line.push_back('\n');
  return line;
}

std::string CsvEmptyGroupLine(std::string_view name, std::int32_t key,
                              std::string_view furigana) {
  std::string line = CsvGroupMemberLine(name, key, 0, furigana);
  // The LF is taken off so that the 30 commas join the 3 already on the line, making 33, as many
  // as a contact line has.
  line.pop_back();
  line.append(30, ',');
  line.push_back('\n');
  return line;
}

// Every LF gets a CR, even one that already has it, so the text must hold bare LFs and pass
// through here only once. AppendText and AppendNotes drop the CR of a pair for this reason.
std::string ToCrLfText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace mfd::bookview
