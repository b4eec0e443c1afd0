// The FTP import's CSV files read whole, each record stored, and the
// memberships added once all contacts and groups are stored.

#include "addressbook/manager/imports/ftp_csv_import.h"

#include <map>
#include <optional>
#include <vector>

#include "addressbook/manager/contact_book.h"
#include "addressbook/manager/imports/device_book_import.h"
#include "addressbook/manager/imports/ftp_csv.h"
#include "addressbook/manager/imports/store_imported.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/message_ids.h"
#include "platform/win32/private_file.h"

namespace mfd::bookmgr {
namespace {

// Stores downloaded contacts, then groups, and then ties them together by their memberships.
// ReadFile is the shared pass over a file: it checks the header and feeds records to a step
// method, whose result decides whether to go on. The contact and group steps fill maps from device
// ids to the ids and keys used in the book, while member records are only collected.
// StoreMemberships resolves them through those maps, so it has to run last.
constexpr UINT kDeviceContactFileText = 150;
constexpr UINT kDeviceGroupFileText = 151;
constexpr std::int32_t kBothKinds = 5;

// kStop ends the current file but lets the import carry on with the next one; kFailed ends the
// whole import.
enum class Step { kGoOn, kStop, kFailed };

// The whole file, or nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  auto file = win32::OpenPrivateFile(path, win32::OpenFor::kReading, win32::IfMissing::kFail);
  if (!file) return std::nullopt;
  auto size = win32::FileSize(*file);
  if (!size) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(*size), '\0');
  auto read = win32::ReadAt(*file, 0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
  if (!read) return std::nullopt;
  // The read may deliver fewer bytes than the size asked for earlier; trimming keeps the zero
  // filler out of the parser.
  bytes.resize(*read);
  return bytes;
}

class FtpCsvImport {
 public:
  explicit FtpCsvImport(const Language& language)
      : language_(language),
        contact_book_(language.AnsiText(kDeviceContactFileText)),
        group_book_(language.AnsiText(kDeviceGroupFileText)) {}

  bool Run(const std::string& contacts, const std::string& groups, const std::string& members) {
    if (!ReadFile(contacts, kFtpContactHeader, &FtpCsvImport::StoreContact)) return false;
    contacts_.Release();  // the group stores open their own file
    if (!ReadFile(groups, kFtpGroupHeader, &FtpCsvImport::StoreGroup)) return false;
    if (!ReadFile(members, kFtpMemberHeader, &FtpCsvImport::AddMember)) return false;
    return StoreMemberships();
  }

 private:
  struct Membership {
    std::int32_t group_id;
    std::int32_t entry_id;
    std::int32_t type;
  };

  using RecordStep = Step (FtpCsvImport::*)(const std::vector<std::string>&);

  // Checks the header and hands each further record to `step`.
  bool ReadFile(const std::string& path, std::string_view header, RecordStep step) {
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
      language_.ShowError(kMsgFileNotOpened);
      return false;
    }
    // An empty file passes as one without records. Only the start of the line is compared, so
    // further columns after the known ones are accepted.
    if (!text->empty() && !CsvRecordReader::FirstLine(*text).starts_with(header)) {
      language_.ShowError(kMsgFtpFailed);
      return false;
    }
    CsvRecordReader reader(*text);
    std::vector<std::string> fields;
    // Consumes the header through the reader, so that the loop starts at the first data record; an
    // empty file ends here as a success.
    if (!reader.Next(&fields)) return true;  // the header
    while (reader.Next(&fields)) {
      const Step next = (this->*step)(fields);
      if (next == Step::kFailed) return false;
      if (next == Step::kStop) break;
    }
    return true;
  }

  Step StoreContact(const std::vector<std::string>& fields) {
    // Zeroed because ParseFtpContact leaves a text field untouched when its column is too long.
    ContactEntry entry{};
    const std::optional<std::int32_t> device_id = ParseFtpContact(fields, &entry);
    if (!device_id) return Step::kGoOn;
    // Group keys start at 1, so 0 stands for no group; memberships follow in StoreMemberships.
    const int result = contacts_.Store(&entry, 0, kAddContactStore);
    if (result == kImportFailed) return Step::kFailed;
    if (result == kImportBookFull) return Step::kStop;
    // The id in the entry is the one the database gave. A later record with the same device id is
    // stored too, but members cannot reach it through the map.
    contact_ids_.emplace(*device_id, entry.contact_id);
    return Step::kGoOn;
  }

  Step StoreGroup(const std::vector<std::string>& fields) {
    const std::optional<FtpGroup> group = ParseFtpGroup(fields);
    if (!group) return Step::kGoOn;
    // With 200 groups stored, the next one warns and ends this file; members of the groups left
    // out are skipped later.
    if (group_count_ + 1 > kMaxImportedGroups) {
      language_.ShowWarning(kMsgGroupsFull);
      return Step::kStop;
    }
    // Keys run from 1 in file order, whatever ids the device uses; a record refused for lack of
    // columns takes no key.
    const int key = ++group_count_;
    if (!StoreImportedGroup(group_book_.c_str(), group->name.c_str(), key,
                            group->furigana.c_str(), group->code.c_str())) {
      return Step::kFailed;
    }
    group_keys_.emplace(group->device_id, key);
    return Step::kGoOn;
  }

  Step AddMember(const std::vector<std::string>& fields) {
    const std::optional<FtpMember> member = ParseFtpMember(fields);
    if (!member) return Step::kGoOn;
    // Keeps one membership per group and contact. Records (3, 7, 1) and (3, 7, 2) merge into one
    // of type 5, and a further record for that pair leaves it at 5.
    for (Membership& known : memberships_) {
      if (known.group_id == member->group_id && known.entry_id == member->entry_id) {
        if (known.type != member->type) known.type = kBothKinds;
        return Step::kGoOn;
      }
    }
    memberships_.push_back({member->group_id, member->entry_id, member->type});
    return Step::kGoOn;
  }

  bool StoreMemberships() {
    const ContactBook book;
    if (!book.loaded()) {
      language_.ShowError(kMsgNoContactDb);
      return false;
    }
    // Looked up by name at run time, so it can be null; this is checked before the first use.
    const auto get = book.Get<GetContactFn>("GetContact");
    if (!book.HasOpenClose() || get == nullptr) {
      language_.ShowError(kMsgBadArgument);
      return false;
    }
    for (const Membership& membership : memberships_) {
      const auto group = group_keys_.find(membership.group_id);
      const auto contact = contact_ids_.find(membership.entry_id);
      // A member whose group or contact was not stored is passed over without a message.
      if (group == group_keys_.end() || contact == contact_ids_.end()) continue;
      if (!book.OpenWithRetry(contact_book_, 'r')) {
        language_.ShowError(kMsgFileNotOpened);
        return false;
      }
      ContactEntry entry{};
      // The parsed entry was not kept, so the contact is read back by its id before it is stored
      // with the group.
      entry.contact_id = contact->second;
      get(&entry);
      book.Close();
      // Keys start at 1 and the array at 0: key 1 uses slot 0, key 200 slot 199.
      entry.group_membership_kinds[group->second - 1] = membership.type;
      const int result = contacts_.Store(&entry, group->second, kAddContactToGroup);
      if (result == kImportFailed) return false;
      // A full book ends the remaining memberships but counts as success, as it does for contacts.
      if (result == kImportBookFull) return true;
    }
    return true;
  }

  // Borrowed from ImportFtpCsv, whose local object outlives the importer.
  const Language& language_;
  // Held for the whole import, so each store's load of contactdb is a
  // reference count, not a load and unload per record.
  const ContactBook library_hold_;
  // Must stay declared above contacts_, whose initializer uses it: members are initialized in
  // declaration order.
  const std::string contact_book_;
  const std::string group_book_;
  // The contact book's stores, open from the first contact to the last.
  ImportedContacts contacts_{contact_book_};
  // Device entry id -> contact id; device group id -> group key. The first
  // record of an id wins.
  std::map<std::int32_t, std::int32_t> contact_ids_;
  std::map<std::int32_t, int> group_keys_;
  int group_count_ = 0;
  std::vector<Membership> memberships_;
};

}  // namespace

bool ImportFtpCsv(const std::string& contact_file, const std::string& group_file,
                  const std::string& member_file) {
  const Language language;
  if (!language) return false;
  return FtpCsvImport(language).Run(contact_file, group_file, member_file);
}

}  // namespace mfd::bookmgr
