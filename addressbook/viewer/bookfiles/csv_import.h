// The CSV import of the address viewer: a CSV file in one of the layouts of
// csv_layout.h read into the import book, replacing it.
//
// The import runs on the viewer's worker thread; the caller keeps every
// other user of contactdb.so away meanwhile (it has one stream per process).
// The records are stored through contactdb.so, bound by name, into a fresh
// book under temporary names (import_book_swap.h), each contact and each
// membership with its own Open / Close. The new book replaces the import
// book when the import ends: completed, cancelled, or stopped by a limit
// (2,000 contacts, 400 members, 200 groups), with what was stored so far.
// A refused layout, a format error, an unreadable file or a failed store
// leave the old import book untouched. An empty file gives an empty book.
//
// Full and counted layouts bring groups: a group record's key is mapped to a
// new key on its first appearance (later records of the key add members
// only), and its member key to the contact that the last contact record with
// that Contact Key became. A contact without a first or last name, with a
// blank one, or without fax number and e-mail address is skipped.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/book_file_messages.h"
#include "addressbook/viewer/bookfiles/import_book_swap.h"

namespace mfd::bookview {

struct CsvImportObserver {
  // The progress range, set once before the records are read, and the
  // position after each piece of the file in which a record ended; both the
  // file's byte counts shifted right so that the range fits 16 bits.
  std::function<void(std::uint32_t range)> set_range;
  std::function<void(std::uint32_t position)> set_position;
  // A group was created in the new book (name as stored, new key).
  std::function<void(const std::string& name, int key)> group_created;
};

enum class CsvImportEnd {
  kEmptyFile,    // nothing read: the import book is now empty
  kCompleted,
  kCancelled,    // what was stored before the cancel replaced the book
  kLimit,        // stopped at a limit; what was stored replaced the book
  kFormatError,  // 235: the old book kept
  kFailed,       // the file or a book file unusable, a store failed: the old book kept
};

struct CsvImportResult {
  CsvImportEnd end = CsvImportEnd::kFailed;
  BookFileMessages messages;  // in the order to show; none on success
  int contacts_stored = 0;
  int groups_created = 0;
  int members_added = 0;
  // Records stored with characters the book's code page lacks (as "?"),
  // by their names as the file spells them, in file order; a warning names
  // the first few.
  std::vector<std::string> lossy_names;
};

// Imports `csv_file` into the import book `book` of the book folder. The
// cancel flag is polled after each piece of the file (at most 4,094 bytes).
CsvImportResult ImportCsvFile(const std::filesystem::path& csv_file, const BookFileNames& book,
                              const CsvImportObserver& observer,
                              const std::atomic<bool>& cancel);

// True when the part of the file name after its last point is exactly
// `extension` (case-sensitive: "CSV" is not "csv").
bool HasExactExtension(const std::filesystem::path& file, std::string_view extension);

}  // namespace mfd::bookview
