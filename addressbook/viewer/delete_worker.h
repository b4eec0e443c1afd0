// The Delete command's worker: deletes the selected contacts from the
// private book (and from every private group) or from the search book, or
// removes members from a private group, one id at a time in ascending order
// through contactdb.so, polling the Deleting box's Cancel after each id and
// telling the box the progress. It touches no window but the box, and that
// only by posted messages; the main window stays disabled while it runs, so
// nothing else uses contactdb.so's single stream meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/bookapi/contactdb_binding.h"

namespace mfd::bookview {

class CDeletingDlg;
class CAddressViewerDlg;

// Where contacts are deleted from.
enum DeleteMode : std::int32_t {
  kDeleteFromPrivate = 0,  // the private book, or a private group's members
  kDeleteFromSearch = 4,   // the search book
};

// What the Delete command hands to its worker, which owns it from its start.
struct DeleteJob {
  std::vector<std::int32_t> ids;  // the selected rows' contact ids, in list order
  std::size_t position = 0;       // index in ids of the id being deleted
  std::int32_t group_key = 0;     // private group whose members go; 0 deletes contacts
  CDeletingDlg* box = nullptr;
  CAddressViewerDlg* owner = nullptr;
  std::int32_t mode = kDeleteFromPrivate;
  std::string contact_file;  // the book's contact file (148 or 156)
  std::string group_file;    // the private group file (149)
  int total = 0;             // the progress text's total
};

// How a deletion ended.
struct DeleteOutcome {
  int exit_code = 0;   // 1 when cancelled
  int error_text = 0;  // language text to show (0 none, kNoLanguageText: the library)
  int done = 0;        // ids handled
  bool libraries_missing = false;  // nothing ran
};
inline constexpr int kNoLanguageText = -1;

// The exports the worker needs are there.
bool HasDeleteWorkerExports(const contactdb::ContactDbBinding& db);

// The deletions of `job` through `db`: `cancelled` is polled after each id,
// `progress` is told the ids done after each. The ids are sorted. Ids done
// stay deleted whatever the end.
DeleteOutcome DeleteEntries(const contactdb::ContactDbBinding& db, DeleteJob& job,
                            const std::function<bool()>& cancelled, const std::function<void(int done)>& progress);

// The worker's body: binds the language library and contactdb.so, deletes,
// shows the progress (text 168 with the ids done and the job's total) in
// the job's box, and frees the job.
DeleteOutcome DeleteEntriesThread(std::unique_ptr<DeleteJob> job);

// Text 168's format with its two integer conversions replaced by `done`
// and `total`; the format is data, never handed to printf.
std::string ProgressText(const std::string& format, int done, int total);

}  // namespace mfd::bookview
