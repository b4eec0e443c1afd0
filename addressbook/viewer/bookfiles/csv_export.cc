/*
 * Builds a book's CSV text in memory and writes it to disk only after the last record has
 * succeeded. ExportCsvFile checks the contactdb.so exports, then CsvBookExport counts the lines
 * for the progress range, walks the contacts and after them the groups. Each pass opens and closes
 * the one contactdb stream itself, so no step may start while another still holds it. When a
 * writing step returns false, `result` already says how the export ended.
 */
#include "addressbook/viewer/bookfiles/csv_export.h"

#include <array>
#include <optional>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/bookfiles/csv_records.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/private_file.h"

namespace mfd::bookview {
namespace {


BookFileMessage Error(int id) { return {id, MessageKind::kError}; }

struct ExportExports {
  explicit ExportExports(const contactdb::ContactDbBinding& db)
      : populate(db.Get<PopulateContactFn>("PopulateContact")),
        first_contact(db.Get<GetFirstContactFn>("GetFirstContact")),
        next_contact(db.Get<GetNextContactFn>("GetNextContact")),
        group_count(db.Get<GetGroupCountFn>("GetGroupCount")) {}

  // Must hold before CsvBookExport runs, which calls through these pointers without checking them
  // again.
  bool complete() const {
    return populate != nullptr && first_contact != nullptr && next_contact != nullptr &&
           group_count != nullptr;
  }

  PopulateContactFn populate;
  GetFirstContactFn first_contact;
  GetNextContactFn next_contact;
  GetGroupCountFn group_count;
};

// The ids start zeroed because WriteGroups takes the first zero as the end of the list; a group
// that fills the array ends with the array.
struct GroupMembers {
  std::array<int, kContactDbMaxMembers> ids{};
  char furigana[65] = {};
  int count = 0;
};

// Good for one Run(): the text is moved out and the line count is not reset. The binding, book,
// observer and cancel flag are held by reference and must outlive the object.
class CsvBookExport {
 public:
  CsvBookExport(const contactdb::ContactDbBinding& db, const CsvExportBook& book,
                const CsvExportObserver& observer, const std::atomic<bool>& cancel)
      : db_(db), exports_(db), book_(book), observer_(observer), cancel_(cancel),
        code_page_(ansitext::ProcessCodePage()) {}

  // The file's text (LF line ends), or nullopt with `result` saying why.
  std::optional<std::string> Run(CsvExportResult& result) {
    // A separate pass over the book, so that the range is known before the first line is reported.
    // The header is not part of the total.
    std::optional<int> total = CountLines();
    if (!total) {
      Fail(result, kMsgFileAccess);
      return std::nullopt;
    }
    if (observer_.set_range) observer_.set_range(static_cast<std::uint32_t>(*total));
    if (observer_.set_position) observer_.set_position(0);
    text_ = CsvHeaderLine();
    if (!WriteContacts(result) || !WriteGroups(result)) return std::nullopt;
    result.lines = lines_;
    return std::move(text_);
  }

 private:
  bool HasGroups() const { return book_.book_index != 4; }
  bool GroupsCounted() const { return book_.book_index == 0 || book_.book_index == 1; }

  // Returns false so that a writing step can record the failure and stop in one statement.
  static bool Fail(CsvExportResult& result, int message) {
    result.end = CsvExportEnd::kFailed;
    result.messages.push_back(Error(message));
    return false;
  }

  // The contacts (a walk to its end) and, for books 0 and 1, the group
  // records; nullopt when a book file cannot be read.
  std::optional<int> CountLines() {
    if (!db_.OpenWithRetry(book_.files.contact_file, 'r')) return std::nullopt;
    ContactEntry entry{};
    int contacts = 0;
    int walked = 0;
    while ((walked = exports_.populate(&entry)) > 0) ++contacts;
    db_.Close();
    // A positive value means one more contact and kContactDbEmpty the regular end; anything else
    // is a read failure, not a shorter book.
    if (walked != kContactDbEmpty) return std::nullopt;
    if (!GroupsCounted()) return contacts;
    if (!db_.OpenWithRetry(book_.files.group_file, 'r')) return std::nullopt;
    int groups = 0;
    for (const BookGroup& group : book_.groups) {
      const int members = exports_.first_contact(group.key);
      // An empty group still takes a record of its own: groups of 3, 0 and 2 members count as 3 +
      // 1 + 2 = 6 lines.
      groups += members > 0 ? members : 1;
    }
    db_.Close();
    return contacts + groups;
  }

  // True to go on; false after a cancel.
  bool LineDone(CsvExportResult& result) {
    ++lines_;
    if (observer_.set_position) observer_.set_position(static_cast<std::uint32_t>(lines_));
    // Polled after the line is counted, so a cancel seen at the very last line still drops the
    // whole text.
    if (!cancel_.load()) return true;
    result.end = CsvExportEnd::kCancelled;
    return false;
  }

  bool WriteContacts(CsvExportResult& result) {
    if (!db_.OpenWithRetry(book_.files.contact_file, 'r')) return Fail(result, kMsgFileAccess);
    ContactEntry entry{};
    int walked = 0;
    while ((walked = exports_.populate(&entry)) > 0) {
      // Changed in the local entry only, before it is formatted: the record carries these values
      // whatever the book holds. Books 0 and 1 keep their own use_sub_add_sid.
      entry.use_device_settings = 0;
      if (book_.book_index >= 2) entry.use_sub_add_sid = 1;
      text_ += CsvContactLine(code_page_, entry);
      if (!LineDone(result)) {
        // A cancel leaves the walk early, so the stream has to be closed here as well.
        db_.Close();
        return false;
      }
    }
    db_.Close();
    if (walked != kContactDbEmpty) return Fail(result, kMsgFileAccess);
    return true;
  }

  // The count and the ids come from two calls under one open of the group file. The stream is
  // closed before either is judged, so a failure leaves nothing open; a count of 0 is a valid
  // answer.
  std::optional<GroupMembers> ReadMembers(int key) {
    if (!db_.OpenWithRetry(book_.files.group_file, 'r')) return std::nullopt;
    GroupMembers members;
    int code[2] = {};
    members.count = exports_.first_contact(key);
    const int read = exports_.next_contact(key, members.ids.data(), members.furigana, code);
    db_.Close();
    if (members.count < 0 || read != kContactDbOk) return std::nullopt;
    return members;
  }

  bool WriteGroups(CsvExportResult& result) {
    if (!HasGroups()) return true;
    for (const BookGroup& group : book_.groups) {
      const std::optional<GroupMembers> members = ReadMembers(group.key);
      if (!members) return Fail(result, kMsgFileAccess);
      // Bounded by the size of the array, so the text cannot run past it.
      const std::string_view furigana =
          ansitext::BoundedText(code_page_, members->furigana, sizeof members->furigana);
      if (members->count == 0) {
        text_ += CsvEmptyGroupLine(group.name, group.key, furigana);
        if (!LineDone(result)) return false;
        continue;
      }
      for (int id : members->ids) {
        if (id == 0) break;
        text_ += CsvGroupMemberLine(group.name, group.key, id, furigana);
        if (!LineDone(result)) return false;
      }
    }
    return true;
  }

  const contactdb::ContactDbBinding& db_;
  ExportExports exports_;
  const CsvExportBook& book_;
  const CsvExportObserver& observer_;
  const std::atomic<bool>& cancel_;
  UINT code_page_;
  std::string text_;
  int lines_ = 0;
};

}  // namespace

// Counts bytes, not characters: 253 pass, 254 are refused.
bool IsExportPathTooLong(std::string_view path) { return path.size() > kExportPathLimit; }

CsvExportResult ExportCsvFile(const std::filesystem::path& target, const CsvExportBook& book,
                              const CsvExportObserver& observer,
                              const std::atomic<bool>& cancel) {
  CsvExportResult result;
  const contactdb::ContactDbBinding db;
  // This ExportExports serves the check alone; CsvBookExport binds its own set. `result` starts
  // out as kFailed, so only the message is added.
  if (!db.HasOpenClose() || !ExportExports(db).complete()) {
    result.messages.push_back(Error(kMsgNoMemory));
    return result;
  }
  std::optional<std::string> text = CsvBookExport(db, book, observer, cancel).Run(result);
  if (!text) return result;
  // Records are joined with LF and get their CR LF ends only here. If the write fails, `lines`
  // still tells how many were built.
  if (!win32::WritePrivateFile(target.string(), ToCrLfText(*text))) {
    result.end = CsvExportEnd::kFailed;
    result.messages.push_back(Error(kMsgFileAccess));
    return result;
  }
  result.end = CsvExportEnd::kWritten;
  return result;
}

}  // namespace mfd::bookview
