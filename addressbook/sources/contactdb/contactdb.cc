// The exports of contactdb.so.
//
// One process-wide stream and six walk positions, as callers expect: `Open`
// attaches the stream to a book file and the other exports use whatever is
// open. Every export runs under one process-wide lock, so two threads never
// interleave inside exports (a sequence of exports is still the caller's to
// keep). Every call reads what it needs from the file anew, but for the
// groups the searches list for their hits: those are read at a search's
// first call (again only when a stamp of the group file shows it changed)
// and kept to the search's end (GroupSnapshot). The criteria search also
// keeps its field names from its first call to its end.
//
// Other processes use the same books. An export that reads a book file,
// changes what it read and writes it back (taking a slot, filling or
// deleting a group or contact) holds an exclusive lock on that file for the
// whole sequence, so two processes never hand out one slot twice or write
// back a stale header. An export holds one such lock at a time (a group
// file's also while it clears group flags in the contact file), so two
// processes never wait for each other in a circle.
//
// Arguments are checked before any file position is computed: a contact id
// outside 1..2000 or a group key outside 1..200 gets the export's failure
// code for the step it would break (-6 for a contact to delete, -9 where a
// record would be written, -10 where one would be read, -8 where the export
// has no other failure code), and nothing is read or written.

#include "common/bookapi/contactdb.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ansitext/ansi_text.h"
#include "platform/base/export.h"
#include "common/abfiles/book_files.h"
#include "common/abfiles/book_folder.h"
#include "addressbook/sources/contactdb/book_records.h"
#include "addressbook/sources/contactdb/book_stream.h"
#include "addressbook/sources/contactdb/field_names.h"
#include "platform/win32/boundary.h"
#include "platform/win32/file_lock.h"
#include "platform/win32/private_file.h"

namespace mfd::contactdb {

using abfiles::BookFilePath;
using abfiles::kDefaultContactFile;
using abfiles::kDefaultGroupFile;
using abfiles::PartnerFile;
using abfiles::PartnerFileName;
using ansitext::BoundedText;
using ansitext::CopyField;
using ansitext::CopyTextToField;
using ansitext::EqualsIgnoringCase;
using ansitext::FieldTextLength;
using ansitext::FindAtBoundary;
using ansitext::FoldCase;
using ansitext::FoldedCopy;
using ansitext::NextBoundary;
using ansitext::ProcessCodePage;
namespace {

using Read = BookStream::ReadResult;

// The groups of one group file as the searches list them for a hit, kept from
// call to call while the file stays as it was: a search that every contact
// matches would otherwise read the whole group file (or at least look at its
// stamp) once per hit.
class GroupSnapshot {
 public:
  // Makes the snapshot hold book file `group_file` as it is now, read anew
  // unless its stamp equals the one kept; within a search (`search_under_way`)
  // as it was at the search's first call, without a look at the file. False
  // when the file cannot be opened.
  bool Refresh(const char* group_file, bool search_under_way);
  // The group lists of the contact of `result->contact_id`, as a walk of the
  // group file fills them.
  void Fill(UINT code_page, ContactSearchResult* result) const;

 private:
  struct Group {
    std::int32_t key;
    std::array<char, group_field::kName.size> name;
  };
  struct Place {
    std::int32_t member;
    int group;  // index into groups_
  };
  void Load(BookStream& stream);

  std::filesystem::path path_;
  std::string held_;  // the book file name groups_ were read from; "" while none
  // Set only while what was read may be used again by a later search.
  std::optional<win32::FileStamp> stamp_;
  std::vector<Group> groups_;
  std::vector<Place> places_;  // every member place, by member, in walk order
};

// The state that lives as long as the library.
struct Database {
  std::mutex mutex;
  BookStream stream;
  // Walk positions as record indexes (0 = the first record of the file).
  int find_by_person_index = 0;
  int find_by_person_mode = 0;
  int group_name_index = 0;
  int one_touch_index = 0;
  int detail_index = 0;
  int public_one_touch_index = 0;
  int populate_slot = 0;  // the id delivered last; the next walk looks behind it
  std::vector<std::uint8_t> walk_buffer;  // records read by the contact walks
  GroupSnapshot search_groups;
  // The criteria search's field names, loaded at the start of each search.
  std::optional<FieldNames> detail_names;
  UINT detail_names_code_page = 0;
};

Database& Db() {
  static Database db;
  return db;
}

// Runs one export under the lock, through the boundary guard.
template <typename Body>
int Guarded(Body&& body, const char* where = __builtin_FUNCTION()) {
  return mfd::Guard(where, kContactDbNoMemory, [&] {
    std::lock_guard<std::mutex> lock(Db().mutex);
    return body(Db());
  });
}

bool OpenBookFile(BookStream& stream, const char* name, char mode) {
  const std::optional<std::filesystem::path> path = BookFilePath(name);
  if (!path) return false;
  return stream.Open(*path, mode);
}

// The callers' pattern: one more attempt after a Close.
bool OpenBookFileWithRetry(BookStream& stream, const char* name, char mode) {
  if (OpenBookFile(stream, name, mode)) return true;
  stream.Close();
  return OpenBookFile(stream, name, mode);
}

Read ReadContactHeader(BookStream& stream, ContactHeader* header) {
  return stream.ReadAt(0, header->bytes());
}
Read ReadGroupHeader(BookStream& stream, GroupHeader* header) {
  return stream.ReadAt(0, header->bytes());
}
Read ReadContactRecord(BookStream& stream, int id, ContactRecord* record) {
  return stream.ReadAt(ContactRecordOffset(id), record->bytes());
}
Read ReadGroupRecord(BookStream& stream, int key, GroupRecord* record) {
  return stream.ReadAt(GroupRecordOffset(key), record->bytes());
}

using BookLock = std::optional<win32::FileLock>;

// Holds the lock of the file open on `stream` in `lock` for one sequence
// that reads the file, changes what it read and writes it back, so that the
// same sequence of another process waits instead of working on what this
// one is about to replace. With no file open there is nothing to lock (the
// sequence then fails at its first read). False when the open file cannot
// be locked.
bool LockOpenFile(const BookStream& stream, BookLock* lock) {
  if (!stream.is_open()) return true;
  Result<win32::FileLock> taken = win32::FileLock::Exclusive(stream.path());
  if (!taken) return false;
  lock->emplace(std::move(*taken));
  return true;
}

// Writes one record (or its first `size` bytes) at its place and the header
// when one is given, after clearing the failure state. A header that marks
// the record's slot used is written after the record, one that frees it
// before, so that a process killed between the two writes never leaves a
// counted slot without its record. 1 or -9.
int WriteRecord(BookStream& stream, std::span<const std::uint8_t> header, bool header_claims,
                std::int64_t offset, std::span<const std::uint8_t> record) {
  stream.ClearState();
  const auto write_header = [&] { return header.empty() || stream.WriteAt(0, header); };
  if (!header_claims && !write_header()) return kContactDbWriteFailed;
  if (!stream.WriteAt(offset, record)) return kContactDbWriteFailed;
  if (header_claims && !write_header()) return kContactDbWriteFailed;
  return stream.Flush() ? kContactDbOk : kContactDbWriteFailed;
}

int WriteContact(BookStream& stream, const ContactHeader* header, int id,
                 const ContactRecord& record, std::size_t size = kContactRecordSize) {
  std::span<const std::uint8_t> header_bytes;
  if (header != nullptr) header_bytes = header->bytes();
  return WriteRecord(stream, header_bytes, header != nullptr && header->used(id),
                     ContactRecordOffset(id),
                     std::span<const std::uint8_t>(record.bytes()).first(size));
}

int WriteGroup(BookStream& stream, const GroupHeader* header, int key,
               const GroupRecord& record) {
  std::span<const std::uint8_t> header_bytes;
  if (header != nullptr) header_bytes = header->bytes();
  return WriteRecord(stream, header_bytes, header != nullptr && header->used(key),
                     GroupRecordOffset(key), record.bytes());
}

// Takes the lowest free contact slot of the open contact file into `header`.
// A short or empty file gets the header as read written first. 1, -3, -9, -10.
int AllocateContactSlot(BookStream& stream, ContactHeader* header, int* id) {
  const Read read = ReadContactHeader(stream, header);
  if (read == Read::kFailed) return kContactDbReadFailed;
  if (read == Read::kEnd) {
    stream.ClearState();
    if (!stream.WriteAt(0, header->bytes())) return kContactDbWriteFailed;
  }
  const int free_id = header->FirstFreeId();
  if (free_id == 0) return kContactDbContactsFull;
  header->set_used(free_id, true);
  header->set_count(header->count() + 1);
  *id = free_id;
  return kContactDbOk;
}

// Stores `record` under the lowest free id of the open contact file (into
// `*id` once taken), holding the file's lock from the header read to its
// write. 1, -3, -9, -10.
int StoreInFreeSlot(BookStream& stream, ContactRecord* record, int* id) {
  BookLock lock;
  if (!LockOpenFile(stream, &lock)) return kContactDbReadFailed;
  ContactHeader header;
  const int allocated = AllocateContactSlot(stream, &header, id);
  if (allocated != kContactDbOk) return allocated;
  record->set_contact_id(*id);
  return WriteContact(stream, &header, *id, *record);
}

// The group file that pairs with `contact_file`, a temporary one included;
// empty when there is none (no book file has an empty name).
std::string GroupFileOf(const char* contact_file) {
  if (contact_file == nullptr) return std::string();
  return PartnerFileName(contact_file).value_or(std::string());
}

// Adds `id` to group `key` of `group_file`; leaves that file open for
// writing. 1, 0, -9, -10, -12.
int AddToGroup(BookStream& stream, const char* group_file, int key, int id) {
  if (group_file == nullptr || *group_file == '\0') return kContactDbEnd;
  if (!OpenBookFileWithRetry(stream, group_file, 'r')) return kContactDbEnd;
  BookLock lock;  // held until the record is written back
  if (!LockOpenFile(stream, &lock)) return kContactDbReadFailed;
  GroupRecord record;
  if (ReadGroupRecord(stream, key, &record) != Read::kOk) return kContactDbReadFailed;
  const int place = record.FirstEmptyPlace();
  if (place < 0) return kContactDbGroupFull;
  record.set_member(place, id);
  record.set_in_use(true);
  stream.Close();
  if (!OpenBookFile(stream, group_file, 'w')) return kContactDbEnd;
  return WriteGroup(stream, nullptr, key, record);
}

// Reads group records in file order from index `*index`, stopping at the end
// of the file or after the last key. Calls `visit(record)` for each record
// whose key is a valid group key; a visit returning true stops the walk with
// `*index` behind that record. Returns whether a visit stopped it.
template <typename Visit>
bool WalkGroups(BookStream& stream, int* index, Visit&& visit) {
  for (; *index < kMaxGroups; ++*index) {
    GroupRecord record;
    if (ReadGroupRecord(stream, *index + 1, &record) != Read::kOk) return false;
    if (!IsGroupKey(record.key())) continue;  // deleted (key 0) or damaged
    if (visit(record)) {
      ++*index;
      return true;
    }
  }
  stream.MarkEnd();
  return false;
}

// Reads contact records in file order from index `*index` and walks them
// where they lie in `buffer` (kept by the caller from walk to walk, so that
// its pages stay in place). The first read takes a few records and each
// further one twice as many, up to a large batch: a search whose next hit is
// near reads little, one that finds nothing reads the book in a few calls.
// `visit(record, id)` gets a view of each record with the id of its slot,
// and may return true to stop. Returns kOk when stopped by a visit, kEnd at
// the end of the file or the slots (the stream then meets the end of the
// file, as a read of the next record would), kFailed when a read failed.
template <typename Visit>
Read WalkContacts(BookStream& stream, std::vector<std::uint8_t>& buffer, int* index,
                  Visit&& visit) {
  constexpr int kFirstBatch = 4;
  constexpr int kLargestBatch = 256;
  buffer.resize(kLargestBatch * kContactRecordSize);
  for (int batch = kFirstBatch; *index < kMaxContacts;
       batch = std::min(2 * batch, kLargestBatch)) {
    const int wanted = std::min(batch, kMaxContacts - *index);
    const std::int64_t got = stream.ReadSomeAt(
        ContactRecordOffset(*index + 1),
        std::span<std::uint8_t>(buffer).first(static_cast<std::size_t>(wanted) * kContactRecordSize));
    if (got < 0) return Read::kFailed;
    const int whole = static_cast<int>(static_cast<std::size_t>(got) / kContactRecordSize);
    for (int i = 0; i < whole; ++i, ++*index) {
      const ContactRecordView record(std::span<const std::uint8_t>(buffer)
                                         .subspan(i * kContactRecordSize)
                                         .first<kContactRecordSize>());
      if (visit(record, *index + 1)) {
        ++*index;
        return Read::kOk;
      }
    }
    if (whole < wanted) break;
  }
  stream.MarkEnd();
  return Read::kEnd;
}

// How long after a file's last change its stamp is not trusted: a change in
// the same tick of the file system's clock (at most 10 ms on Linux file
// systems) as an earlier one can leave every time as it was.
constexpr std::chrono::milliseconds kStampGranularity{100};

bool ChangedLately(const win32::FileStamp& stamp) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  return now - std::max(stamp.modified_ns, stamp.changed_ns) <
         std::chrono::duration_cast<std::chrono::nanoseconds>(kStampGranularity).count();
}

bool GroupSnapshot::Refresh(const char* group_file, bool search_under_way) {
  if (search_under_way && !held_.empty() && held_ == group_file) return true;
  // Unchanged since it was read from the checked folder: what was read then
  // is the file still, whatever became of the folder.
  if (stamp_) {
    const std::optional<std::filesystem::path> folder = abfiles::BookFolderPath();
    if (folder && *folder / group_file == path_) {
      const Result<win32::FileStamp> now = win32::StampOf(path_.string());
      if (now.ok() && *now == *stamp_) return true;
    }
  }
  stamp_.reset();
  held_.clear();
  groups_.clear();
  places_.clear();
  const std::optional<std::filesystem::path> path = BookFilePath(group_file);
  if (!path) return false;
  const Result<win32::FileStamp> before = win32::StampOf(path->string());
  BookStream stream;
  if (!stream.Open(*path, 'r')) return false;
  path_ = *path;
  Load(stream);
  held_ = group_file;
  // Kept only when nothing wrote the file while it was read, and no later
  // write can leave the stamp as it is.
  const Result<win32::FileStamp> after = win32::StampOf(path_.string());
  if (before.ok() && after.ok() && *after == *before && !ChangedLately(*after)) stamp_ = *after;
  return true;
}

void GroupSnapshot::Load(BookStream& stream) {
  int index = 0;
  WalkGroups(stream, &index, [&](const GroupRecord& record) {
    Group& group = groups_.emplace_back();
    group.key = record.key();
    std::memcpy(group.name.data(), record.Text(group_field::kName), group.name.size());
    for (int place = 0; place < kMaxMembers; ++place) {
      const std::int32_t member = record.member(place);
      if (member != 0) places_.push_back({member, static_cast<int>(groups_.size()) - 1});
    }
    return false;
  });
  std::stable_sort(places_.begin(), places_.end(),
                   [](const Place& a, const Place& b) { return a.member < b.member; });
}

void GroupSnapshot::Fill(UINT code_page, ContactSearchResult* result) const {
  const auto [first, last] =
      std::equal_range(places_.begin(), places_.end(), Place{result->contact_id, 0},
                       [](const Place& a, const Place& b) { return a.member < b.member; });
  int count = 0;
  for (auto place = first; place != last && count < kMaxMembers; ++place, ++count) {
    const Group& group = groups_[static_cast<std::size_t>(place->group)];
    CopyField(code_page, result->group_names[count], group.name.data(), group_field::kName.size);
    result->group_keys[count] = group.key;
  }
  result->group_count = count;
}

// Fills the group lists of `result` from the partner group file of
// `contact_file` (as it was at the search's first call while
// `search_under_way`); left as they are when there is none or it cannot be
// opened.
void FillGroupsOfContact(GroupSnapshot& groups, UINT code_page, const char* contact_file,
                         bool search_under_way, ContactSearchResult* result) {
  const char* group_file = contact_file != nullptr ? PartnerFile(contact_file) : nullptr;
  if (group_file == nullptr || !groups.Refresh(group_file, search_under_way)) return;
  groups.Fill(code_page, result);
}

// Clears the group flag of those `members` that no used group other than
// `deleted_key` holds any more. 1, or 0 when the default group file cannot
// be read.
int ClearGroupFlags(BookStream& stream, const std::vector<int>& members, int deleted_key) {
  BookStream local;
  if (!OpenBookFile(local, kDefaultGroupFile, 'r')) return kContactDbEnd;
  std::vector<GroupRecord> groups;
  int index = 0;
  WalkGroups(local, &index, [&](const GroupRecord& group) {
    if (group.key() != deleted_key && group.in_use()) groups.push_back(group);
    return false;
  });
  local.Close();

  std::vector<int> orphans;
  for (int id : members) {
    if (!IsContactId(id)) continue;
    bool held = false;
    for (const GroupRecord& group : groups) held = held || group.HoldsMember(id);
    if (!held) orphans.push_back(id);
  }
  if (OpenBookFile(stream, kDefaultContactFile, 'w')) {
    const std::uint8_t zero = 0;
    for (int id : orphans) {
      stream.WriteInsideAt(ContactRecordOffset(id) + contact_field::kGroupFlag, {&zero, 1});
    }
  }
  stream.Close();
  return kContactDbOk;
}

// Criteria search: does `record` satisfy the first `count` nodes?
bool MatchesCriteria(UINT code_page, SearchCriterion* first, int count,
                     const FieldNames& names, const ContactRecordView& record) {
  using namespace contact_field;
  static constexpr Field kFields[kSearchableFieldCount] = {
      kDisplayName, kFaxNumber, kEmailAddress, kFirstName, kLastName, kCompanyName, kFurigana};
  SearchCriterion* node = first;
  for (int n = 0; n < count && node != nullptr; ++n, node = node->next) {
    const std::string_view name =
        BoundedText(code_page, node->field_name, sizeof(node->field_name));
    int field = -1;
    for (int i = 0; i < kSearchableFieldCount && field < 0; ++i) {
      if (name == names[i]) field = i;
    }
    if (field < 0) return false;
    const std::string_view stored(record.Text(kFields[field]),
                                  FieldTextLength(code_page, record.Text(kFields[field]),
                                                  kFields[field].size));
    if (node->match_mode == kMatchEquals) {
      if (!EqualsIgnoringCase(code_page, stored,
                              BoundedText(code_page, node->value, sizeof(node->value)))) {
        return false;
      }
      continue;
    }
    if (node->match_mode < kMatchContains || node->match_mode > kMatchEndsWith) return false;
    // The caller's value is folded in place, as callers have always seen.
    const std::size_t value_length =
        BoundedText(code_page, node->value, sizeof(node->value)).size();
    FoldCase(code_page, node->value, value_length);
    const std::string_view value(node->value, value_length);
    const std::string folded = FoldedCopy(code_page, stored);
    const std::optional<std::size_t> at = FindAtBoundary(code_page, folded, value);
    if (!at) return false;
    if (node->match_mode == kMatchBeginsWith && *at != 0) return false;
    if (node->match_mode == kMatchEndsWith) {
      bool ends = false;
      for (std::optional<std::size_t> pos = at; pos && !ends;
           pos = *pos < folded.size()
                     ? FindAtBoundary(code_page, folded, value,
                                      NextBoundary(code_page, folded, *pos))
                     : std::nullopt) {
        ends = *pos + value.size() == folded.size();
      }
      if (!ends) return false;
    }
  }
  return true;
}

// FindByPerson modes by which texts are given (name, fax, e-mail).
int ChoosePersonMode(bool name, bool fax, bool email) {
  if (name && fax && email) return 1;
  if (name && fax) return 5;
  if (fax && email) return 6;
  if (name && email) return 7;
  if (name) return 2;
  if (fax) return 3;
  if (email) return 4;
  return 0;
}

bool MatchesPerson(UINT code_page, int mode, const ContactSearchResult& wanted,
                   const ContactRecordView& record) {
  using namespace contact_field;
  const auto same = [&](Field field, const char* text, std::size_t width) {
    const std::string_view stored(record.Text(field),
                                  FieldTextLength(code_page, record.Text(field), field.size));
    return EqualsIgnoringCase(code_page, stored, BoundedText(code_page, text, width));
  };
  const bool name = mode == 1 || mode == 2 || mode == 5 || mode == 7;
  const bool fax = mode == 1 || mode == 3 || mode == 5 || mode == 6;
  const bool email = mode == 1 || mode == 4 || mode == 6 || mode == 7;
  return (!name || same(kFirstName, wanted.first_name, sizeof(wanted.first_name))) &&
         (!fax || same(kFaxNumber, wanted.fax_number, sizeof(wanted.fax_number))) &&
         (!email || same(kEmailAddress, wanted.email_address, sizeof(wanted.email_address)));
}

const FieldNames kNoFieldNames{};

// The field names of the criteria search: loaded from the language library
// at the start of each search and kept for its later calls, which would
// otherwise spend more on loading than on matching. Null when the library
// cannot be loaded.
const FieldNames* SearchFieldNames(Database& db, UINT code_page) {
  if (db.detail_index == 0 || !db.detail_names || db.detail_names_code_page != code_page) {
    db.detail_names = LoadFieldNames();
    db.detail_names_code_page = code_page;
  }
  return db.detail_names ? &*db.detail_names : nullptr;
}

// The one-touch walks: the next used contact that `wanted` accepts.
template <typename Wanted>
int NextOneTouch(Database& db, int* index, ContactEntry* entry, Wanted&& wanted) {
  if (entry == nullptr) return kContactDbNoMemory;
  const UINT code_page = ProcessCodePage();
  const Read read =
      WalkContacts(db.stream, db.walk_buffer, index, [&](const ContactRecordView& record, int id) {
    if (record.U8(contact_field::kUsedFlag) != 1 || !wanted(record)) return false;
    record.Copy().ToEntry(code_page, id, entry);
    return true;
  });
  if (read == Read::kOk) return kContactDbOk;
  if (read == Read::kFailed) return kContactDbNoMemory;
  *index = 0;
  return kContactDbEnd;
}

}  // namespace
}  // namespace mfd::contactdb

using namespace mfd::contactdb;

extern "C" {

// Attaches the stream to book file `file_name`: 'r' reads, 'w' reads and
// writes; a missing file is created empty (0600), none is truncated.
// 1 usable, 0 not (a file still open, an earlier failure not yet cleared by
// Close, a bad name or mode, no profile folder).
MFD_EXPORT int Open(const char* file_name, char mode) {
  return Guarded([&](Database& db) {
    return OpenBookFile(db.stream, file_name, mode) ? kContactDbOk : kContactDbEnd;
  });
}

// Clears the failure state and detaches the stream. 1 when a file was
// closed; with none open the stream is left failed and 0 is returned.
MFD_EXPORT int Close() {
  return Guarded([](Database& db) { return db.stream.Close() ? 1 : 0; });
}

// Stores (mode 2), rewrites in place (3) or adds to a group (4) the contact
// of `entry`; see contactdb.h for the modes. 1, 0, -3, -8, -9, -10, -12.
MFD_EXPORT int AddNewContact(ContactEntry* entry, int group_key, int mode, const char* contact_file) {
  return Guarded([&](Database& db) {
    if (entry == nullptr) return kContactDbNoMemory;
    const UINT code_page = ProcessCodePage();
    BookStream& stream = db.stream;
    switch (mode) {
      case kAddContactStore: {
        if (group_key != 0 && !IsGroupKey(group_key)) return kContactDbReadFailed;
        if (entry->contact_id != 0) return kContactDbOk;
        ContactRecord record = ContactRecord::FromEntry(code_page, *entry, group_key != 0);
        int id = 0;
        const int written = StoreInFreeSlot(stream, &record, &id);
        if (id != 0) entry->contact_id = id;
        if (written != kContactDbOk || group_key == 0) return written;
        stream.Close();
        return AddToGroup(stream, GroupFileOf(contact_file).c_str(), group_key, id);
      }
      case kAddContactRewrite: {
        if (!IsContactId(entry->contact_id)) return kContactDbWriteFailed;
        ContactRecord record = ContactRecord::FromEntry(code_page, *entry, group_key != 0);
        record.set_contact_id(entry->contact_id);
        const int written = WriteContact(stream, nullptr, entry->contact_id, record,
                                         contact_field::kRewriteSize);
        stream.Close();
        return written;
      }
      case kAddContactToGroup: {
        if (!IsContactId(entry->contact_id)) return kContactDbWriteFailed;
        if (!IsGroupKey(group_key)) return kContactDbReadFailed;
        stream.Close();
        const int added =
            AddToGroup(stream, GroupFileOf(contact_file).c_str(), group_key, entry->contact_id);
        stream.Close();
        if (added != kContactDbOk) return added;
        if (!OpenBookFile(stream, contact_file, 'w')) return kContactDbEnd;
        ContactRecord record = ContactRecord::FromEntry(code_page, *entry, true);
        record.set_contact_id(entry->contact_id);
        const int written = WriteContact(stream, nullptr, entry->contact_id, record);
        stream.Close();
        return written;
      }
      default:
        return kContactDbOk;
    }
  });
}

// Creates group `group_key` (mode 5; a used key is overwritten by an empty
// group) or renames it (mode 3). Name and furigana are taken up to 64 bytes,
// the group code up to 7. Mode 5 closes the stream and opens `group_file`
// for writing itself; an empty group file is a book without groups, so -10
// means a read failed otherwise. 1, 0, -8, -9, -10.
MFD_EXPORT int AddNewGroup(const char* name, int group_key, const char* group_file, int mode,
                const char* furigana, const void* group_code) {
  return Guarded([&](Database& db) {
    if (mode != kAddGroupCreate && mode != kAddGroupRename) return kContactDbOk;
    if (!IsGroupKey(group_key)) return kContactDbWriteFailed;
    const UINT code_page = ProcessCodePage();
    GroupRecord record;
    CopyTextToField(code_page, record.MutableText(group_field::kName), group_field::kName.size,
                    name);
    CopyTextToField(code_page, record.MutableText(group_field::kFurigana),
                    group_field::kFurigana.size, furigana);
    CopyTextToField(code_page, record.MutableText(group_field::kCode), group_field::kCode.size,
                    static_cast<const char*>(group_code));
    BookStream& stream = db.stream;
    if (mode == kAddGroupRename) {
      const bool written =
          stream.WriteAt(GroupRecordOffset(group_key),
                         std::span<const std::uint8_t>(record.bytes()).first(
                             group_field::kRenameSize)) &&
          stream.Flush();
      return written ? kContactDbOk : kContactDbWriteFailed;
    }
    // The header is read on a fresh open of the group file: a key look-up
    // before this call may have left the stream at the end of an empty file.
    stream.Close();
    if (!OpenBookFile(stream, group_file, 'w')) return kContactDbEnd;
    BookLock lock;
    if (!LockOpenFile(stream, &lock)) return kContactDbReadFailed;
    GroupHeader header;  // an empty or short file: the header as read
    if (ReadGroupHeader(stream, &header) == Read::kFailed) return kContactDbReadFailed;
    if (!header.used(group_key)) header.set_count(header.count() + 1);
    header.set_used(group_key, true);
    record.set_key(group_key);
    record.set_in_use(true);
    return WriteGroup(stream, &header, group_key, record);
  });
}

// Reads the contact of `entry->contact_id` into `entry` when its slot holds
// one; a free slot or one beyond the end leaves `entry` as it was. 1, -8.
MFD_EXPORT int GetContact(ContactEntry* entry) {
  return Guarded([&](Database& db) {
    if (entry == nullptr || !IsContactId(entry->contact_id)) return kContactDbNoMemory;
    ContactRecord record;
    if (ReadContactRecord(db.stream, entry->contact_id, &record) == Read::kOk &&
        record.in_use()) {
      record.ToEntry(ProcessCodePage(), entry->contact_id, entry);
    }
    return kContactDbOk;
  });
}

// Group key 0: deletes contact `contact_id` from the open contact file.
// Otherwise removes it from group `group_key` of the default book (its group
// file open for writing) and, when no other group holds it, clears its group
// flag in the default contact file. 1, 0, -6, -8, -9, -10.
MFD_EXPORT int DeleteContact(int group_key, int contact_id) {
  return Guarded([&](Database& db) {
    if (!IsContactId(contact_id)) return kContactDbNotInUse;
    BookStream& stream = db.stream;
    BookLock lock;
    if (!LockOpenFile(stream, &lock)) return kContactDbReadFailed;
    if (group_key == 0) {
      ContactHeader header;
      if (ReadContactHeader(stream, &header) != Read::kOk) return kContactDbReadFailed;
      if (!header.used(contact_id)) return kContactDbNotInUse;
      header.set_used(contact_id, false);
      header.set_count(header.count() - 1);
      ContactRecord cleared;
      cleared.set_contact_id(contact_id);
      return WriteContact(stream, &header, contact_id, cleared);
    }
    if (!IsGroupKey(group_key)) return kContactDbReadFailed;
    int result = kContactDbOk;
    bool in_other_group = false;
    int index = 0;
    WalkGroups(stream, &index, [&](const GroupRecord& group) {
      if (group.key() != group_key) {
        in_other_group = in_other_group || group.HoldsMember(contact_id);
        return false;
      }
      GroupRecord changed = group;
      for (int place = 0; place < kMaxMembers; ++place) {
        if (changed.member(place) == contact_id) changed.set_member(place, 0);
      }
      if (!stream.WriteAt(GroupRecordOffset(group_key), changed.bytes()) || !stream.Flush()) {
        result = kContactDbWriteFailed;
      }
      return false;
    });
    if (in_other_group || result != kContactDbOk) return result;
    stream.Close();
    if (!OpenBookFile(stream, kDefaultContactFile, 'w')) return kContactDbEnd;
    const std::uint8_t zero = 0;
    if (!stream.WriteInsideAt(ContactRecordOffset(contact_id) + contact_field::kGroupFlag,
                              {&zero, 1})) {
      return kContactDbWriteFailed;
    }
    return kContactDbOk;
  });
}

// Deletes group `group_key` of the default book (its group file open for
// writing) and clears the group flag of former members that no other group
// holds. 1, 0, -8, -9, -10; the first failure is reported.
MFD_EXPORT int DeleteGroup(int group_key) {
  return Guarded([&](Database& db) {
    if (!IsGroupKey(group_key)) return kContactDbReadFailed;
    BookStream& stream = db.stream;
    BookLock lock;  // also over the flag clearing below
    if (!LockOpenFile(stream, &lock)) return kContactDbReadFailed;
    GroupHeader header;
    if (ReadGroupHeader(stream, &header) != Read::kOk) return kContactDbReadFailed;
    if (header.used(group_key)) header.set_count(header.count() - 1);
    header.set_used(group_key, false);
    GroupRecord group;
    if (ReadGroupRecord(stream, group_key, &group) != Read::kOk) return kContactDbReadFailed;
    std::vector<int> members;
    for (int place = 0; place < kMaxMembers; ++place) {
      if (group.member(place) != 0) members.push_back(group.member(place));
    }
    const int written = WriteGroup(stream, &header, group_key, GroupRecord());
    if (written != kContactDbOk) return written;
    stream.Close();
    return ClearGroupFlags(stream, members, group_key);
  });
}

// The number of groups of the open group file. Count, -8, -10.
MFD_EXPORT int GetGroupCount() {
  return Guarded([](Database& db) {
    GroupHeader header;
    if (ReadGroupHeader(db.stream, &header) != Read::kOk) return kContactDbReadFailed;
    const int count = header.count();
    return count >= 0 && count <= kMaxGroups ? count : kContactDbReadFailed;
  });
}

// The number of members of group `group_key` of the open group file.
// Count, -8, -10.
MFD_EXPORT int GetFirstContact(int group_key) {
  return Guarded([&](Database& db) {
    if (!IsGroupKey(group_key)) return kContactDbReadFailed;
    GroupRecord group;
    if (ReadGroupRecord(db.stream, group_key, &group) != Read::kOk) return kContactDbReadFailed;
    return group.MemberCount();
  });
}

// The furigana (65 bytes), the group code (8 bytes as two words) and the
// member ids (packed to the front of 400 places; the rest untouched) of group
// `group_key` of the open group file. 1, -8, -10.
MFD_EXPORT int GetNextContact(int group_key, int* member_ids, char* furigana, int* group_code) {
  return Guarded([&](Database& db) {
    if (member_ids == nullptr || furigana == nullptr || group_code == nullptr) {
      return kContactDbNoMemory;
    }
    if (!IsGroupKey(group_key)) return kContactDbReadFailed;
    GroupRecord group;
    if (ReadGroupRecord(db.stream, group_key, &group) != Read::kOk) return kContactDbReadFailed;
    CopyField(ProcessCodePage(), furigana, group.Text(group_field::kFurigana),
              group_field::kFurigana.size);
    std::memcpy(group_code, group.Text(group_field::kCode), group_field::kCode.size);
    int packed = 0;
    for (int place = 0; place < kMaxMembers; ++place) {
      if (group.member(place) != 0) member_ids[packed++] = group.member(place);
    }
    return kContactDbOk;
  });
}

// The number of contacts of the open contact file. Count, -7 (empty file),
// -8, -10.
MFD_EXPORT int GetContactCount() {
  return Guarded([](Database& db) {
    ContactHeader header;
    const Read read = ReadContactHeader(db.stream, &header);
    if (read == Read::kEnd) return kContactDbEmpty;
    if (read != Read::kOk) return kContactDbReadFailed;
    const int count = header.count();
    return count >= 0 && count <= kMaxContacts ? count : kContactDbReadFailed;
  });
}

// Delivers, one per call, the contacts whose first name, first fax number and
// e-mail address equal the given texts (null: not compared), ignoring the
// case of single-byte letters. The texts are taken at the start of a search
// and kept in `result`. 1 after a hit, 0 at the end, -8.
MFD_EXPORT int FindByPerson(const char* name, const char* fax_number, const char* email_address,
                 ContactSearchResult* result, const char* contact_file) {
  return Guarded([&](Database& db) {
    if (result == nullptr) return kContactDbNoMemory;
    const UINT code_page = ProcessCodePage();
    const bool search_under_way = db.find_by_person_index != 0;
    if (!search_under_way) {
      db.find_by_person_mode =
          ChoosePersonMode(name != nullptr, fax_number != nullptr, email_address != nullptr);
      if (db.find_by_person_mode == 0) return kContactDbEnd;
      if (name != nullptr) {
        CopyTextToField(code_page, result->first_name, sizeof(result->first_name), name);
      }
      if (fax_number != nullptr) {
        CopyTextToField(code_page, result->fax_number, sizeof(result->fax_number), fax_number);
      }
      if (email_address != nullptr) {
        CopyTextToField(code_page, result->email_address, sizeof(result->email_address),
                        email_address);
      }
    }
    const int mode = db.find_by_person_mode;
    const Read read = WalkContacts(db.stream, db.walk_buffer, &db.find_by_person_index,
                                   [&](const ContactRecordView& record, int id) {
      if (!record.in_use() || !MatchesPerson(code_page, mode, *result, record)) return false;
      record.ToSearchResult(code_page, id, false, result);
      return true;
    });
    const bool hit = read == Read::kOk;
    if (!hit) {
      db.find_by_person_index = 0;
      db.find_by_person_mode = 0;
    }
    if (result->contact_id != 0) {
      FillGroupsOfContact(db.search_groups, code_page, contact_file, search_under_way, result);
    }
    return hit ? kContactDbOk : kContactDbEnd;
  });
}

// Delivers, one per call, the name (65 bytes) and key of the next group of
// the open group file. 1, 0 at the end (the walk starts over), -8.
MFD_EXPORT int GetGroupName(char* name, int* group_key) {
  return Guarded([&](Database& db) {
    if (name == nullptr || group_key == nullptr) return kContactDbNoMemory;
    const bool found = WalkGroups(db.stream, &db.group_name_index, [&](const GroupRecord& group) {
      CopyField(ProcessCodePage(), name, group.Text(group_field::kName), group_field::kName.size);
      *group_key = group.key();
      return true;
    });
    if (found) return kContactDbOk;
    db.group_name_index = 0;
    return kContactDbEnd;
  });
}

// Delivers, one per call, the next used contact slot of the open contact file
// into `entry`. The contact id; -7 when none is left (the walk starts over),
// -8, -10.
MFD_EXPORT int PopulateContact(ContactEntry* entry) {
  return Guarded([&](Database& db) {
    if (entry == nullptr) return kContactDbNoMemory;
    ContactHeader header;
    const Read read = ReadContactHeader(db.stream, &header);
    if (read != Read::kOk) {
      db.populate_slot = 0;
      return read == Read::kEnd ? kContactDbEmpty : kContactDbReadFailed;
    }
    int id = db.populate_slot + 1;
    while (id <= kMaxContacts && !header.used(id)) ++id;
    if (id > kMaxContacts) {
      db.populate_slot = 0;
      return kContactDbEmpty;
    }
    ContactRecord record;
    if (ReadContactRecord(db.stream, id, &record) != Read::kOk) {
      // A walk cut short starts over, or the next book's walk would skip
      // its first contacts.
      db.populate_slot = 0;
      return kContactDbReadFailed;
    }
    db.populate_slot = id;
    record.ToEntry(ProcessCodePage(), id, entry);
    return id;
  });
}

// The lowest free group key of the open group file (1 for an empty file),
// without taking it. Key, -2 when all 200 are used, -8.
MFD_EXPORT int RetriveNewGroupKey() {
  return Guarded([](Database& db) {
    GroupHeader header;  // a failed read leaves it empty
    (void)ReadGroupHeader(db.stream, &header);
    const int key = header.FirstFreeKey();
    if (header.count() == kMaxGroups || key == 0) return kContactDbGroupsFull;
    return key;
  });
}

// Delivers, one per call, the next used contact that is in no group.
// 1, 0 at the end (the walk starts over), -8 (also a failed read).
MFD_EXPORT int RetriveOneTouchId(ContactEntry* entry) {
  return Guarded([&](Database& db) {
    return NextOneTouch(db, &db.one_touch_index, entry,
                        [](const ContactRecordView& record) { return !record.group_flag(); });
  });
}

// Delivers, one per call, the next used contact that has a one-touch id.
// 1, 0 at the end (the walk starts over), -8 (also a failed read).
MFD_EXPORT int RetrivePublicOneTouchId(ContactEntry* entry) {
  return Guarded([&](Database& db) {
    return NextOneTouch(db, &db.public_one_touch_index, entry,
                        [](const ContactRecordView& record) { return record.one_touch_flag(); });
  });
}

// Delivers, one per call, the next contact that satisfies the first `count`
// criteria of the list; deleted records never match. 1 after a hit, 0 at the
// end, -8 when the language library cannot be loaded (its field names are
// read at the start of a search and kept until its end).
MFD_EXPORT int FindDetailContact(SearchCriterion* first, int count, ContactSearchResult* result,
                      const char* contact_file) {
  return Guarded([&](Database& db) {
    if (result == nullptr) return kContactDbNoMemory;
    const UINT code_page = ProcessCodePage();
    const bool search_under_way = db.detail_index != 0;
    const FieldNames* names = count > 0 ? SearchFieldNames(db, code_page) : &kNoFieldNames;
    if (names == nullptr) {
      db.detail_index = 0;
      return kContactDbNoMemory;
    }
    const Read read = WalkContacts(db.stream, db.walk_buffer, &db.detail_index,
                                   [&](const ContactRecordView& record, int id) {
      if (!record.in_use() || !MatchesCriteria(code_page, first, count, *names, record)) {
        return false;
      }
      record.ToSearchResult(code_page, id, true, result);
      return true;
    });
    const bool hit = read == Read::kOk;
    if (!hit) db.detail_index = 0;
    if (result->contact_id != 0) {
      FillGroupsOfContact(db.search_groups, code_page, contact_file, search_under_way, result);
    }
    return hit ? kContactDbOk : kContactDbEnd;
  });
}

// Removes `contact_id` from every group of the open group file (open for
// writing); its group flag stays. 1, -8, -9 (the first failed write).
MFD_EXPORT int DeleteFromGroup(int contact_id) {
  return Guarded([&](Database& db) {
    if (!IsContactId(contact_id)) return kContactDbNoMemory;
    BookStream& stream = db.stream;
    BookLock lock;
    if (!LockOpenFile(stream, &lock)) return kContactDbWriteFailed;
    int result = kContactDbOk;
    int index = 0;
    WalkGroups(stream, &index, [&](const GroupRecord& group) {
      GroupRecord changed = group;
      for (int place = 0; place < kMaxMembers; ++place) {
        if (changed.member(place) == contact_id) changed.set_member(place, 0);
      }
      if (!stream.WriteAt(GroupRecordOffset(group.key()), changed.bytes()) || !stream.Flush()) {
        result = kContactDbWriteFailed;
        return true;
      }
      return false;
    });
    return result;
  });
}

// Copies group `source_key` of the book of `source_group_file`, with its
// members, into the default book as group `new_key` (made beforehand with
// AddNewGroup mode 5; the stream must be closed). 1, 0, -3, -8, -9, -10; the
// first failure is reported, and the group record is written only when every
// member could be stored.
MFD_EXPORT int GroupPaste(int source_key, const char* source_group_file, int new_key) {
  return Guarded([&](Database& db) {
    if (!IsGroupKey(source_key)) return kContactDbReadFailed;
    if (!IsGroupKey(new_key)) return kContactDbWriteFailed;
    const char* source_contact_file =
        source_group_file != nullptr ? PartnerFile(source_group_file) : nullptr;
    if (source_contact_file == nullptr) return kContactDbEnd;

    GroupRecord group;
    {
      BookStream local;
      if (!OpenBookFile(local, source_group_file, 'w')) return kContactDbEnd;
      if (ReadGroupRecord(local, source_key, &group) != Read::kOk) return kContactDbReadFailed;
    }
    BookStream source;
    if (!OpenBookFile(source, source_contact_file, 'r')) return kContactDbEnd;
    BookStream& stream = db.stream;
    if (!OpenBookFile(stream, kDefaultContactFile, 'w')) return kContactDbEnd;

    int result = kContactDbOk;
    for (int place = 0; place < kMaxMembers; ++place) {
      const int member = group.member(place);
      if (member == 0) continue;
      ContactRecord record;
      source.ClearState();  // one unreadable member must not hide the others
      if (!IsContactId(member) || ReadContactRecord(source, member, &record) != Read::kOk ||
          !record.in_use()) {
        group.set_member(place, 0);
        continue;
      }
      record.set_in_use(true);
      int id = 0;
      const int stored = StoreInFreeSlot(stream, &record, &id);
      if (id != 0) group.set_member(place, id);
      if (stored != kContactDbOk && result == kContactDbOk) result = stored;
    }
    source.Close();
    stream.Close();
    if (result != kContactDbOk) return result;

    if (!OpenBookFile(stream, kDefaultGroupFile, 'w')) return kContactDbEnd;
    group.set_key(new_key);
    result = WriteGroup(stream, nullptr, new_key, group);
    stream.Close();
    return result;
  });
}

}  // extern "C"
