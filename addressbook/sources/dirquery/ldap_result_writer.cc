#include "addressbook/sources/dirquery/ldap_result_writer.h"

#include <cstring>
#include <string_view>

#include "common/bookapi/dirquery.h"
#include "common/kvlang/language_library.h"
#include "platform/win32/ascii.h"
#include "platform/win32/private_file.h"
#include "platform/win32/resource.h"

namespace mfd::dirquery {
namespace {

// Blanks around a name do not count, as in profile files.
using win32::TrimBlanks;

constexpr UINT kSectionFormatId = 243;
// Language string ids of the keys, in the order the file carries them.
constexpr UINT kKeyIds[] = {3, 4, 7, 8, 9, 10, 11, 12, 2, 5, 6, 1};

bool HasAny(std::string_view text, const char* characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// The node's fields in key order.
std::array<std::string_view, 12> FieldsOf(const LDAPResultNode& node) {
  const auto text = [](const auto& field) {
    return std::string_view(field, strnlen(field, sizeof field));
  };
  return {text(node.first_name),    text(node.last_name),     text(node.company),
          text(node.department),    text(node.fax_number1),   text(node.fax_number2),
          text(node.email_address), text(node.notes),         text(node.prefix),
          text(node.suffix),        text(node.display_name),  text(node.one_touch_id)};
}

}  // namespace

void LdapResultWriter::Start(HMODULE language) {
  started_ = true;
  const std::string format = win32::LoadStringText(language, kSectionFormatId).value_or("%d");
  // Only the number is put in: the text is data, never a printf format.
  const std::size_t at = format.find("%d");
  section_prefix_ = format.substr(0, at);
  section_suffix_ = at == std::string::npos ? "" : format.substr(at + 2);
  failed_ = HasAny(section_prefix_, "\r\n]") || HasAny(section_suffix_, "\r\n]");

  for (std::size_t field = 0; field < kKeyCount; ++field) {
    const std::string name = win32::LoadStringText(language, kKeyIds[field]).value_or("");
    const std::string_view key = TrimBlanks(name);
    if (key.empty() || HasAny(key, "\r\n=")) failed_ = true;
    std::size_t slot = 0;
    while (slot < keys_.size() && !win32::EqualsNoCase(keys_[slot], key)) ++slot;
    if (slot == keys_.size()) keys_.emplace_back(key);
    key_of_field_[field] = slot;
  }
  values_.resize(keys_.size());
}

void LdapResultWriter::Reserve(std::size_t entries) {
  // The names and line ends of an entry, and room for its values.
  std::size_t per_entry = section_prefix_.size() + section_suffix_.size() + 16;
  for (const std::string& key : keys_) per_entry += key.size() + 3 + 24;
  text_.reserve(text_.size() + entries * per_entry);
}

void LdapResultWriter::Append(const LDAPResultNode& node) {
  const std::array<std::string_view, kKeyCount> fields = FieldsOf(node);
  for (std::size_t field = 0; field < kKeyCount; ++field) {
    values_[key_of_field_[field]] = fields[field];
  }
  text_ += '[';
  text_ += section_prefix_;
  text_ += std::to_string(++entries_);
  text_ += section_suffix_;
  text_ += "]\r\n";
  for (std::size_t slot = 0; slot < keys_.size(); ++slot) {
    text_ += keys_[slot];
    text_ += '=';
    std::string_view value = values_[slot];
    for (std::size_t cut; (cut = value.find_first_of("\r\n")) != std::string_view::npos;
         value.remove_prefix(cut + 1)) {
      text_ += value.substr(0, cut);
    }
    text_ += value;
    text_ += "\r\n";
  }
}

int LdapResultWriter::Save(const std::string& path) {
  if (!started_) {
    const kvlang::LanguageLibrary language;
    if (!language) return kLdapNoLanguageLibrary;
    Start(language.get());
  }
  if (failed_ && entries_ > 0) return kLdapResultFileFailed;
  // A new private file renamed over the path: nothing at the path, a link
  // included, is written through or lends its mode.
  return win32::WritePrivateFile(path, text_).ok() ? 0 : kLdapResultFileFailed;
}

}  // namespace mfd::dirquery
