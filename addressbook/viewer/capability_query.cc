/*
 * Finds out over SNMP which destination kinds a device takes, starting from an answer in which all
 * are available and switching kinds off as replies come in. The device's sysObjectID selects the
 * questions: one family is asked only about fax, two others go through QueryLaterFamily, and an
 * unrecognised device keeps the defaults. A failed SNMP set-up, target or object id read turns all
 * kinds off, whereas a missing address leaves them on.
 */
#include "addressbook/viewer/capability_query.h"

#include <string_view>

#include "addressbook/viewer/device_snmp.h"
#include "common/devicemib/device_oids.h"

namespace mfd::bookview {
namespace {

constexpr long kEnabled = 3;

void AllOff(DestinationKinds& kinds) { kinds = {false, false, false}; }

// The .15 and .16 families: first whether the device sends at all, then
// e-mail, then fax.
void QueryLaterFamily(DeviceGet& device, DestinationKinds& kinds) {
  // Cleared where a failed read has already turned everything off, so that the fax query cannot
  // switch fax back on.
  bool test_fax = true;
  bool ask_mail = false;
  std::optional<long> send = device.Integer(devicemib::kSendSetting);
  if (!send) {
    AllOff(kinds);
    return;
  }
  if (*send == kEnabled) {
    // The count is asked for only when the setting is not kEnabled; a count above zero then leads
    // to the e-mail questions as well. A count of zero rules out e-mail but still lets fax be
    // tested.
    ask_mail = true;
  } else if (std::optional<long> count = device.Integer(devicemib::kSendCount); !count) {
    AllOff(kinds);
    test_fax = false;
  } else if (*count > 0) {
    ask_mail = true;
  } else {
    kinds.mail = false;
  }
  if (ask_mail) {
    std::optional<long> mail = device.Integer(devicemib::kMailSetting);
    if (!mail) {
      AllOff(kinds);
      test_fax = false;
    } else if (*mail == kEnabled) {
      kinds.mail = true;
    } else if (std::optional<long> mails = device.Integer(devicemib::kMailCount); !mails) {
      AllOff(kinds);
      test_fax = false;
    } else {
      kinds.mail = *mails > 0;
    }
  }
  if (!test_fax) return;
  std::optional<long> fax = device.Integer(devicemib::kFaxSetting);
  if (fax && *fax == kEnabled) {
    kinds.fax = true;
    return;
  }
  kinds.fax = false;
  // Selection goes only when both kinds are gone: with e-mail on and fax off it stays available.
  if (!kinds.mail) kinds.selection = false;
}

}  // namespace

CapabilityAnswer QueryDestinationKinds(const std::optional<std::string>& address) {
  CapabilityAnswer answer;
  DestinationKinds& kinds = answer.kinds;
  if (!address) return answer;
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) {
    answer.snmp_unavailable = true;
    AllOff(kinds);
    return answer;
  }
  std::optional<CTarget> target = DeviceTarget(*address);
  if (!target) {
    AllOff(kinds);
    return answer;
  }
  DeviceGet device(snmp, *target);
  Vb vb;
  if (device.Get(devicemib::kSysObjectId, vb) != SNMP_CLASS_SUCCESS) {
    AllOff(kinds);
    return answer;
  }
  std::string_view object_id = vb.get_printable_value();
  if (object_id.find(devicemib::kFamily14) != std::string_view::npos) {
    kinds.mail = true;
    std::optional<long> fax = device.Integer(devicemib::kFaxSetting);
    // A failed read counts as fax off here and leaves e-mail on, unlike the later families' first
    // query, where a failure turns all off.
    kinds.fax = fax && *fax == kEnabled;
  } else if (object_id.find(devicemib::kFamily15) != std::string_view::npos ||
             object_id.find(devicemib::kFamily16) != std::string_view::npos) {
    QueryLaterFamily(device, kinds);
  }
  return answer;
}

}  // namespace mfd::bookview
