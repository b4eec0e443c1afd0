/*
 * Maps a parsed card to contact fields, then converts those fields to a code page and cuts them to
 * the address book's widths. FieldsFromCard decides which property wins when a card repeats one.
 * ToCodePageFields walks both FieldList arrays and kBookFields by one index, so their orders must
 * agree.
 */
#include "common/vcard/contact_fields.h"

#include <optional>
#include <string_view>

#include "common/ansitext/ansi_text.h"
#include "platform/win32/text.h"

namespace mfd::vcard {
namespace {

std::string WithoutTelScheme(const std::string& number) {
  // "TEL:+123" becomes "+123"; the size test keeps the four index reads inside the string.
  if (number.size() >= 4 && (number[0] == 't' || number[0] == 'T') &&
      (number[1] == 'e' || number[1] == 'E') && (number[2] == 'l' || number[2] == 'L') &&
      number[3] == ':') {
    return number.substr(4);
  }
  return number;
}

}  // namespace

std::array<std::string*, 12> FieldList(ContactFields& f) {
  // The pointers lead into `f`, so the array must not outlive it. Keep this order equal to the
  // const overload.
  return {&f.first_name,    &f.last_name, &f.company_name, &f.department_name,
          &f.fax_number,    &f.fax_number2, &f.email_address, &f.notes,
          &f.prefix,        &f.suffix,    &f.display_name, &f.one_touch_id};
}

std::array<const std::string*, 12> FieldList(const ContactFields& f) {
  return {&f.first_name,    &f.last_name, &f.company_name, &f.department_name,
          &f.fax_number,    &f.fax_number2, &f.email_address, &f.notes,
          &f.prefix,        &f.suffix,    &f.display_name, &f.one_touch_id};
}

ContactFields FieldsFromCard(const Card& card) {
  ContactFields fields;
  bool have_org = false;
  bool have_fax1 = false;
  bool have_fax2 = false;
  bool have_email = false;
  bool have_note = false;
  // Some address books write a business fax as a bare TEL;TYPE=FAX.
  std::optional<std::string> plain_fax;
  for (const Property& p : card.properties) {
    if (p.name == "N") {
      fields.last_name = p.Component(0);
      fields.first_name = p.Component(1);
      // Component 2, the additional names of a vCard, has no field here and is skipped.
      fields.prefix = p.Component(3);
      fields.suffix = p.Component(4);
    } else if (p.name == "FN") {
      fields.display_name = p.Text();
    } else if (p.name == "ORG" && !have_org) {
      fields.company_name = p.Component(0);
      fields.department_name = p.Component(1);
      have_org = true;
    } else if (p.name == "TEL" && p.HasType("FAX")) {
      // The first WORK fax wins. One typed both WORK and HOME goes here first; a second such
      // number fills fax_number2.
      if (!have_fax1 && p.HasType("WORK")) {
        fields.fax_number = WithoutTelScheme(p.Text());
        have_fax1 = true;
      } else if (!have_fax2 && p.HasType("HOME")) {
        fields.fax_number2 = WithoutTelScheme(p.Text());
        have_fax2 = true;
      } else if (!plain_fax && !p.HasType("WORK") && !p.HasType("HOME")) {
        plain_fax = WithoutTelScheme(p.Text());
      }
    } else if (p.name == "EMAIL" && !have_email) {
      fields.email_address = p.Text();
      have_email = true;
    } else if (p.name == "NOTE" && !have_note) {
      fields.notes = p.Text();
      have_note = true;
    }
  }
  // Decided after the loop, because a WORK fax may follow the bare one and takes precedence.
  if (!have_fax1 && plain_fax) fields.fax_number = *plain_fax;
  return fields;
}

ContactFields ToCodePageFields(const ContactFields& fields, UINT code_page, bool* lossy) {
  ContactFields converted;
  std::array<std::string*, 12> out = FieldList(converted);
  std::array<const std::string*, 12> in = FieldList(fields);
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A failed conversion leaves the field empty. The cut comes second because CutText works on
    // text already in the code page.
    std::string text = win32::ToCodePage(code_page, *in[i], lossy).value_or(std::string());
    *out[i] = std::string(ansitext::CutText(code_page, text, contactdb::TextWidth(kBookFields[i])));
  }
  return converted;
}

}  // namespace mfd::vcard
