// GetAddressBookFTP: the device exports its contacts and its groups as CSV
// files when asked over SNMP; they are fetched over FTP with the protocol
// settings' accounts and stored in the device-book copy. The downloaded
// files hold the book (passwords included), so they are removed whatever
// happens.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "addressbook/manager/imports/ftp_csv_import.h"
#include "addressbook/manager/imports/ftp_download.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/manager_exports.h"
#include "addressbook/manager/message_ids.h"
#include "addressbook/manager/settings/protocol_settings.h"
#include "platform/registry/registry.h"
#include "platform/snmp/single_request.h"
#include "platform/snmp/snmp.h"
#include "platform/win32/folders.h"

namespace mfd::bookmgr {
namespace {

constexpr char kDeviceListKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kClientKey[] = "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client";
constexpr DWORD kDefaultTimeOut = 10000;
constexpr int kReadyPolls = 3;
constexpr auto kPollPause = std::chrono::milliseconds(1000);

struct ExportObjects {
  const char* trigger;
  const char* ready;
};
constexpr ExportObjects kContactExport = {"1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.38.1.1",
                                          "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.1.39.1.1"};
constexpr ExportObjects kGroupExport = {"1.3.6.1.4.1.99473.2.3.50.1.3.22.2.1.12.1.1",
                                        "1.3.6.1.4.1.99473.2.3.50.1.3.22.2.1.13.1.1"};

// Removes the three downloads when the import ends, however it ends.
class DownloadsRemover {
 public:
  DownloadsRemover() = default;
  ~DownloadsRemover() {
    const std::string profile = win32::ProfileFolder();
    if (profile.empty()) return;
    for (const char* name : {kFtpContactFile, kFtpGroupFile, kFtpMemberFile}) {
      std::error_code ignored;
      std::filesystem::remove(std::filesystem::path(profile) / name, ignored);
    }
  }
  DownloadsRemover(const DownloadsRemover&) = delete;
  DownloadsRemover& operator=(const DownloadsRemover&) = delete;
};

// The SNMP time-out of the trigger requests; written with the default when
// the key or the value is missing.
DWORD TriggerTimeOut() {
  const registry::Key client = registry::Key::Create(HKEY_CURRENT_USER, kClientKey);
  if (const std::optional<DWORD> stored = client.GetDword("TimeOut")) return *stored;
  client.SetDword("TimeOut", kDefaultTimeOut);
  return kDefaultTimeOut;
}

// An integer object's value, or nullopt when the request failed.
std::optional<long> GetInteger(Snmp& snmp, const CTarget& target, const char* oid) {
  const snmp::SingleAnswer answer =
      snmp::RequestOne(snmp, target, Oid(oid), snmp::RequestKind::kGet);
  long value = 0;
  if (!answer.value || answer.value->get_value(value) != SNMP_CLASS_SUCCESS) return std::nullopt;
  return value;
}

bool SetInteger(Snmp& snmp, const CTarget& target, const char* oid, long value) {
  Pdu pdu;
  Vb vb{Oid(oid)};
  vb.set_value(value);
  pdu += vb;
  return snmp.set(pdu, target) == SNMP_CLASS_SUCCESS;
}

// Starts one export unless it runs already, and waits until it is ready:
// 0, or the message to show.
UINT RequestExport(Snmp& snmp, const CTarget& target, const ExportObjects& objects) {
  const std::optional<long> trigger = GetInteger(snmp, target, objects.trigger);
  if (!trigger) return kMsgSnmpUnavailable;
  if (*trigger == 0 && !SetInteger(snmp, target, objects.trigger, 1)) return kMsgExportNotStarted;
  for (int poll = 0; poll < kReadyPolls; ++poll) {
    const std::optional<long> ready = GetInteger(snmp, target, objects.ready);
    if (!ready) return kMsgSnmpUnavailable;
    if (*ready == 1) return 0;
    std::this_thread::sleep_for(kPollPause);
  }
  return kMsgExportNotReady;
}

struct Device {
  std::string address;
  std::string name;
};

// The device of the viewer's list, recorded as the last one retrieved;
// nullopt after a message.
std::optional<Device> RecordDevice(const Language& language, int device) {
  if (device == -1) {
    language.ShowWarning(kMsgNoDeviceChosen);
    return std::nullopt;
  }
  const registry::Key list = registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey);
  if (!list) {
    language.ShowWarning(kMsgNoDeviceChosen);
    return std::nullopt;
  }
  const std::string number = std::to_string(device);
  std::optional<std::string> address = list.GetString("Address" + number);
  std::optional<std::string> name = list.GetString("Name" + number);
  if (!address || !name) {
    language.ShowError(kMsgSettingsNotWritten);
    return std::nullopt;
  }
  const registry::Key settings = registry::Key::Create(HKEY_CURRENT_USER, kViewerSettingsKey);
  if (!settings) {
    language.ShowWarning(kMsgSettingsNotWritten);
    return std::nullopt;
  }
  if (settings.SetString("Last Retrieved", address->substr(0, 255)) != ERROR_SUCCESS ||
      settings.SetString("Last RetName", name->substr(0, 255)) != ERROR_SUCCESS) {
    language.ShowError(kMsgSettingsNotWritten);
    return std::nullopt;
  }
  return Device{std::move(*address), std::move(*name)};
}

}  // namespace

bool GetAddressBookFTP(int device) {
  const Language language;
  if (!language) return false;
  const std::optional<Device> chosen = RecordDevice(language, device);
  if (!chosen) return false;
  const std::optional<FtpAccounts> accounts = ReadFtpAccounts();
  if (!accounts) {
    language.ShowError(kMsgSettingsNotWritten);
    return false;
  }
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  if (status != SNMP_CLASS_SUCCESS) {
    language.ShowError(kMsgSnmpUnavailable);
    return false;
  }
  const IpAddress address(chosen->address.c_str());
  CTarget target;
  if (!address.valid() || !target.set_address(address)) {
    language.ShowError(kMsgNoDeviceAddress);
    return false;
  }
  target.set_timeout(TriggerTimeOut());

  const DownloadsRemover remover;
  std::string contacts, groups, members;
  if (const UINT message = RequestExport(snmp, target, kContactExport)) {
    language.ShowError(message);
    return false;
  }
  if (!DownloadFtpFiles(*accounts, chosen->address, true, &contacts, &groups, &members)) {
    return false;
  }
  if (const UINT message = RequestExport(snmp, target, kGroupExport)) {
    language.ShowError(message);
    return false;
  }
  if (!DownloadFtpFiles(*accounts, chosen->address, false, &contacts, &groups, &members)) {
    return false;
  }
  return ImportFtpCsv(contacts, groups, members);
}

}  // namespace mfd::bookmgr
