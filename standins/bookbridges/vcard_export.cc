/*
 * Turns the cards of one vCard file into lines of escaped fields in the system's ANSI code page
 * and writes them out in one go. Setting supplies the registry values that configure a bridge;
 * ExportCards reads, converts and writes, and answers with a count or a code.
 */
#include "standins/bookbridges/vcard_export.h"

#include "common/abfiles/desktop_book_files.h"
#include "common/vcard/contact_fields.h"
#include "common/vcard/vcard_reader.h"
#include "standins/bookbridges/bridge_codes.h"
#include "platform/registry/registry.h"
#include "platform/win32/private_file.h"
#include "platform/win32/text.h"

namespace mfd::bookbridges {
namespace {

constexpr std::size_t kLargestVcardFile = 64 * 1024 * 1024;

std::string Line(const vcard::ContactFields& ansi) {
  std::string line;
  for (const std::string* field : vcard::FieldList(ansi)) {
    line += abfiles::EscapeDesktopField(*field);
    line += "/*/";
  }
  return line + "\n";
}

}  // namespace

std::optional<std::string> Setting(const char* value) {
  const auto key = registry::Key::Open(HKEY_CURRENT_USER, kSettingsKey);
  if (!key) return std::nullopt;
  std::optional<std::string> text = key.GetString(value);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

int ExportCards(const std::string& vcf, const std::string& exchange) {
  const Result<std::string> bytes = win32::ReadRegularFile(vcf, kLargestVcardFile);
  if (!bytes) return kSourceUnreadable;
  const UINT code_page = win32::AnsiCodePage();
  std::string lines;
  int cards = 0;
  for (const vcard::Card& card : vcard::ReadCards(*bytes)) {
    lines += Line(vcard::ToCodePageFields(vcard::FieldsFromCard(card), code_page));
    ++cards;
  }
  // Checked before the write, so an exchange file from an earlier export stays as it was.
  if (cards == 0) return 0;
  if (!win32::WritePrivateFile(exchange, lines).ok()) return kExchangeNotWritable;
  return cards;
}

}  // namespace mfd::bookbridges
