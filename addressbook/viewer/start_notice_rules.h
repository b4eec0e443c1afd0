// Which notices a picker window shows on its first paint, in order.
#pragma once

#include <vector>

#include "platform/ui/ui_types.h"

namespace mfd::bookview {

struct StartNotice {
  int text = 0;
  UINT icon = 0;  // MB_ICONWARNING or MB_ICONINFORMATION
  bool operator==(const StartNotice&) const = default;
};

// `new_entry`: opened through the entry whose caller states the kinds
// itself; `fax`, `mail`: the picks possible; `books_have_contacts`: some
// local book holds a contact.
std::vector<StartNotice> StartNoticesFor(bool new_entry, bool fax, bool mail, bool books_have_contacts);

}  // namespace mfd::bookview
