// The CSV export of the address viewer: one book written to a CSV file in
// the full layout (csv_records.h): the header, a record per contact in
// ascending contact id, then the groups in the order the viewer's tree
// shows them, a record per member (or one for a group without members).
//
// The export runs on the viewer's worker thread; the caller keeps every
// other user of contactdb.so away meanwhile. The file holds the contacts'
// fax passwords, so it is written whole at the end as the user's own
// private file (mode 0600, a temporary name renamed over the chosen path):
// a cancel or a failure leaves no new file and an existing one untouched.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/viewer/bookfiles/book_file_messages.h"
#include "addressbook/viewer/bookfiles/import_book_swap.h"

namespace mfd::bookview {

// Paths longer than this many bytes are refused by the export's file choice.
inline constexpr std::size_t kExportPathLimit = 253;
bool IsExportPathTooLong(std::string_view path);

struct BookGroup {
  std::string name;  // as the tree shows it
  int key = 0;
};

// Which book: its files and its index in the viewer's table of books (0 the
// private book, 1 the device book, 2 the messaging book, 3 the Windows
// address book, 4 the search results, which have no groups).
struct CsvExportBook {
  BookFileNames files;
  int book_index = 0;
  std::vector<BookGroup> groups;  // the book's groups in tree order
};

struct CsvExportObserver {
  // The number of lines after the header (the contacts and, for books 0 and
  // 1, one line per member or empty group), then the lines written so far.
  std::function<void(std::uint32_t total)> set_range;
  std::function<void(std::uint32_t position)> set_position;
};

enum class CsvExportEnd { kWritten, kCancelled, kFailed };

struct CsvExportResult {
  CsvExportEnd end = CsvExportEnd::kFailed;
  BookFileMessages messages;  // none when written or cancelled
  int lines = 0;              // lines after the header
};

// The cancel flag is polled after every line.
CsvExportResult ExportCsvFile(const std::filesystem::path& target, const CsvExportBook& book,
                              const CsvExportObserver& observer,
                              const std::atomic<bool>& cancel);

}  // namespace mfd::bookview
