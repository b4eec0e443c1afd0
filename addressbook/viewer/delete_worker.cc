/*
 * Carries out a contact deletion on the worker thread. The thread body binds the language library
 * and contactdb.so, then hands the job to a loop that reaches the box only through two callbacks,
 * one asking about Cancel and one reporting progress. The job's group key picks one of two paths,
 * which differ in the files they open around each id. Failures go back as text ids in the outcome,
 * for the window's thread to show.
 */
#include "addressbook/viewer/delete_worker.h"

#include <algorithm>

#include "addressbook/viewer/deleting_dlg.h"
#include "addressbook/viewer/viewer_ids.h"
#include "addressbook/viewer/viewer_language.h"
#include "platform/win32/resource.h"

namespace mfd::bookview {
namespace {

// Leaves libraries_missing false, so EndDeletion still refreshes the tree node: ids before the
// failure may already be gone.
DeleteOutcome Failed(int text, int done = 0) { return DeleteOutcome{0, text, done, false}; }

}  // namespace

bool HasDeleteWorkerExports(const contactdb::ContactDbBinding& db) {
  return db.HasOpenClose() && db.Get<DeleteContactFn>("DeleteContact") != nullptr &&
         db.Get<DeleteFromGroupFn>("DeleteFromGroup") != nullptr;
}

// With done 3 and total 10, "%d of %d" gives "3 of 10" and "%%" gives one percent sign. A third
// conversion, or one with a width such as "%5d", is copied unchanged.
std::string ProgressText(const std::string& format, int done, int total) {
  const int numbers[] = {done, total};
  std::size_t next = 0;
  std::string text;
  for (std::size_t at = 0; at < format.size(); ++at) {
    const char c = format[at];
    if (c == '%' && at + 1 < format.size()) {
      const char conversion = format[at + 1];
      if (conversion == '%') {
        text += '%';
        ++at;
        continue;
      }
      if ((conversion == 'd' || conversion == 'i' || conversion == 'u') && next < 2) {
        text += std::to_string(numbers[next++]);
        ++at;
        continue;
      }
    }
    text += c;
  }
  return text;
}

DeleteOutcome DeleteEntries(const contactdb::ContactDbBinding& db, DeleteJob& job,
                            const std::function<bool()>& cancelled, const std::function<void(int done)>& progress) {
  const auto delete_contact = db.Get<DeleteContactFn>("DeleteContact");
  const auto delete_from_group = db.Get<DeleteFromGroupFn>("DeleteFromGroup");
  std::ranges::sort(job.ids);
  DeleteOutcome outcome;
  if (job.group_key != 0) {
    // The library leaves another file open when the contact's last group
    // goes: the group file is opened again after each id.
    if (!db.OpenWithRetry(job.group_file, 'w')) return Failed(kTextBookNotOpened);
    for (job.position = 0; job.position < job.ids.size(); ++job.position) {
      delete_contact(job.group_key, job.ids[job.position]);
      // Polled before the count goes up, so a cancelled run reports no progress for the id just
      // handled.
      if (cancelled()) {
        db.Close();
        return DeleteOutcome{1, 0, outcome.done, false};
      }
      progress(++outcome.done);
      db.Close();
      if (!db.OpenWithRetry(job.group_file, 'w')) return Failed(kTextBookNotOpened, outcome.done);
    }
    db.Close();
    return outcome;
  }
  for (job.position = 0; job.position < job.ids.size(); ++job.position) {
    const int id = job.ids[job.position];
    if (!db.OpenWithRetry(job.contact_file, 'w')) return Failed(kTextBookNotOpened, outcome.done);
    delete_contact(0, id);
    db.Close();
    // The stream holds one file at a time, so the contact file is closed before the group file
    // opens. Search book deletions leave the private groups alone.
    if (job.mode == kDeleteFromPrivate) {
      if (!db.OpenWithRetry(job.group_file, 'w')) return Failed(kTextBookNotOpened, outcome.done);
      delete_from_group(id);
      db.Close();
    }
    if (cancelled()) return DeleteOutcome{1, 0, outcome.done, false};
    progress(++outcome.done);
  }
  return outcome;
}

DeleteOutcome DeleteEntriesThread(std::unique_ptr<DeleteJob> job) {
  kvlang::LanguageLibrary language;
  if (!language) return DeleteOutcome{0, kNoLanguageText, 0, true};
  const contactdb::ContactDbBinding db;
  if (!db.loaded()) return DeleteOutcome{0, kTextNoContactDb, 0, true};
  if (!HasDeleteWorkerExports(db)) return DeleteOutcome{0, kTextNotDeleted, 0, true};
  // No box from this thread: a missing text shows the bare numbers.
  const std::string format = win32::LoadStringText(language.get(), kTextDeleteProgress).value_or("%d/%d");
  CDeletingDlg* box = job->box;
  const int total = job->total;
  // The callbacks run inside this call, so the job and the format they rely on outlive them.
  return DeleteEntries(
      db, *job, [box] { return box != nullptr && box->m_bCancel.load(); },
      [box, &format, total](int done) {
        if (box != nullptr) box->PostProgress(ProgressText(format, done, total));
      });
}

}  // namespace mfd::bookview
