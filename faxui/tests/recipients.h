// The fax tests' recipients: a fax number or a mail address with the few
// fields a test sets.
#pragma once

#include <string>
#include <utility>

#include "faxui/recipient_files.h"

namespace recipients {

// A fax recipient's fields besides its number.
struct FaxDetails {
  std::u16string display_name = u"";
  std::u16string sub_address = u"";
  std::u16string sender_id = u"";
  DWORD use_device_settings = 0;
};

inline mfd::faxui::Recipient Fax(std::u16string number, FaxDetails details = {}) {
  mfd::faxui::Recipient r;
  r.kind = mfd::faxui::RecipientKind::kFax;
  r.number = std::move(number);
  r.display_name = std::move(details.display_name);
  r.sub_address = std::move(details.sub_address);
  r.sender_id = std::move(details.sender_id);
  r.use_device_settings = details.use_device_settings;
  return r;
}

inline mfd::faxui::Recipient Mail(std::u16string address, DWORD use_device_settings = 0) {
  mfd::faxui::Recipient r;
  r.kind = mfd::faxui::RecipientKind::kMail;
  r.number = std::move(address);
  r.use_device_settings = use_device_settings;
  return r;
}

}  // namespace recipients
