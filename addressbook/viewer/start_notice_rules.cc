#include "addressbook/viewer/start_notice_rules.h"

#include "platform/ui/message_box.h"

namespace mfd::bookview {

// A caller of the newer entry stated the kinds itself, so only the empty
// books are news to it.
std::vector<StartNotice> StartNoticesFor(bool new_entry, bool fax, bool mail, bool books_have_contacts) {
  std::vector<StartNotice> notices;
  if (!new_entry && !fax) notices.push_back({330, MB_ICONWARNING});
  if (!new_entry && !mail) notices.push_back({361, MB_ICONWARNING});
  if (!books_have_contacts) notices.push_back({358, MB_ICONINFORMATION});
  return notices;
}

}  // namespace mfd::bookview
