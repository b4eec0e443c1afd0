// The text fields of a ContactEntry as one table: which field, where it sits
// in the record and how many bytes of text it holds. Code that copies an
// entry to or from another shape (a vCard, a CSV line, a search row, a
// destination record) names the fields it copies through this table and
// takes each field's width from it, instead of spelling every field and
// width out again.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "common/bookapi/contactdb.h"

namespace mfd::contactdb {

enum class ContactText {
  kFirstName,
  kLastName,
  kCompanyName,
  kDepartmentName,
  kFaxNumber,
  kFaxNumber2,
  kEmailAddress,
  kNotes,
  kFurigana,
  kPrefix,
  kSuffix,
  kDisplayName,
  kOneTouchId,
  kSubAddress,
  kSenderIdentification,
  kSep,
  kPassword,
  kSecurityText1,
  kSecurityText2,
  kSecurityText3,
};

struct ContactTextField {
  ContactText which;
  std::size_t offset;  // in the record
  std::size_t size;    // bytes, the terminator included
};

#define MFD_CONTACT_TEXT(which, member) \
  ContactTextField { which, offsetof(ContactEntry, member), sizeof(ContactEntry::member) }

// In the order of ContactText, so that a field's row is its enumerator.
inline constexpr std::array<ContactTextField, 20> kContactTextFields = {
    MFD_CONTACT_TEXT(ContactText::kFirstName, first_name),
    MFD_CONTACT_TEXT(ContactText::kLastName, last_name),
    MFD_CONTACT_TEXT(ContactText::kCompanyName, company_name),
    MFD_CONTACT_TEXT(ContactText::kDepartmentName, department_name),
    MFD_CONTACT_TEXT(ContactText::kFaxNumber, fax_number),
    MFD_CONTACT_TEXT(ContactText::kFaxNumber2, fax_number2),
    MFD_CONTACT_TEXT(ContactText::kEmailAddress, email_address),
    MFD_CONTACT_TEXT(ContactText::kNotes, notes),
    MFD_CONTACT_TEXT(ContactText::kFurigana, furigana),
    MFD_CONTACT_TEXT(ContactText::kPrefix, prefix),
    MFD_CONTACT_TEXT(ContactText::kSuffix, suffix),
    MFD_CONTACT_TEXT(ContactText::kDisplayName, display_name),
    MFD_CONTACT_TEXT(ContactText::kOneTouchId, one_touch_id),
    MFD_CONTACT_TEXT(ContactText::kSubAddress, sub_address),
    MFD_CONTACT_TEXT(ContactText::kSenderIdentification, sender_identification),
    MFD_CONTACT_TEXT(ContactText::kSep, sep),
    MFD_CONTACT_TEXT(ContactText::kPassword, password),
    MFD_CONTACT_TEXT(ContactText::kSecurityText1, security_text1),
    MFD_CONTACT_TEXT(ContactText::kSecurityText2, security_text2),
    MFD_CONTACT_TEXT(ContactText::kSecurityText3, security_text3),
};

#undef MFD_CONTACT_TEXT

static_assert([] {
  for (std::size_t row = 0; row < kContactTextFields.size(); ++row) {
    if (static_cast<std::size_t>(kContactTextFields[row].which) != row) return false;
  }
  return true;
}());

constexpr const ContactTextField& TextFieldOf(ContactText which) {
  return kContactTextFields[static_cast<std::size_t>(which)];
}

// The longest text the field holds, in bytes (its size without the terminator).
constexpr std::size_t TextWidth(ContactText which) { return TextFieldOf(which).size - 1; }

// The field's bytes, its terminator's place included.
inline std::span<char> TextField(ContactEntry& entry, ContactText which) {
  const ContactTextField& field = TextFieldOf(which);
  return {reinterpret_cast<char*>(&entry) + field.offset, field.size};
}
inline std::span<const char> TextField(const ContactEntry& entry, ContactText which) {
  const ContactTextField& field = TextFieldOf(which);
  return {reinterpret_cast<const char*>(&entry) + field.offset, field.size};
}

}  // namespace mfd::contactdb
