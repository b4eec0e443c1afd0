// Writes vCard 3.0 in UTF-8: CRLF line ends, lines folded at 75 bytes without
// splitting a UTF-8 sequence, texts escaped (\\ \, \; \n).
#pragma once

#include <string>

#include "common/vcard/contact_fields.h"

namespace mfd::vcard {

// What FN holds: the display name, else the first and last names; or the
// display name as it is, empty included (the address viewer's export).
enum class FormattedName { kComposed, kDisplayName };

// One card for `fields` (UTF-8): FN as the third line, right after VERSION,
// then N, ORG, TEL;TYPE=FAX,WORK for fax 1, TEL;TYPE=FAX,HOME for fax 2,
// EMAIL, NOTE; empty optional properties are left out. The one-touch id has
// no vCard property and is not written.
std::string WriteCard(const ContactFields& fields,
                      FormattedName formatted_name = FormattedName::kComposed);

}  // namespace mfd::vcard
