/*
 * Turns contact fields into the text of one 3.0 card. WriteCard builds each logical line from
 * values passed through Escaped, and AppendFolded then breaks it into physical lines and ends it.
 * Escaping has to come first: a fold may fall between a backslash and its character, and the
 * reader joins lines before it undoes escapes.
 */
#include "common/vcard/vcard_writer.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32/text.h"

namespace mfd::vcard {
namespace {

constexpr std::size_t kFoldWidth = 75;

std::string Escaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\n': out += "\\n"; break;
      case '\r':
        // CR LF gives one "\n" escape, written when the loop reaches the LF; a CR on its own gives
        // one too.
        if (i + 1 >= text.size() || text[i + 1] != '\n') out += "\\n";
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Appends `line` with CRLF, folded so that no physical line passes 75 bytes.
void AppendFolded(std::string& out, std::string_view line) {
  std::size_t width = kFoldWidth;
  // A line of exactly 75 bytes is not folded. Later pieces hold at most 74, as the space written
  // before them takes one.
  while (line.size() > width) {
    std::string_view piece = win32::CutUtf8(line, width);
    // A run of bytes that is no UTF-8 is folded where the width ends, so
    // that a fold always moves on.
    if (piece.empty()) piece = line.substr(0, width);
    out.append(piece);
    out += "\r\n ";
    line.remove_prefix(piece.size());
    width = kFoldWidth - 1;  // the leading space counts
  }
  out.append(line);
  out += "\r\n";
}

std::string ComposedName(const ContactFields& fields) {
  if (!fields.display_name.empty()) return fields.display_name;
  // With both names empty this returns an empty string as well.
  if (fields.first_name.empty()) return fields.last_name;
  if (fields.last_name.empty()) return fields.first_name;
  return fields.first_name + " " + fields.last_name;
}

}  // namespace

std::string WriteCard(const ContactFields& fields, FormattedName formatted_name) {
  std::string out;
  AppendFolded(out, "BEGIN:VCARD");
  AppendFolded(out, "VERSION:3.0");
  AppendFolded(out, "FN:" + Escaped(formatted_name == FormattedName::kComposed
                                        ? ComposedName(fields)
                                        : fields.display_name));
  // The ";;" leaves the third component, additional names, empty, so that prefix and suffix stay
  // fourth and fifth. N is written even if all its parts are empty.
  AppendFolded(out, "N:" + Escaped(fields.last_name) + ";" + Escaped(fields.first_name) + ";;" +
                        Escaped(fields.prefix) + ";" + Escaped(fields.suffix));
  if (!fields.company_name.empty() || !fields.department_name.empty()) {
    // A department without a company gives "ORG:;Sales", which keeps the department in the second
    // component, where it is read back.
    std::string org = "ORG:" + Escaped(fields.company_name);
    if (!fields.department_name.empty()) org += ";" + Escaped(fields.department_name);
    AppendFolded(out, org);
  }
  if (!fields.fax_number.empty()) AppendFolded(out, "TEL;TYPE=FAX,WORK:" + Escaped(fields.fax_number));
  if (!fields.fax_number2.empty()) AppendFolded(out, "TEL;TYPE=FAX,HOME:" + Escaped(fields.fax_number2));
  if (!fields.email_address.empty()) {
    AppendFolded(out, "EMAIL;TYPE=INTERNET:" + Escaped(fields.email_address));
  }
  if (!fields.notes.empty()) AppendFolded(out, "NOTE:" + Escaped(fields.notes));
  AppendFolded(out, "END:VCARD");
  return out;
}

}  // namespace mfd::vcard
