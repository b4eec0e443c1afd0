// Writes vCard 3.0 in UTF-8: CRLF line ends, lines folded at 75 bytes without
// splitting a UTF-8 sequence, texts escaped (\\ \, \; \n).
#pragma once

#include <string>

#include "common/vcard/contact_fields.h"

namespace mfd::vcard {

// One card for `fields` (UTF-8): N, FN (the display name, else the first and
// last names), ORG, TEL;TYPE=FAX,WORK for fax 1, TEL;TYPE=FAX,HOME for fax 2,
// EMAIL, NOTE; empty optional properties are left out. The one-touch id has
// no vCard property and is not written.
std::string WriteCard(const ContactFields& fields);

}  // namespace mfd::vcard
