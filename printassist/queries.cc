// Department codes, enforcement flags and the fax and mail capabilities.

#include "printassist/queries.h"

#include <cstring>
#include <optional>

#include "common/devicemib/device_oids.h"
#include "platform/ui/message_box.h"
#include "platform/win32/ascii.h"
#include "printassist/code_dialogs.h"
#include "printassist/device_address.h"
#include "printassist/strings.h"

namespace mfd::printassist {
namespace {

constexpr char kDeptCodeColumn[] = "1.3.6.1.4.1.99473.2.3.50.1.3.21.4.1.2.1";
// DepartmentCodesEnforced needs this flag and the next one to read 3.
constexpr char kDeptCodesOn[] = "1.3.6.1.4.1.99473.2.3.50.1.3.21.3.1.10.1.1";
constexpr char kDeptCodesOnToo[] = "1.3.6.1.4.1.99473.2.3.50.1.3.21.3.1.9.1.1";
constexpr char kUserAccountsOn[] = "1.3.6.1.4.1.99473.2.3.50.1.3.21.7.1.2.1.1";
constexpr char kBlackFreeOn[] = "1.3.6.1.4.1.99473.2.3.50.1.2.4.1.39.1.1";
constexpr std::size_t kDeptCodeDigits = 5;

// Takes one to five digits. The text becomes the last part of an OID, so anything else has to be
// stopped before a request is built.
bool IsCodeText(std::string_view code) {
  return !code.empty() && code.size() <= kDeptCodeDigits &&
         code.find_first_not_of("0123456789") == std::string_view::npos;
}

// The integer of an answer; nullopt when there is none or it is no integer.
std::optional<long> Integer(const std::optional<Vb>& answer) {
  long value = 0;
  if (!answer || answer->get_value(value) != SNMP_CLASS_SUCCESS) return std::nullopt;
  return value;
}

// Compares the printed value, so an integer 3 and a text "3" both count; no answer counts as off.
bool ReadsThree(const std::optional<Vb>& answer) {
  return answer && win32::EqualsNoCase(answer->get_printable_value(), "3");
}

// One "3"-means-on flag: 1 on, 0 otherwise; the message when there is no
// channel.
int FlagOn(const std::string& address, const char* oid, Timing timing) {
  DeviceSession device(GenAddress(address.c_str()), timing);
  if (!device.channel_ok()) {
    ShowConnectionFailure();
    return 0;
  }
  // A failed request gives 0 without a message, just like a flag that is off.
  return ReadsThree(device.Get(Oid(oid))) ? 1 : 0;
}

// The device's answer for a department code: its integer, or -1 for a code
// it does not know; nullopt when the request failed.
std::optional<long> DeviceCodeValue(DeviceSession& device, const std::string& code) {
  // The code is the row index of the column: "12345" asks for kDeptCodeColumn followed by
  // ".12345".
  std::optional<Vb> answer = device.Get(Oid((std::string(kDeptCodeColumn) + "." + code).c_str()));
  if (!answer) return std::nullopt;
  return Integer(answer).value_or(-1);
}

// AbvPrinterCheck's target: an IP address up to 15 characters, an IPX
// address up to 21, none above.
GenAddress CapabilityTarget(const std::string& address) {
  if (address.size() <= 15) return GenAddress(IpAddress(address.c_str()));
  if (address.size() <= 21) return GenAddress(IpxAddress(address.c_str()));
  return GenAddress();
}

// Both start as true, so whatever a device does not answer stays offered.
struct Flags {
  bool fax = true;
  bool mail = true;
};

// The fax gates of kinds A and B, then mail and fax.
void FaxTest(DeviceSession& device, bool kind_b, Flags& flags) {
  // `gate` means sending is on (setting 3 or a positive count) and is the condition for asking
  // about fax. `go_on` leads to the mail question, which kind B reaches even with the gate shut.
  // With setting 1 and count 0, kind A ends with both flags false, while kind B can still turn
  // mail on and ends as "ffmt".
  bool gate = false;
  bool go_on = false;
  std::optional<long> first = Integer(device.Get(Oid(devicemib::kSendSetting)));
  if (!first) {
    flags = Flags{};
    go_on = kind_b;
  } else if (*first == 3) {
    gate = go_on = true;
  } else {
    std::optional<long> count = Integer(device.Get(Oid(devicemib::kSendCount)));
    if (!count) {
      flags = Flags{};
    } else if (*count > 0) {
      gate = true;
    } else {
      flags = Flags{false, false};
    }
    go_on = gate || kind_b;
  }
  if (!go_on) return;
  std::optional<long> mail = Integer(device.Get(Oid(devicemib::kMailSetting)));
  if (!mail || *mail == 3) {
    flags.mail = true;
  } else {
    std::optional<long> count = Integer(device.Get(Oid(devicemib::kMailCount)));
    // A count that cannot be read offers mail; only an answer of zero or less withdraws it.
    flags.mail = !count || *count > 0;
  }
  // With the gate shut, fax keeps the value set above.
  if (gate) {
    std::optional<long> fax = Integer(device.Get(Oid(devicemib::kFaxSetting)));
    flags.fax = !fax || *fax == 3;
  }
}

}  // namespace

void ShowConnectionFailure() {
  MessageBox(nullptr, LoadText(kIdsConnectionFailed), LoadText(kIdsError).c_str(), MB_OK);
}

int CheckDepartmentCode(const std::string& address, char* code, Timing timing) {
  // Measured before the dialog can change `code`; strnlen keeps the read inside the buffer even
  // without a terminator.
  const std::size_t given_length = ::strnlen(code, kDeptCodeSize);
  DeviceSession device(GenAddress(address.c_str()), timing);
  if (!device.channel_ok()) {
    ShowConnectionFailure();
    return 2;
  }
  for (;;) {
    // Read afresh in each round, since EditDepartmentCode puts the new code into the same buffer.
    const std::string text(code, ::strnlen(code, kDeptCodeSize));
    long value = -1;
    if (IsCodeText(text)) {
      std::optional<long> answer = DeviceCodeValue(device, text);
      // A failed request ends the check only if the caller came with a code. If `code` was empty
      // at the start, the failure counts as an unknown code and the dialog opens again.
      if (!answer && given_length != 0) {
        ShowConnectionFailure();
        return 2;
      }
      value = answer.value_or(-1);
    }
    // Only -1 means unknown; any other integer, 0 included, accepts the code.
    if (value != -1) return 1;
    if (!EditDepartmentCode(code)) return 0;
  }
}

int DepartmentCodesEnforced(const std::string& address, Timing timing) {
  DeviceSession device(GenAddress(address.c_str()), timing);
  if (!device.channel_ok()) {
    ShowConnectionFailure();
    return 0;
  }
  if (!ReadsThree(device.Get(Oid(kDeptCodesOn)))) return 0;
  return ReadsThree(device.Get(Oid(kDeptCodesOnToo))) ? 1 : 0;
}

int UserAccountsEnforced(const std::string& address, Timing timing) {
  return FlagOn(address, kUserAccountsOn, timing);
}

int BlackFreeModeEnabled(const std::string& address, Timing timing) {
  return FlagOn(address, kBlackFreeOn, timing);
}

std::string Capabilities(const std::string& address, Timing timing) {
  Flags flags;
  DeviceSession device(CapabilityTarget(address), timing);
  // The channel is not tested and no message is shown: without an identity the switch is skipped
  // and the result is "ftmt".
  std::optional<Vb> identity = device.Get(Oid(devicemib::kSysObjectId));
  Oid value;
  if (identity && identity->get_value(value) == SNMP_CLASS_SUCCESS) {
    // The family decides which questions are asked. An identity without a family arc becomes 0 and
    // takes the default branch, which leaves both flags true.
    switch (mgmt::FamilyArcOf(value, PrintAssistRules()).value_or(0)) {
      case 14:
      case 18: {
        // These families are asked about fax only, so mail stays offered.
        std::optional<long> fax = Integer(device.Get(Oid(devicemib::kFaxSetting)));
        flags.fax = !fax || *fax == 3;
        break;
      }
      case 15:
      case 16:
        FaxTest(device, false, flags);
        break;
      case 17:
        FaxTest(device, true, flags);
        break;
      default:
        break;
    }
  }
  // Four characters in all, so the text and its terminator fill a buffer of five bytes; fax off
  // with mail on gives "ffmt".
  return std::string("f") + (flags.fax ? 't' : 'f') + "m" + (flags.mail ? 't' : 'f');
}

}  // namespace mfd::printassist
