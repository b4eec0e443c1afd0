/*
 * Turns tab-separated map text into schema records. Control runs from LoadSchema over the file
 * list down through ParseMapFile and ParseMapText to ParseMapLine, and a parse error comes back
 * the same way, gaining the line number and then the path. Records go into the caller's table as
 * they are read, so a failure leaves the earlier ones there.
 */
#include "common/mapfile/map_file.h"

#include <cstdint>
#include <limits>

#include "platform/win32/ascii.h"
#include "platform/win32/eventlog.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"
#include "platform/win32/trace.h"

namespace mfd::snmpelem {
namespace {

constexpr std::size_t kMinFields = 11;
// Eleven fixed fields and up to four index ids; the last one, field 14, lands in index_ids[3].
constexpr std::size_t kMaxFields = 15;
constexpr std::size_t kMaxArcs = 128;
constexpr DWORD kEventBadMapFile = 1001;

using win32::EqualsNoCase;

struct Keyword {
  const char* word;
  int code;
};

// Several words may share one code, as counter and counter32 do.
constexpr Keyword kSyntaxes[] = {
    {"integer", kSyntaxInteger},     {"integer32", kSyntaxInteger},
    {"bits", kSyntaxBits},           {"string", kSyntaxString},
    {"oid", kSyntaxOid},             {"IpAddress", kSyntaxIpAddress},
    {"counter32", kSyntaxCounter32}, {"counter", kSyntaxCounter32},
    {"gauge32", kSyntaxGauge32},     {"gauge", kSyntaxGauge32},
    {"timeticks", kSyntaxTimeTicks}, {"opaque", kSyntaxOpaque},
    {"counter64", kSyntaxCounter64}, {"unsigned32", kSyntaxUnsigned32},
    {"DateAndTime", kSyntaxDateAndTime},
};
constexpr Keyword kAccesses[] = {
    {"read-only", kAccessReadOnly},
    {"read-write", kAccessReadWrite},
    {"read-create", kAccessReadCreate},
    {"not-accessible", kAccessNotAccessible},
};
constexpr Keyword kKinds[] = {
    {"dynamic", kKindDynamic}, {"static", kKindStatic}, {"fixed", kKindFixed},
    {"table", kKindTable},     {"row", kKindRow},       {"root-OID", kKindRootOid},
};

template <std::size_t N>
int LookUp(const Keyword (&table)[N], std::string_view word, int otherwise) {
  for (const Keyword& k : table) {
    if (EqualsNoCase(word, k.word)) return k.code;
  }
  return otherwise;
}

// atoi's reading; false only when the digits overflow 32 bits.
bool ReadNumber(std::string_view text, int* out) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The loop lets 2147483648 pass because a minus sign can still make it the lowest int; without
  // one, the check after the loop refuses it. Testing at each digit also keeps the 64-bit value
  // from overflowing on long input.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<std::int32_t>::max() + std::int64_t{1}) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  *out = static_cast<int>(value);
  return true;
}

// Dotted decimal arcs; empty text is no OID. False for an empty arc, a
// character other than a digit, an arc above 2^32 - 1 or too many arcs.
bool ReadArcs(std::string_view text, std::vector<std::uint32_t>* out) {
  out->clear();
  if (text.empty()) return true;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // A leading, trailing or doubled dot gives an empty part, so "1.3." fails on its last round.
    // 128 arcs pass and the 129th is refused.
    if (part.empty() || out->size() == kMaxArcs) return false;
    std::uint64_t arc = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      arc = arc * 10 + static_cast<unsigned>(c - '0');
      if (arc > std::numeric_limits<std::uint32_t>::max()) return false;
    }
    out->push_back(static_cast<std::uint32_t>(arc));
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Yields one field more than there are tabs, so adjacent or trailing tabs give empty fields that
// still count. The views point into the line's text, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// The field number goes into the message and also into the error's offset.
Error FieldError(std::size_t field, const std::string& what) {
  return MakeError(ErrorKind::kMalformed, "field " + std::to_string(field) + ": " + what, field);
}

}  // namespace

// The order matters: records are appended file by file, and a record's table membership depends on
// those before it.
const std::vector<std::string>& MapFileNames() {
  static const std::vector<std::string> names = {"HRMap.txt", "PrintMap.txt", "VolqMap.txt",
                                                 "VolqJMap.txt", "VolqNMap.txt"};
  return names;
}

bool IsCommentLine(std::string_view line) {
  // Written as i + 1 < size because size() - 1 would wrap around on an empty line.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // Dashes in a later field, such as a display name, do not make a comment; two adjacent dashes
    // inside the name field do.
    if (line[i] == '\t') return false;
    if (line[i] == '-' && line[i + 1] == '-') return true;
  }
  return false;
}

Result<SchemaRecord> ParseMapLine(std::string_view line) {
  std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < kMinFields || fields.size() > kMaxFields) {
    return MakeError(ErrorKind::kMalformed,
                     std::to_string(fields.size()) + " fields, 11 to 15 expected", fields.size());
  }
  SchemaRecord record;
  record.name = std::string(fields[0]);
  if (!ReadNumber(fields[1], &record.element_id)) return FieldError(1, "number out of range");
  // Also catches an empty or non-numeric id field, which ReadNumber accepts as 0.
  if (record.element_id == 0) return FieldError(1, "element id 0");
  if (!ReadArcs(fields[2], &record.oid)) return FieldError(2, "malformed OID");
  if (!ReadArcs(fields[3], &record.tree_path)) return FieldError(3, "malformed tree path");
  // Only this field is converted from the ANSI code page; the name and the default value keep the
  // file's bytes.
  record.display_name = win32::Utf8ToUtf16(win32::FromAnsi(fields[4]));
  if (!ReadNumber(fields[5], &record.column1)) return FieldError(5, "number out of range");
  if (!ReadNumber(fields[6], &record.column2)) return FieldError(6, "number out of range");
  record.syntax = LookUp(kSyntaxes, fields[7], -1);
  record.access = LookUp(kAccesses, fields[8], kAccessNotAccessible);
  // A string default is written with one closing character after it.
  if (record.syntax == kSyntaxString && fields[9].size() > 1) {
    // A field abc" is stored as abc. A lone closing character, or a default of any other syntax,
    // is not stored.
    record.default_value = std::string(fields[9].substr(0, fields[9].size() - 1));
  }
  record.kind = LookUp(kKinds, fields[10], kKindRow);
  for (std::size_t f = 11; f < fields.size(); ++f) {
    int id = 0;
    if (!ReadNumber(fields[f], &id)) return FieldError(f, "number out of range");
    // Zero and negative ids both become -1, so a reader has one value to test for unset.
    record.index_ids[f - 11] = id > 0 ? id : -1;
  }
  return record;
}

Result<void> ParseMapText(std::string_view text, SchemaTable& table) {
  std::size_t offset = 0;
  int line_number = 0;
  while (offset < text.size()) {
    // Comments and blank lines count too, so the number matches what an editor shows.
    ++line_number;
    std::size_t end = text.find('\n', offset);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(offset, (end == std::string_view::npos ? text.size() : end) - offset);
    // Removed before the length check, so a CR LF line may hold as many characters as an LF one.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t line_offset = offset;
    // Advanced before any continue below, or a skipped line would be read forever; line_offset
    // keeps the start for the error.
    offset = next;
    auto bad = [&](const std::string& reason) {
      return MakeError(ErrorKind::kMalformed, "line " + std::to_string(line_number) + ": " + reason,
                       line_offset);
    };
    // Comes before the comment test, so an overlong comment also stops the file.
    if (line.size() > kMaxMapLineLength) {
      return bad("longer than " + std::to_string(kMaxMapLineLength) + " characters");
    }
    // Only spaces make a line blank: one holding a single tab goes on to ParseMapLine and fails
    // with 2 fields.
    if (line.find_first_not_of(' ') == std::string_view::npos || IsCommentLine(line)) continue;
    Result<SchemaRecord> record = ParseMapLine(line);
    if (!record) return bad(record.error().message);
    table.Append(std::move(record).value());
    // Must follow Append, as it takes the index of the record just added.
    table.ClassifyRecord(table.size() - 1);
  }
  return {};
}

Result<void> ParseMapFile(const std::string& path, SchemaTable& table) {
  const Result<std::string> text = win32::ReadRegularFile(path, kMaxMapFileSize);
  if (!text) return text.error();
  Result<void> parsed = ParseMapText(*text, table);
  if (!parsed) {
    Error error = parsed.error();
    error.message = path + ": " + error.message;
    return error;
  }
  return {};
}

// Files read before the failing one stay in the table, so on an error the caller holds a partial
// schema.
Result<void> LoadSchema(const std::string& folder, SchemaTable& table) {
  for (const std::string& name : MapFileNames()) {
    Result<void> loaded = ParseMapFile(folder + "/" + name, table);
    if (!loaded) {
      const std::string text = "element schema not loaded: " + loaded.error().message;
      mfd::Trace("CSnmpEngine::LoadSchema: %s", text.c_str());
      win32::WriteEventLog("snmpelem", EVENTLOG_ERROR_TYPE, kEventBadMapFile, text);
      return loaded;
    }
  }
  return {};
}

}  // namespace mfd::snmpelem
