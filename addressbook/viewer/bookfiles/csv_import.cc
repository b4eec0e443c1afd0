#include "addressbook/viewer/bookfiles/csv_import.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/bookfiles/chosen_file.h"
#include "addressbook/viewer/bookfiles/csv_encoding.h"
#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/csv_records.h"
#include "addressbook/viewer/bookfiles/csv_splitter.h"
#include "addressbook/viewer/bookfiles/csv_text_reader.h"
#include "common/abfiles/book_folder.h"
#include "common/ansitext/ansi_text.h"

namespace mfd::bookview {
namespace {

constexpr std::size_t kPieceLimit = 4094;
constexpr std::uint64_t kProgressLimit = 65535;
// A UTF-8 character takes at most three bytes where the code page's takes
// one: the field limit holds for the converted value.
constexpr std::size_t kUtf8FieldLimit = 3 * kCsvFieldLimit;

using KeyTable = std::vector<std::pair<std::int32_t, std::int32_t>>;

BookFileMessage Error(int id) { return {id, MessageKind::kError}; }
BookFileMessage Warning(int id) { return {id, MessageKind::kWarning}; }

// The exports the import stores with.
struct ImportExports {
  explicit ImportExports(const contactdb::ContactDbBinding& db)
      : add_contact(db.Get<AddNewContactFn>("AddNewContact")),
        new_group_key(db.Get<RetriveNewGroupKeyFn>("RetriveNewGroupKey")),
        add_group(db.Get<AddNewGroupFn>("AddNewGroup")),
        get_contact(db.Get<GetContactFn>("GetContact")) {}

  bool complete() const {
    return add_contact != nullptr && new_group_key != nullptr && add_group != nullptr &&
           get_contact != nullptr;
  }

  AddNewContactFn add_contact;
  RetriveNewGroupKeyFn new_group_key;
  AddNewGroupFn add_group;
  GetContactFn get_contact;
};

// Stores the records of one file into the new book, keeping the key tables
// and the contact-limit flag. A store that ends the import records why in
// `result` and returns false. The file stored into stays attached to
// contactdb's stream from one record to the next (a run of contacts opens
// the contact file once) and is let go at the end.
class CsvBookWriter {
 public:
  CsvBookWriter(const contactdb::ContactDbBinding& db, const BookFileNames& files,
                CsvLayout layout, bool utf8, const CsvImportObserver& observer,
                CsvImportResult& result)
      : db_(db), exports_(db), files_(files), layout_(layout), utf8_(utf8), observer_(observer),
        result_(result), code_page_(ansitext::ProcessCodePage()) {}
  ~CsvBookWriter() { Detach(); }
  CsvBookWriter(const CsvBookWriter&) = delete;
  CsvBookWriter& operator=(const CsvBookWriter&) = delete;

  // A record of a UTF-8 file is converted first; one that lost characters
  // and was stored is noted by its name.
  bool Store(const CsvRecord& read) {
    if (!utf8_) return StoreConverted(read);
    bool lossy = false;
    const CsvRecord record = CsvRecordInCodePage(read, code_page_, &lossy);
    for (const std::string& value : record.columns) {
      if (value.size() > kCsvFieldLimit) return Stop(CsvImportEnd::kFormatError, Error(kMsgCsvFormat));
    }
    const int stored_before = result_.contacts_stored + result_.groups_created;
    if (!StoreConverted(record)) return false;
    if (lossy && result_.contacts_stored + result_.groups_created > stored_before) {
      result_.lossy_names.push_back(CsvRecordName(layout_, read));
    }
    return true;
  }

  bool contact_limit() const { return contact_limit_; }

 private:
  // Opens `file` for writing unless it is attached already.
  bool Attach(const std::string& file) {
    if (attached_ == &file) return true;
    Detach();
    if (!db_.OpenWithRetry(file, 'w')) return false;
    attached_ = &file;
    return true;
  }

  // Closes the stream after Attach(), whatever file an export left it on.
  void Detach() {
    if (attached_ == nullptr) return;
    db_.Close();
    attached_ = nullptr;
  }

  bool StoreConverted(const CsvRecord& record) {
    const bool short_layout = layout_ == CsvLayout::kShort || layout_ == CsvLayout::kShortWithFurigana;
    return !short_layout && record.IsGroup() ? StoreGroup(record) : StoreContact(record);
  }

  bool Stop(CsvImportEnd end, BookFileMessage message) {
    result_.end = end;
    result_.messages.push_back(message);
    return false;
  }

  // A stop inside a group record tells of a contact limit reached before.
  bool StopGroup(CsvImportEnd end, BookFileMessage message) {
    if (contact_limit_ && message.id != kMsgContactLimit) {
      result_.messages.push_back(Warning(kMsgContactLimit));
    }
    return Stop(end, message);
  }

  bool Skipped(const ContactEntry& e) const {
    if (e.first_name[0] == '\0' && e.last_name[0] == '\0') return true;
    if (IsBlankImportText(e.first_name) || IsBlankImportText(e.last_name)) return true;
    return e.fax_number[0] == '\0' && e.email_address[0] == '\0';
  }

  bool StoreContact(const CsvRecord& record) {
    if (contact_limit_) return true;
    std::int32_t key = 0;
    ReadCsvContact(code_page_, layout_, record, &entry_, &key);
    if (Skipped(entry_)) return true;
    if (!Attach(files_.contact_file)) return Stop(CsvImportEnd::kFailed, Error(kMsgFileAccess));
    entry_.contact_id = 0;
    const int stored =
        exports_.add_contact(&entry_, 0, kAddContactStore, files_.contact_file.c_str());
    // A failure leaves the stream's state for a fresh open to clear.
    if (stored != kContactDbOk) Detach();
    if (stored == kContactDbContactsFull) {
      if (layout_ == CsvLayout::kShort || layout_ == CsvLayout::kShortWithFurigana) {
        return Stop(CsvImportEnd::kLimit, Warning(kMsgContactLimit));
      }
      contact_limit_ = true;
      return true;
    }
    if (stored < kContactDbOk || entry_.contact_id <= 0) {
      return Stop(CsvImportEnd::kFailed, Error(kMsgStoreContact));
    }
    contact_keys_.emplace_back(key, entry_.contact_id);
    ++result_.contacts_stored;
    return true;
  }

  bool StoreGroup(const CsvRecord& record) {
    const CsvGroupRecord group = ReadCsvGroup(code_page_, record);
    std::optional<std::int32_t> new_key = Lookup(group_keys_, group.key, /*last=*/false);
    if (!new_key) {
      new_key = CreateGroup(group);
      if (!new_key) return false;
    }
    if (group.member_key == 0) return true;
    const std::optional<std::int32_t> member = Lookup(contact_keys_, group.member_key, true);
    return !member || AddMember(*member, *new_key);
  }

  std::optional<std::int32_t> CreateGroup(const CsvGroupRecord& group) {
    if (!Attach(files_.group_file)) {
      StopGroup(CsvImportEnd::kFailed, Error(kMsgFileAccess));
      return std::nullopt;
    }
    const int key = exports_.new_group_key();
    if (key == kContactDbGroupsFull) {
      Detach();
      StopGroup(CsvImportEnd::kLimit, Warning(kMsgGroupLimit));
      return std::nullopt;
    }
    const char code[8] = {};
    const int created =
        key > 0 ? exports_.add_group(group.name.c_str(), key, files_.group_file.c_str(),
                                     kAddGroupCreate, group.furigana.c_str(), code)
                : kContactDbReadFailed;
    // Creating reopens the group file and leaves it open when it succeeds.
    if (created < kContactDbOk) {
      Detach();
      StopGroup(CsvImportEnd::kFailed, Error(kMsgStoreGroup));
      return std::nullopt;
    }
    ++result_.groups_created;
    if (observer_.group_created) observer_.group_created(group.name, key);
    group_keys_.emplace_back(group.key, key);
    return key;
  }

  bool AddMember(std::int32_t contact_id, std::int32_t group_key) {
    if (!Attach(files_.contact_file)) {
      return StopGroup(CsvImportEnd::kFailed, Error(kMsgFileAccess));
    }
    entry_ = ContactEntry{};
    entry_.contact_id = contact_id;
    (void)exports_.get_contact(&entry_);
    const int added = exports_.add_contact(&entry_, group_key, kAddContactToGroup,
                                           files_.contact_file.c_str());
    Detach();  // adding to a group goes through the group file and closes the stream
    if (added == kContactDbContactsFull || added == kContactDbGroupFull) {
      return StopGroup(CsvImportEnd::kLimit, Warning(kMsgContactLimit));
    }
    if (added < kContactDbOk) return StopGroup(CsvImportEnd::kFailed, Error(kMsgStoreContact));
    ++result_.members_added;
    return true;
  }

  // The value paired with `key` (the first or the last pair); 0 is never
  // looked up.
  static std::optional<std::int32_t> Lookup(const KeyTable& table, std::int32_t key, bool last) {
    if (key == 0) return std::nullopt;
    std::optional<std::int32_t> found;
    for (const auto& [file_key, value] : table) {
      if (file_key != key) continue;
      found = value;
      if (!last) break;
    }
    return found;
  }

  const contactdb::ContactDbBinding& db_;
  ImportExports exports_;
  const BookFileNames& files_;
  CsvLayout layout_;
  bool utf8_;
  const CsvImportObserver& observer_;
  CsvImportResult& result_;
  UINT code_page_;
  ContactEntry entry_{};
  KeyTable contact_keys_;
  KeyTable group_keys_;
  bool contact_limit_ = false;
  const std::string* attached_ = nullptr;  // the file of files_ open now, if any
};

int ProgressShift(std::uint64_t length) {
  int shift = 0;
  while (length > kProgressLimit) {
    length >>= 1;
    ++shift;
  }
  return shift;
}

CsvImportResult Failed(CsvImportEnd end, BookFileMessage message) {
  CsvImportResult result;
  result.end = end;
  result.messages.push_back(message);
  return result;
}

// The warning that names the records stored with characters lost.
BookFileMessage LossyNamesWarning(const std::vector<std::string>& names) {
  BookFileMessage warning = Warning(kMsgUnstorableNames);
  warning.count = static_cast<int>(names.size());
  warning.names = ListedNames(names);
  return warning;
}

// Reads the records after the first line into the swap's new book.
void ReadRecords(CsvTextReader& reader, CsvLayout layout, bool utf8, int shift,
                 const contactdb::ContactDbBinding& db, const BookFileNames& files,
                 const CsvImportObserver& observer, const std::atomic<bool>& cancel,
                 CsvImportResult& result) {
  CsvSplitter splitter(layout, utf8 ? kUtf8FieldLimit : kCsvFieldLimit);
  CsvBookWriter writer(db, files, layout, utf8, observer, result);
  bool stopped = false;
  bool any_record = false;
  std::string piece;
  while (reader.ReadPiece(kPieceLimit, piece)) {
    Result<int> ended = splitter.Split(piece, [&](const CsvRecord& record) {
      stopped = !writer.Store(record);
      return !stopped;
    });
    if (!ended.ok()) {
      result.end = CsvImportEnd::kFormatError;
      result.messages = {Error(kMsgCsvFormat)};
      return;
    }
    if (stopped) return;
    if (*ended > 0) {
      any_record = true;
      if (observer.set_position) observer.set_position(static_cast<std::uint32_t>(reader.offset() >> shift));
    }
    if (cancel.load()) {
      result.end = CsvImportEnd::kCancelled;
      return;
    }
  }
  // Empty lines at the end are no error; a record left open is.
  if (!any_record || splitter.HasOpenRecord()) {
    result.end = CsvImportEnd::kFormatError;
    result.messages = {Error(kMsgCsvFormat)};
    return;
  }
  result.end = CsvImportEnd::kCompleted;
  if (layout == CsvLayout::kFull && writer.contact_limit()) {
    result.messages.push_back(Warning(kMsgContactLimit));
  }
}

}  // namespace

bool HasExactExtension(const std::filesystem::path& file, std::string_view extension) {
  const std::string name = file.filename().string();
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && std::string_view(name).substr(dot + 1) == extension;
}

CsvImportResult ImportCsvFile(const std::filesystem::path& csv_file, const BookFileNames& book,
                              const CsvImportObserver& observer,
                              const std::atomic<bool>& cancel) {
  const std::optional<std::filesystem::path> folder = abfiles::OwnBookFolder();
  if (!folder) return Failed(CsvImportEnd::kFailed, Error(kMsgNoProfileFolder));
  const contactdb::ContactDbBinding db;
  if (!db.HasOpenClose() || !ImportExports(db).complete()) {
    return Failed(CsvImportEnd::kFailed, Error(kMsgNoMemory));
  }
  const std::optional<std::string> file = ReadChosenFile(csv_file);
  if (!file) return Failed(CsvImportEnd::kFailed, Error(kMsgFileAccess));
  const CsvText text = ReadCsvText(*file);
  const std::string& bytes = text.bytes;
  const int shift = ProgressShift(bytes.size());
  if (observer.set_range) observer.set_range(static_cast<std::uint32_t>(bytes.size() >> shift));
  if (observer.set_position) observer.set_position(0);

  ImportBookSwap swap(*folder, book);
  CsvTextReader reader(bytes);
  std::string first_line;
  if (!reader.ReadPiece(kCsvFirstLineLimit, first_line)) {
    CsvImportResult result;
    result.end = CsvImportEnd::kEmptyFile;
    if (!swap.Commit()) result.messages.push_back(Error(kMsgFileAccess));
    return result;
  }
  const std::optional<CsvLayout> layout = RecognizeCsvLayout(first_line);
  if (!layout) return Failed(CsvImportEnd::kFormatError, Error(kMsgCsvFormat));

  CsvImportResult result;
  ReadRecords(reader, *layout, text.utf8, shift, db, swap.temporary(), observer, cancel, result);
  const bool replaces = result.end == CsvImportEnd::kCompleted ||
                        result.end == CsvImportEnd::kCancelled ||
                        result.end == CsvImportEnd::kLimit;
  if (!replaces) {
    swap.Discard();
    result.lossy_names.clear();
  } else if (!swap.Commit()) {
    result.end = CsvImportEnd::kFailed;
    result.messages.push_back(Error(kMsgFileAccess));
  } else if (!result.lossy_names.empty()) {
    result.messages.insert(result.messages.begin(), LossyNamesWarning(result.lossy_names));
  }
  return result;
}

}  // namespace mfd::bookview
