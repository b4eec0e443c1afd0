// The device book fetch: the chosen device recorded in the viewer's settings,
// its change times read over SNMP, and the reader library's walk imported.

#include "addressbook/manager/imports/device_book_fetch.h"

#include <filesystem>
#include <optional>
#include <string>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/imports/device_book_import.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/message_ids.h"
#include "common/abfiles/book_files.h"
#include "common/abfiles/device_book_files.h"
#include "platform/registry/registry.h"
#include "platform/snmp/snmp.h"
#include "platform/win32/module.h"

namespace mfd::bookmgr {
namespace {

// Fetches a device's address book in stages: the chosen device's address and name are copied from
// one registry key to another, its change times are read over SNMP and saved, and a reader library
// produces exchange files that DeviceBookImport stores. FetchDeviceBook drives this and must write
// "Last Retrieved" before ReadChangeTimes reads it. WalkAndImport turns the reader's result into a
// WalkOutcome that decides which lists are imported. When it returns false, both book copies are
// removed.
constexpr char kDeviceListKey[] =
    "SOFTWARE\\Corvantis-vesk\\Corvantis-vesk Client\\Address Book Viewer";
constexpr char kSettingsKey[] = "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility";
constexpr char kContactTimeOid[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.1.2.3.1.1";
constexpr char kGroupTimeOid[] = "1.3.6.1.4.1.99473.2.3.50.1.3.22.2.2.3.1.1";
constexpr UINT kDeviceContactFileText = 150;
constexpr UINT kDeviceGroupFileText = 151;
constexpr char kReaderLibrary[] = "faxbooksnmp.dll";

struct ChangeTimes {
  std::string contacts;
  std::string groups;
};

// Sends one synchronous SNMP get and returns the octets as text of at most 255 bytes. Nullopt
// stands for a failed request as well as for a value that is not an octet string.
std::optional<std::string> GetOctets(Snmp& snmp, const CTarget& target, const char* oid) {
  Pdu pdu;
  Vb vb{Oid(oid)};
  pdu += vb;
  if (snmp.get(pdu, target) != SNMP_CLASS_SUCCESS) return std::nullopt;
  // The reply arrives in the same Pdu; its first binding replaces the one sent.
  pdu.get_vb(vb, 0);
  OctetStr value;
  if (vb.get_value(value) != SNMP_CLASS_SUCCESS) return std::nullopt;
  // Built from pointer and length, so zero bytes inside the value are kept.
  std::string text(reinterpret_cast<const char*>(value.data()), value.len());
  return text.substr(0, 255);
}

// Both change times, or nullopt when either could not be read.
std::optional<ChangeTimes> ReadChangeTimes(const Language& language, const registry::Key& settings) {
  const std::optional<std::string> address = settings.GetString("Last Retrieved");
  if (!address) return std::nullopt;
  int status = SNMP_CLASS_SUCCESS;
  Snmp snmp(status);
  // The constructor fills in status. This is the one failure here that shows a message; the others
  // return nullopt quietly.
  if (status != SNMP_CLASS_SUCCESS) {
    language.ShowError(kMsgSnmpUnavailable);
    return std::nullopt;
  }
  CTarget target;
  if (address->size() <= 15) {
    if (!target.set_address(IpAddress(address->c_str()))) return std::nullopt;
  } else if (address->size() <= 21) {
    if (!target.set_address(IpxAddress(address->c_str()))) return std::nullopt;
  } else {
    return std::nullopt;
  }
  ChangeTimes times;
  std::optional<std::string> contacts = GetOctets(snmp, target, kContactTimeOid);
  if (!contacts) return std::nullopt;
  std::optional<std::string> groups = GetOctets(snmp, target, kGroupTimeOid);
  // All or nothing: without the group time, the contact time already read is dropped too.
  if (!groups) return std::nullopt;
  return ChangeTimes{*contacts, *groups};
}

// What the reader's result means for the import.
struct WalkOutcome {
  UINT message = 0;  // non-zero: shown as an error, the fetch ends false
  bool contacts_present = true;
  bool groups_present = true;
  // Whether the device's option codes are re-coded to the database's values or stored as their low
  // byte.
  bool translate = false;
};

// A case that lists only a message leaves the other members at their defaults, which have no
// effect because the caller stops at a message. As an example of the rest, -108 means no contacts,
// groups to import, and translation on.
WalkOutcome Outcome(int result) {
  switch (result) {
    case 100: return {0, true, true, true};
    case 101: return {0, true, true, false};
    case 102: return {kMsgOtherDeviceLine};
    case -101: return {kMsgNoAddressText};
    case -102: return {kMsgNoDeviceAddress};
    case -103: return {kMsgSnmpUnavailable};
    case -104: return {kMsgExchangeFileNotWritten};
    case -105: return {kMsgBadArgument};
    case -106: return {kMsgDeviceBusy};
    case -107: return {0, false, false, true};
    case -108: return {0, false, true, true};
    case -109: return {0, true, false, true};
    default:
      // An unknown failure must not pass for a walk that went well.
      if (result < 0) return {kMsgBadArgument};
      // An unlisted code of 0 or more is handled like 101: both lists, no translation.
      return {0, true, true, false};
  }
}

// A name without a path is skipped, and the error_code overload keeps a failed removal from
// throwing.
void RemoveBookFile(const std::string& name) {
  if (auto path = abfiles::BookFilePath(name.c_str())) {
    std::error_code ignored;
    std::filesystem::remove(*path, ignored);
  }
}

// Serves a list the device does not have: the book is opened with 'w' and closed again without
// storing an entry.
bool MakeEmptyBookFile(const ContactBook& book, const std::string& name) {
  if (!book.OpenWithRetry(name, 'w')) return false;
  book.Close();
  return true;
}

// The device's two exchange files live from the reader's walk to the end of
// their parse: removed when the import ends, however it ends (a failure to
// remove one is ignored).
class ExchangeFiles {
 public:
  explicit ExchangeFiles(const std::string& address) : address_(address) {}
  // Not copyable, since a copy's destructor would delete the files while the original still needs
  // them.
  ExchangeFiles(const ExchangeFiles&) = delete;
  ExchangeFiles& operator=(const ExchangeFiles&) = delete;
  ~ExchangeFiles() {
    for (const auto& path : {abfiles::DeviceContactFilePath(address_),
                             abfiles::DeviceGroupFilePath(address_)}) {
      if (path) std::remove(path->c_str());
    }
  }

 private:
  // A reference, so the string must outlive this object; the address held by FetchDeviceBook does.
  const std::string& address_;
};

// Steps from the reader's walk to the end of the import; the copy is left to
// the caller to drop when this ends false.
bool WalkAndImport(const Language& language, const registry::Key& settings,
                   const std::string& address, const std::string& contact_book,
                   const std::string& group_book) {
  // The database is checked before the reader runs, so its absence is reported without a walk. The
  // optional allows it to be released before the import starts.
  std::optional<ContactBook> book(std::in_place);
  if (!book->loaded()) {
    language.ShowError(kMsgNoContactDb);
    return false;
  }
  if (!book->HasOpenClose()) {
    language.ShowError(kMsgBadArgument);
    return false;
  }
  win32::Library reader(kReaderLibrary);
  if (!reader) {
    language.ShowError(kMsgReaderMissing);
    return false;
  }
  const auto create = reader.Get<int (*)(const char*)>("CreateEngineAB");
  if (create == nullptr) {
    language.ShowError(kMsgBadArgument);
    return false;
  }
  const WalkOutcome outcome = Outcome(create(address.c_str()));
  // Declared before the outcome is tested, so that files left by a failed walk are removed as
  // well.
  const ExchangeFiles exchange_files(address);
  if (outcome.message != 0) {
    language.ShowError(outcome.message);
    return false;
  }
  // Names are checked when the value is absent or 0; any other number turns the check off.
  const bool check_names = settings.GetDword("XJ3030").value_or(0) == 0;
  // Done while the ContactBook is still held. A result of -107 creates both empty books and skips
  // both reads below.
  if ((!outcome.groups_present && !MakeEmptyBookFile(*book, group_book)) ||
      (!outcome.contacts_present && !MakeEmptyBookFile(*book, contact_book))) {
    language.ShowError(kMsgFileNotOpened);
    return false;
  }
  // Lets go of this ContactBook before DeviceBookImport stores into the same books.
  book.reset();

  const std::optional<std::string> group_path = abfiles::DeviceGroupFilePath(address);
  const std::optional<std::string> contact_path = abfiles::DeviceContactFilePath(address);
  if (!group_path || !contact_path) {
    language.ShowError(kMsgBadArgument);
    return false;
  }
  DeviceBookImport import(language, {contact_book, group_book, outcome.translate, check_names});
  // Groups come first, because the contacts look up their memberships in what ReadGroups has
  // collected.
  if (outcome.groups_present) {
    const ImportEnd end = import.ReadGroups(*group_path);
    // Only a failed store ends the import here; a group file that was not read still lets the
    // contacts be imported, without groups.
    if (end == ImportEnd::kFailed) return false;
  }
  if (outcome.contacts_present) {
    const ImportEnd end = import.ReadContacts(*contact_path);
    if (end == ImportEnd::kNotRead) {
      language.ShowError(kMsgFileNotOpened);
      return false;
    }
    // A full book counts as success, so the caller keeps what was stored.
    if (end == ImportEnd::kLimit) return true;
    if (end == ImportEnd::kFailed) return false;
  }
  // With both lists present, at least one contact must have been stored. With one absent, 0
  // contacts is still a success, as for a device that has groups only.
  return import.stored_contacts() > 0 || !outcome.contacts_present || !outcome.groups_present;
}

}  // namespace

bool FetchDeviceBook(const Language& language, int device) {
  if (device == -2) return false;
  if (device == -1) {
    language.ShowWarning(kMsgNoDeviceChosen);
    return false;
  }
  const registry::Key list = registry::Key::Open(HKEY_CURRENT_USER, kDeviceListKey);
  if (!list) {
    language.ShowWarning(kMsgNoDeviceChosen);
    return false;
  }
  const std::string number = std::to_string(device);
  // The number is part of the value names: device 3 reads Address3 and Name3.
  const std::optional<std::string> address = list.GetString("Address" + number);
  const std::optional<std::string> name = list.GetString("Name" + number);
  if (!address || !name) {
    language.ShowError(kMsgSettingsNotWritten);
    return false;
  }
  const registry::Key settings =
      registry::Key::Create(HKEY_CURRENT_USER, kSettingsKey);
  if (!settings) {
    language.ShowWarning(kMsgSettingsNotWritten);
    return false;
  }
  // Has to come before ReadChangeTimes, which takes the address from this key.
  if (settings.SetString("Last Retrieved", address->substr(0, 255)) != ERROR_SUCCESS ||
      settings.SetString("Last RetName", name->substr(0, 255)) != ERROR_SUCCESS) {
    language.ShowError(kMsgSettingsNotWritten);
    return false;
  }
  // Unreadable times do not stop the fetch: two empty strings are saved and replace those of an
  // earlier fetch.
  const ChangeTimes times = ReadChangeTimes(language, settings).value_or(ChangeTimes{});
  if (settings.SetString("ContFile Time", times.contacts) != ERROR_SUCCESS ||
      settings.SetString("GrpFile Time", times.groups) != ERROR_SUCCESS) {
    language.ShowError(kMsgSettingsNotWritten);
    return false;
  }
  const std::string contact_book = language.AnsiText(kDeviceContactFileText);
  const std::string group_book = language.AnsiText(kDeviceGroupFileText);
  if (WalkAndImport(language, settings, *address, contact_book, group_book)) return true;
  // Reached for failures before the walk too, so copies from an earlier fetch are removed as well.
  RemoveBookFile(contact_book);
  RemoveBookFile(group_book);
  return false;
}

}  // namespace mfd::bookmgr
