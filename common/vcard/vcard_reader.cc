// Reading goes in three steps: physical lines are joined into logical ones
// (folding, quoted-printable soft breaks), each logical line is split into
// name, parameters and value, and the value is decoded (transfer encoding,
// then charset to UTF-8, then components and escapes). Escapes are undone
// only after the charset step because a Shift_JIS trail byte can be '\'.

#include "common/vcard/vcard_reader.h"

#include <cstddef>
#include <optional>
#include <string>

#include "platform/win32/text.h"

namespace mfd::vcard {
namespace {

// Changes ASCII letters only and does not depend on the locale, so bytes of multi-byte text pass
// through untouched.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

// The needle must already be upper-case, as only the text's side is converted.
bool ContainsIgnoringCase(std::string_view text, std::string_view upper_needle) {
  if (upper_needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + upper_needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < upper_needle.size() && Upper(text[i + k]) == upper_needle[k]) ++k;
    if (k == upper_needle.size()) return true;
  }
  return false;
}

// Position of the first `wanted` outside double quotes, or npos.
std::size_t FindUnquoted(std::string_view text, char wanted, std::size_t from = 0) {
  // Scanning starts as outside quotes, so `from` must not lie within a quoted parameter value. An
  // unclosed quote hides all that follows it.
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == wanted && !quoted) return i;
  }
  return std::string_view::npos;
}

// Physical lines without their CR / LF.
class PhysicalLines {
 public:
  explicit PhysicalLines(std::string_view text) : text_(text) {}

  bool Next(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    *line = text_.substr(pos_, end - pos_);
    pos_ = end;
    // CR LF, a lone LF and a lone CR each count as one line end. An empty line is returned as an
    // empty view, which a soft break before it needs for its completion.
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool IsQuotedPrintableLine(std::string_view line) {
  // Looks only at the part before the value: a BASE64 value may end in '=' too and must not pull
  // in the next line. Without a colon the whole line is searched.
  std::size_t colon = FindUnquoted(line, ':');
  return ContainsIgnoringCase(line.substr(0, colon), "QUOTED-PRINTABLE");
}

std::vector<std::string> LogicalLines(std::string_view text) {
  std::vector<std::string> lines;
  PhysicalLines physical(text);
  std::string_view line;
  bool soft_break = false;  // the last line ended in a quoted-printable '='
  while (physical.Next(&line)) {
    // Tested before folding, because after a soft break a leading space or tab is part of the text
    // and must be kept. The '=' is removed before the next line is added.
    if (soft_break && !lines.empty()) {
      lines.back().pop_back();
      lines.back().append(line);
    } else if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // Drops just the one character that marks the fold; further blanks belong to the value.
      lines.back().append(line.substr(1));
    } else {
      lines.emplace_back(line);
    }
    const std::string& last = lines.back();
    // Judged on the joined line, since a continuation has no parameters of its own to show the
    // encoding. This lets a value run over more than two physical lines.
    soft_break = !last.empty() && last.back() == '=' && IsQuotedPrintableLine(last);
  }
  return lines;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '=') {
      out.push_back(value[i]);
      continue;
    }
    // Both digits must lie within the value. "=93" gives 9 * 16 + 3 = 0x93, while in "a=zz" the
    // '=' is copied and the letters follow as ordinary characters.
    if (i + 2 < value.size() && HexValue(value[i + 1]) >= 0 && HexValue(value[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2])));
      i += 2;
    } else if (i + 1 < value.size()) {
      out.push_back('=');  // not an escape: kept as written
    }  // a last '=' is a soft break
  }
  return out;
}

// Latin-1 byte values equal their code points, so two UTF-8 bytes are enough: 0xFC becomes 0xC3
// 0xBC.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Takes the name in upper case and matches it whole. An empty or unknown name gives nullopt, which
// ToUtf8 treats as no charset given; UTF-8 has its own rows so that a declared UTF-8 can be told
// from that.
std::optional<UINT> CharsetCodePage(std::string_view upper) {
  struct Row {
    std::string_view name;
    UINT code_page;
  };
  static constexpr Row kRows[] = {
      {"UTF-8", CP_UTF8},       {"UTF8", CP_UTF8},          {"SHIFT_JIS", 932},
      {"SHIFT-JIS", 932},       {"SJIS", 932},              {"CP932", 932},
      {"WINDOWS-31J", 932},     {"MS_KANJI", 932},          {"GB2312", 936},
      {"GBK", 936},             {"CP936", 936},             {"BIG5", 950},
      {"CP950", 950},           {"EUC-KR", 949},            {"KS_C_5601-1987", 949},
      {"CP949", 949},           {"WINDOWS-1250", 1250},     {"WINDOWS-1251", 1251},
      {"WINDOWS-1252", 1252},   {"WINDOWS-1253", 1253},     {"WINDOWS-1254", 1254},
      {"WINDOWS-1257", 1257},   {"CP1250", 1250},           {"CP1251", 1251},
      {"CP1252", 1252},         {"CP1253", 1253},           {"CP1254", 1254},
      {"CP1257", 1257},
  };
  for (const Row& row : kRows) {
    if (row.name == upper) return row.code_page;
  }
  return std::nullopt;
}

bool IsLatin1Name(std::string_view upper) {
  return upper == "ISO-8859-1" || upper == "ISO8859-1" || upper == "LATIN1" ||
         upper == "US-ASCII" || upper == "ASCII";
}

std::string WellFormedUtf8(std::string_view bytes) {
  // Going through UTF-16 and back replaces malformed sequences and leaves valid text unchanged, so
  // comparing the result with the input is a validity test.
  return win32::Utf16ToUtf8(win32::Utf8ToUtf16(bytes));
}

std::string ToUtf8(std::string_view bytes, std::string_view charset_upper) {
  if (IsLatin1Name(charset_upper)) return Latin1ToUtf8(bytes);
  std::optional<UINT> page = CharsetCodePage(charset_upper);
  if (page && *page != CP_UTF8) {
    // If this conversion fails, the text is read as UTF-8 below, with replacements, and not in the
    // ANSI page, because a charset was named.
    if (auto text = win32::FromCodePage(*page, bytes)) return *text;
  }
  std::string utf8 = WellFormedUtf8(bytes);
  // A known charset settles the matter even when bytes had to be replaced. The ANSI page is tried
  // only for text without a known charset that is not valid UTF-8.
  if (page || utf8 == bytes) return utf8;
  if (auto text = win32::FromCodePage(win32::AnsiCodePage(), bytes)) return *text;
  return utf8;
}

std::vector<std::string> SplitComponents(std::string_view value) {
  // Starts with one empty component, so an empty value gives one component and "Smith;" gives two.
  std::vector<std::string> components(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == ';') {
      components.emplace_back();
    } else if (c == '\\' && i + 1 < value.size()) {
      char next = value[i + 1];
      if (next == 'n' || next == 'N') {
        components.back().push_back('\n');
        ++i;
      } else {
        // Besides "\\,", "\\;" and "\\\\", exporters escape characters that need
        // none (\"): the backslash is dropped and the character kept.
        components.back().push_back(next);
        ++i;
      }
    } else {
      components.back().push_back(c);
    }
  }
  return components;
}

std::string Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

void AddTypes(std::string_view quoted_list, std::vector<std::string>& types) {
  // Quotes come off before the split, so that "fax,work" in quotes gives FAX and WORK. The copy
  // must outlive `list`, which points into it.
  std::string unquoted = Unquoted(quoted_list);
  std::string_view list = unquoted;
  std::size_t start = 0;
  // `<=` lets the pass after a trailing comma run once more on an empty piece, which is then
  // skipped.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    std::string type = UpperCopy(list.substr(start, comma - start));
    if (!type.empty()) types.push_back(std::move(type));
    start = comma + 1;
  }
}

struct ParsedLine {
  std::string name;
  std::string encoding;  // upper-case
  std::string charset;   // upper-case
  std::vector<std::string> types;
  // Points into the line given to ParseLine and must not be used after that string is gone.
  std::string_view raw_value;
};

std::optional<ParsedLine> ParseLine(std::string_view line) {
  std::size_t colon = FindUnquoted(line, ':');
  if (colon == std::string_view::npos) return std::nullopt;
  ParsedLine parsed;
  parsed.raw_value = line.substr(colon + 1);
  std::string_view head = line.substr(0, colon);
  std::size_t semicolon = FindUnquoted(head, ';');
  std::string_view name = head.substr(0, semicolon);
  // Cuts off a group prefix: "item1.TEL" becomes "TEL".
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  parsed.name = UpperCopy(name);
  while (semicolon != std::string_view::npos) {
    std::size_t next = FindUnquoted(head, ';', semicolon + 1);
    std::string_view param = head.substr(semicolon + 1, next == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : next - semicolon - 1);
    semicolon = next;
    std::size_t equals = param.find('=');
    if (equals == std::string_view::npos) {
      std::string bare = UpperCopy(param);
      // Version 2.1 allows parameters without a key. The known encodings are picked out here;
      // other bare words count as types.
      if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT") {
        parsed.encoding = bare;
      } else {
        AddTypes(param, parsed.types);
      }
      continue;
    }
    std::string key = UpperCopy(param.substr(0, equals));
    std::string_view value = param.substr(equals + 1);
    if (key == "TYPE") AddTypes(value, parsed.types);
    else if (key == "ENCODING") parsed.encoding = UpperCopy(Unquoted(value));
    else if (key == "CHARSET") parsed.charset = UpperCopy(Unquoted(value));
  }
  return parsed;
}

std::optional<Property> DecodeProperty(const ParsedLine& line) {
  if (line.encoding == "BASE64" || line.encoding == "B") return std::nullopt;
  // The encoding is undone first, as the charset describes the decoded bytes and not the "=XX"
  // text.
  std::string bytes = line.encoding == "QUOTED-PRINTABLE" ? DecodeQuotedPrintable(line.raw_value)
                                                          : std::string(line.raw_value);
  Property property;
  property.name = line.name;
  property.types = line.types;
  property.components = SplitComponents(ToUtf8(bytes, line.charset));
  return property;
}

bool IsVcardMarker(const ParsedLine& line, std::string_view name) {
  return line.name == name && UpperCopy(line.raw_value) == "VCARD";
}

}  // namespace

// An exact comparison: stored types are upper-case, so `type` has to be as well.
bool Property::HasType(std::string_view type) const {
  for (const std::string& own : types) {
    if (own == type) return true;
  }
  return false;
}

const std::string& Property::Component(std::size_t index) const {
  // Static, so that the reference returned for a missing component stays valid.
  static const std::string kEmpty;
  return index < components.size() ? components[index] : kEmpty;
}

std::string Property::Text() const {
  std::string text;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i != 0) text.push_back(';');
    text += components[i];
  }
  return text;
}

// The pointer leads into `properties` and lasts only as long as that vector is left unchanged.
const Property* Card::Find(std::string_view name) const {
  for (const Property& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

std::vector<Card> ReadCards(std::string_view text) {
  std::vector<Card> cards;
  int depth = 0;  // an embedded card (2.1 AGENT) is skipped whole
  for (const std::string& logical : LogicalLines(text)) {
    std::optional<ParsedLine> line = ParseLine(logical);
    if (!line) continue;
    if (IsVcardMarker(*line, "BEGIN")) {
      // Only the outermost BEGIN adds a card. Since depth is 1 only after that, cards.back() below
      // has an element to refer to.
      if (++depth == 1) cards.emplace_back();
      continue;
    }
    if (IsVcardMarker(*line, "END")) {
      // A stray END outside a card must not take the depth below zero, or the next BEGIN would not
      // reach 1.
      if (depth > 0) --depth;
      continue;
    }
    if (depth != 1) continue;
    if (line->name == "VERSION") {
      // Kept as written, outside the property list, so Find("VERSION") returns null.
      cards.back().version = std::string(line->raw_value);
      continue;
    }
    if (std::optional<Property> property = DecodeProperty(*line)) {
      cards.back().properties.push_back(std::move(*property));
    }
  }
  return cards;
}

}  // namespace mfd::vcard
