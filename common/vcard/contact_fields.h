// The twelve fields an address-book entry takes from or gives to a vCard, and
// their conversion to the books' ANSI text.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "common/bookapi/contact_text_fields.h"
#include "common/vcard/vcard.h"
#include "platform/win32/types.h"

namespace mfd::vcard {

struct ContactFields {
  std::string first_name{};
  std::string last_name{};
  std::string company_name{};
  std::string department_name{};
  std::string fax_number{};
  std::string fax_number2{};
  std::string email_address{};
  std::string notes{};
  std::string prefix{};
  std::string suffix{};
  std::string display_name{};
  std::string one_touch_id{};

  bool operator==(const ContactFields&) const = default;
};

// The book's field each one fills, in the order above: its width (without
// the terminator) is the longest text the field takes.
inline constexpr std::array<contactdb::ContactText, 12> kBookFields = {
    contactdb::ContactText::kFirstName,    contactdb::ContactText::kLastName,
    contactdb::ContactText::kCompanyName,  contactdb::ContactText::kDepartmentName,
    contactdb::ContactText::kFaxNumber,    contactdb::ContactText::kFaxNumber2,
    contactdb::ContactText::kEmailAddress, contactdb::ContactText::kNotes,
    contactdb::ContactText::kPrefix,       contactdb::ContactText::kSuffix,
    contactdb::ContactText::kDisplayName,  contactdb::ContactText::kOneTouchId};

// The fields in the order above, for loops over all twelve.
std::array<std::string*, 12> FieldList(ContactFields& fields);
std::array<const std::string*, 12> FieldList(const ContactFields& fields);

// N (given, family, prefix, suffix), FN, the first ORG (company;
// department), the first TEL typed FAX and WORK to fax 1 (else the first
// typed FAX with neither WORK nor HOME, as some address books write a
// business fax), the first typed FAX and HOME to fax 2 (a "tel:" URI loses
// its scheme), the first EMAIL, the first NOTE. UTF-8.
ContactFields FieldsFromCard(const Card& card);

// `fields` (UTF-8) in `code_page`, each cut at a character boundary to its
// book field's width; characters the page lacks become "?" and set `*lossy`.
ContactFields ToCodePageFields(const ContactFields& fields, UINT code_page, bool* lossy = nullptr);

}  // namespace mfd::vcard
