// JSON replies to records: every read names its field and checks its type,
// so a reply that does not fit is refused before any record is filled.

#include "platform/boxaccess/reply_decoder.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <string>

#include "platform/win32/system_time.h"
#include "platform/win32/text.h"

namespace mfd::boxaccess {
namespace {

using nlohmann::json;

Error Malformed(std::string what) { return Error{ErrorKind::kMalformed, std::move(what), 0}; }

// The service nests three levels deep at most (a list of records); the
// margin leaves room for it to grow. Without a bound a body of nothing but
// "[" costs tens of bytes of memory per byte received.
constexpr int kMaxNesting = 32;

// Thrown by the parser's callback to end a parse at once: refusing a value
// through the callback only discards it and reads on to the end.
struct NestedTooDeep {};

// Syntax errors come back as a discarded value because the parser's own exceptions are off. The
// one exception that can leave the parse on purpose is NestedTooDeep from the callback, and it is
// turned into a result here.
Result<json> ParseObject(std::string_view body) {
  // `depth` counts the arrays and objects around the one that starts.
  auto bound_nesting = [](int depth, json::parse_event_t event, json&) {
    bool starts = event == json::parse_event_t::object_start ||
                  event == json::parse_event_t::array_start;
    // The outermost object starts with depth 0, so the 32nd level arrives with 31 and passes, and
    // the 33rd arrives with 32 and ends the parse.
    if (starts && depth >= kMaxNesting) throw NestedTooDeep{};
    return true;
  };
  json value;
  try {
    value = json::parse(body.begin(), body.end(), bound_nesting, /*allow_exceptions=*/false);
  } catch (const NestedTooDeep&) {
    return Malformed("nested deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  // A valid reply whose top level is an array or a bare value is refused too, since the reads look
  // fields up by name.
  if (value.is_discarded() || !value.is_object()) return Malformed("not a JSON object");
  return value;
}

// The reads keep the first error, so a record is read in one run and
// checked once.
class FieldReader {
 public:
  // Only a reference is kept, so the JSON value must outlive the reader.
  explicit FieldReader(const json& object) : object_(object) {}

  // Gives 0 when the field is missing or unfit, which looks like a real 0; only ok() tells the two
  // apart.
  DWORD U32(const char* name) {
    const json* field = Find(name);
    if (!field) return 0;
    // A negative number or one with a fraction is not stored as unsigned by the parser, so -1 and
    // 5.0 fail the type test. 4294967296 passes it and fails the range, which must be checked
    // before the cast cuts the value to 32 bits.
    if (!field->is_number_unsigned() || field->get<std::uint64_t>() > 0xFFFFFFFFu) {
      return Fail(name, "is no 32-bit unsigned number"), 0;
    }
    return static_cast<DWORD>(field->get<std::uint64_t>());
  }

  bool Bool(const char* name) {
    const json* field = Find(name);
    if (!field) return false;
    if (!field->is_boolean()) return Fail(name, "is no boolean"), false;
    return field->get<bool>();
  }

  // Copies the text, in the ANSI code page and terminated, into `out`.
  template <std::size_t N>
  void Text(const char* name, char (&out)[N]) {
    const json* field = Find(name);
    if (!field) return;
    if (!field->is_string()) return Fail(name, "is no text");
    std::string ansi = win32::ToAnsi(field->get_ref<const std::string&>());
    // The length is measured after the conversion, since that is what lands in the field; with N =
    // 256, 255 bytes fit and 256 do not, because the terminator needs a place. JSON can carry a
    // NUL inside a text, and readers of a C string would stop there, so such a text is refused.
    if (ansi.size() >= N || ansi.find('\0') != std::string::npos) {
      return Fail(name, "does not fit its field");
    }
    std::memcpy(out, ansi.data(), ansi.size());
    out[ansi.size()] = '\0';
  }

  // "YYYY-MM-DDTHH:MM:SS", a valid date and time.
  SYSTEMTIME Time(const char* name) {
    const json* field = Find(name);
    if (!field) return {};
    if (!field->is_string()) return Fail(name, "is no time text"), SYSTEMTIME{};
    const std::string& text = field->get_ref<const std::string&>();
    unsigned year, month, day, hour, minute, second;
    char tail;
    // %u alone would take fewer digits than the width allows, so the total length and the fixed
    // places of the separators hold each part to its columns. The month must be tested before
    // DaysInMonth is called, since it indexes a table with it. 1601 is the first year a SYSTEMTIME
    // can hold.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c", &year, &month, &day, &hour,
                    &minute, &second, &tail) != 6 ||
        text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || year < 1601 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
      return Fail(name, "is no valid time"), SYSTEMTIME{};
    }
    SYSTEMTIME time = win32::MakeSystemTime(static_cast<int>(year), static_cast<int>(month),
                                            static_cast<int>(day), static_cast<int>(hour),
                                            static_cast<int>(minute), static_cast<int>(second));
    // The weekday is worked out from the checked date; the reply does not carry one.
    time.wDayOfWeek = DayOfWeek(year, month, day);
    return time;
  }

  const json& Array(const char* name) {
    // Static, so that the reference returned for a failed read stays valid after the call and the
    // caller can loop over it or ask its size.
    static const json kEmpty = json::array();
    const json* field = Find(name);
    if (!field) return kEmpty;
    if (!field->is_array()) return Fail(name, "is no array"), kEmpty;
    return *field;
  }

  // An empty text on failure matches no kind, so ReadEntry goes on to its last branch, whose own
  // complaint does not replace the error kept here.
  std::string KindText() {
    const json* field = Find("kind");
    if (!field) return {};
    if (!field->is_string()) return Fail("kind", "is no text"), std::string();
    return field->get<std::string>();
  }

  // For rules beyond a field's type. It may be called after a failed read, whose 0 can break the
  // rule as well, because Fail keeps the first message.
  void Check(bool condition, const char* name, const char* why) {
    if (!condition) Fail(name, why);
  }

  bool ok() const { return error_.empty(); }
  Error error() const { return Malformed(error_); }

 private:
  const json* Find(const char* name) {
    auto it = object_.find(name);
    if (it == object_.end()) {
      Fail(name, "is missing");
      return nullptr;
    }
    return &*it;
  }

  void Fail(const char* name, const char* why) {
    // With "number" absent, the read gives 0 and a later check finds "is 0"; the message stays "is
    // missing", which is the real cause.
    if (error_.empty()) error_ = std::string("field \"") + name + "\" " + why;
  }

  // `month` must be 1 to 12, as it indexes the table. 2024 and 2000 are leap years, 1900 is not.
  static unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }

  // 0 = Sunday (Sakamoto's method).
  static WORD DayOfWeek(unsigned year, unsigned month, unsigned day) {
    static constexpr unsigned kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so a leap day falls at the end of the
    // counted year. For 1 January 2026 the sum is 2025 + 506 - 20 + 5 + 0 + 1 = 2517, and 2517 % 7
    // = 4, a Thursday.
    if (month < 3) year -= 1;
    return static_cast<WORD>((year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7);
  }

  const json& object_;
  std::string error_;
};

// A list reply: {"count": n, "<name>": [n objects]}.
template <typename Record, typename ReadOne>
Result<std::vector<Record>> DecodeList(std::string_view body, const char* name, ReadOne read_one) {
  auto value = ParseObject(body);
  if (!value) return value.error();
  FieldReader reader(*value);
  DWORD count = reader.U32("count");
  const json& items = reader.Array(name);
  if (!reader.ok()) return reader.error();
  if (items.size() != count) return Malformed(std::string("count disagrees with \"") + name + "\"");
  std::vector<Record> records;
  records.reserve(items.size());
  for (const json& item : items) {
    if (!item.is_object()) return Malformed(std::string("an element of \"") + name + "\" is no object");
    // Value-initialised, so fields that read_one leaves alone, such as a folder's page count, are
    // zero.
    Record record{};
    FieldReader item_reader(item);
    read_one(item_reader, record);
    // One bad element refuses the whole list; the records read so far are dropped with the vector.
    if (!item_reader.ok()) return item_reader.error();
    records.push_back(record);
  }
  return records;
}

// Like DecodeList for a reply that is itself the record. read_one runs to its end even after a
// failed read, and the half-filled record is dropped when ok() is false.
template <typename Record, typename ReadOne>
Result<Record> DecodeOne(std::string_view body, ReadOne read_one) {
  auto value = ParseObject(body);
  if (!value) return value.error();
  Record record{};
  FieldReader reader(*value);
  read_one(reader, record);
  if (!reader.ok()) return reader.error();
  return record;
}

void ReadBox(FieldReader& r, BOX_RECORD& box) {
  box.number = r.U32("number");
  r.Text("name", box.name);
  box.time = r.Time("time");
  box.protection = r.Bool("protected") ? 1 : 0;
}

void ReadEntry(FieldReader& r, BOX_COLLECTION_ENTRY& entry) {
  std::string kind = r.KindText();
  entry.number = r.U32("number");
  r.Text("name", entry.name);
  entry.created = r.Time("created");
  entry.modified = r.Time("modified");
  entry.ready = r.Bool("ready") ? 1 : 0;
  // The kind decides which further fields the reply must have, so a folder without "pages" is
  // accepted and a document without it is refused.
  if (kind == "folder") {
    entry.kind = 0;
    entry.documents = r.U32("documents");
  } else if (kind == "document") {
    entry.kind = 1;
    entry.stored_time = r.U32("stored");
    entry.stored = entry.modified;  // the service keeps no third time of its own
    entry.pages = r.U32("pages");
    entry.size = r.U32("size");
    entry.colour_mode = r.U32("colour_mode");
    entry.attribute = r.U32("attribute");
    entry.revision = r.U32("revision");
    // Only documents are held to this; a folder entry numbered 0 passes.
    r.Check(entry.number != 0, "number", "is 0 for a document");
  } else {
    r.Check(false, "kind", "is neither folder nor document");
  }
}

void ReadPage(FieldReader& r, BOX_PAGE_RECORD& page) {
  page.number = r.U32("number");
  page.size = r.U32("size");
  page.colour_mode = r.U32("colour_mode");
  page.attribute = r.U32("attribute");
  page.colour_kind = r.U32("colour_kind");
  page.x_resolution = r.U32("x_resolution");
  page.y_resolution = r.U32("y_resolution");
  page.width = r.U32("width");
  page.height = r.U32("height");
  page.paper_size = r.U32("paper");
  r.Check(page.number != 0, "number", "is 0");
  // Either side from 1 to 32767 passes. The error names "width" even when the height is at fault,
  // with the rest of the message covering both.
  r.Check(page.width != 0 && page.width <= 32767 && page.height != 0 && page.height <= 32767,
          "width", "or height is out of range");
  r.Check(page.x_resolution != 0 && page.y_resolution != 0, "x_resolution",
          "or y_resolution is 0");
  // 0 is accepted beside the two named kinds; any other value fails.
  r.Check(page.colour_kind == 0 || page.colour_kind == kBoxColourKindGrey ||
              page.colour_kind == kBoxColourKindColour,
          "colour_kind", "is unknown");
}

}  // namespace

Result<DeviceInfo> DecodeDevice(std::string_view body) {
  auto value = ParseObject(body);
  if (!value) return value.error();
  FieldReader reader(*value);
  // Zeroed first, so the name is an empty string if the read fails. Going through a 256-byte
  // buffer gives this name the same limit as the record fields.
  char name[256] = {};
  reader.Text("name", name);
  DeviceInfo info{name, reader.U32("time")};
  if (!reader.ok()) return reader.error();
  return info;
}

Result<BOX_ENGINE_INFO> DecodeEngineInfo(std::string_view body) {
  return DecodeOne<BOX_ENGINE_INFO>(body, [](FieldReader& r, BOX_ENGINE_INFO& info) {
    // The number is only compared with 0 and is not stored in the record.
    r.Check(r.U32("number") == 0, "number", "is not the one asked for");
    r.Text("name", info.device_name);
    info.device_time = r.U32("time");
  });
}

Result<std::vector<BOX_RECORD>> DecodeBoxList(std::string_view body) {
  return DecodeList<BOX_RECORD>(body, "boxes", ReadBox);
}

Result<BOX_PROPERTY> DecodeBoxProperty(std::string_view body) {
  return DecodeOne<BOX_PROPERTY>(body, [](FieldReader& r, BOX_PROPERTY& box) {
    box.number = r.U32("number");
    r.Text("name", box.name);
    box.created = r.Time("created");
    box.modified = r.Time("modified");
    box.state = r.U32("state");
    box.protection = r.Bool("protected") ? 1 : 0;
    box.capacity = r.U32("capacity");
    box.used = r.U32("used");
    box.size_kb = r.U32("size_kb");
    box.count = r.U32("count");
    r.Text("text", box.text);
    // A full box, with `used` equal to the capacity, passes.
    r.Check(box.used <= box.capacity, "used", "exceeds the capacity");
  });
}

Result<BOX_COLLECTION_ENTRY> DecodeEntry(std::string_view body) {
  return DecodeOne<BOX_COLLECTION_ENTRY>(body, ReadEntry);
}

Result<std::vector<BOX_COLLECTION_ENTRY>> DecodeCollection(std::string_view body) {
  return DecodeList<BOX_COLLECTION_ENTRY>(body, "entries", ReadEntry);
}

Result<BOX_PAGE_RECORD> DecodePageRecord(std::string_view body) {
  return DecodeOne<BOX_PAGE_RECORD>(body, ReadPage);
}

Result<std::vector<BOX_PAGE_RECORD>> DecodePageList(std::string_view body) {
  auto pages = DecodeList<BOX_PAGE_RECORD>(body, "pages", ReadPage);
  if (!pages) return pages;
  // Starting at 1 lets an empty list and a single page through. Gaps are allowed: 1, 3, 4 passes,
  // while 1, 1 and 2, 1 are refused.
  for (std::size_t i = 1; i < pages->size(); ++i) {
    if ((*pages)[i].number <= (*pages)[i - 1].number) {
      return Malformed("page numbers do not rise");
    }
  }
  return pages;
}

Result<DWORD> DecodeFailureCode(std::string_view body) {
  auto value = ParseObject(body);
  if (!value) return value.error();
  FieldReader reader(*value);
  DWORD code = reader.U32("code");
  // A caller that passes the code on would report success if a failure carried 0.
  reader.Check(code != 0, "code", "is 0 in a failure");
  if (!reader.ok()) return reader.error();
  return code;
}

}  // namespace mfd::boxaccess
