// The viewer's Delete at the books' limits: every contact of a full private
// book (2,000, each a member of one of its 200 groups of ten) deleted by
// the delete worker's loop through contactdb.so, bound by name as the
// viewer binds it, after the picks of 400 of them were dropped from the
// selection files, held in memory and saved once as the command does.
//
//   build/default/bin/bookview_picks_bench --benchmark_filter=Delete
//
// Target: within 5 s.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/viewer/contactlist/selection_bookkeeping.h"
#include "addressbook/viewer/delete_worker.h"
#include "bench/scratch_profile.h"
#include "common/abfiles/selection_files.h"
#include "common/bookapi/contactdb_binding.h"

// Named apart from the picks' file: the program's sources compile as one unit.
namespace delete_bench {

namespace fs = std::filesystem;
using namespace mfd::bookview;
using mfd::abfiles::SelectionFile;
using mfd::abfiles::SelectionFileKind;

constexpr int kContacts = 2000;
constexpr int kGroups = 200;
constexpr int kPicks = 400;
constexpr char kSectionFormat[] = "Entry %d";

const BookFiles kPrivate{"Private Address Book", "KVConDB", "KVGrpDB"};

fs::path BookFolder() { return fs::path(getenv("HOME")) / "bookview"; }

// The program's other cases keep their own books and picks in the same
// profile: they are put aside while this one runs and come back after it.
class SetAside {
 public:
  SetAside() {
    for (const fs::path& path : Paths()) {
      std::error_code ignored;
      fs::rename(path, Aside(path), ignored);
    }
  }
  ~SetAside() {
    for (const fs::path& path : Paths()) {
      std::error_code ignored;
      fs::remove(path, ignored);
      fs::rename(Aside(path), path, ignored);
    }
  }
  SetAside(const SetAside&) = delete;
  SetAside& operator=(const SetAside&) = delete;

 private:
  static std::vector<fs::path> Paths() {
    return {BookFolder() / kPrivate.contact_file, BookFolder() / kPrivate.group_file,
            mfd::abfiles::SelectionFilePath(SelectionFileKind::kContactPicks),
            mfd::abfiles::SelectionFilePath(SelectionFileKind::kGroupStates)};
  }
  static fs::path Aside(const fs::path& path) { return path.string() + ".aside"; }
};

// The full book, kept beside it; each round starts from a copy.
void BuildBook(const mfd::contactdb::ContactDbBinding& db) {
  auto add_group = db.Get<AddNewGroupFn>("AddNewGroup");
  auto add_contact = db.Get<AddNewContactFn>("AddNewContact");
  if (add_group == nullptr || add_contact == nullptr) std::abort();
  const char code[8] = {};
  for (int key = 1; key <= kGroups; ++key) {
    db.OpenWithRetry(kPrivate.group_file, 'w');
    add_group(("Group " + std::to_string(key)).c_str(), key, kPrivate.group_file.c_str(), kAddGroupCreate, "", code);
    db.Close();
  }
  for (int i = 1; i <= kContacts; ++i) {
    ContactEntry entry{};
    std::snprintf(entry.first_name, sizeof(entry.first_name), "First%d", i);
    std::snprintf(entry.fax_number, sizeof(entry.fax_number), "0311%d", i);
    db.OpenWithRetry(kPrivate.contact_file, 'w');
    add_contact(&entry, (i - 1) % kGroups + 1, kAddContactStore, kPrivate.contact_file.c_str());
    db.Close();
  }
  for (const std::string& file : {kPrivate.contact_file, kPrivate.group_file}) {
    fs::copy_file(BookFolder() / file, BookFolder() / (file + ".full"), fs::copy_options::overwrite_existing);
  }
}

void RestoreBook() {
  for (const std::string& file : {kPrivate.contact_file, kPrivate.group_file}) {
    fs::copy_file(BookFolder() / (file + ".full"), BookFolder() / file, fs::copy_options::overwrite_existing);
  }
}

// 400 picks of the book's contacts, every fifth contact.
void WritePicks() {
  SelectionFile picks(SelectionFileKind::kContactPicks, kSectionFormat);
  for (int i = 0; i < kPicks; ++i) {
    const int id = i * (kContacts / kPicks) + 1;
    mfd::abfiles::ContactPick pick{id, kPrivate.name, 2, "", 0, kPrivate.contact_file, 0};
    (void)picks.WriteContact(i, pick, mfd::abfiles::PickWriter::kViewer);
  }
  (void)picks.Save();
  (void)SelectionFile(SelectionFileKind::kGroupStates, kSectionFormat).Save();
}

int CountContacts(const mfd::contactdb::ContactDbBinding& db) {
  db.OpenWithRetry(kPrivate.contact_file, 'r');
  const int n = db.Get<GetContactCountFn>("GetContactCount")();
  db.Close();
  return n;
}

void BM_DeleteFullBook(benchmark::State& state) {
  bench::MakeScratchProfile();
  const SetAside others;
  const mfd::contactdb::ContactDbBinding db;
  if (!db.loaded()) std::abort();
  BuildBook(db);
  const ViewerBooks books{kPrivate, {}, {}, {}, {}, {}};
  for (auto _ : state) {
    state.PauseTiming();
    RestoreBook();
    WritePicks();
    int selected = kPicks, fax = kPicks, mail = 0, contact_sections = kPicks, group_sections = 0;
    SelectionBookkeeping keeping(books, PickCounters{&selected, &fax, &mail, &contact_sections, &group_sections},
                                 [](int, const BookFiles&) { return 0; });
    DeleteJob job;
    for (int id = kContacts; id >= 1; --id) job.ids.push_back(id);  // list order, not ascending
    job.contact_file = kPrivate.contact_file;
    job.group_file = kPrivate.group_file;
    job.total = kContacts;
    state.ResumeTiming();

    auto picks = SelectionFile::Load(SelectionFileKind::kContactPicks, kSectionFormat);
    auto groups = SelectionFile::Load(SelectionFileKind::kGroupStates, kSectionFormat);
    if (!picks.ok() || !groups.ok()) std::abort();
    if (!keeping.DropDeletedContacts(*picks, *groups, kPrivate.name, job.ids).ok()) std::abort();
    if (!picks->Save().ok() || !groups->Save().ok()) std::abort();
    const DeleteOutcome outcome = DeleteEntries(db, job, [] { return false; }, [](int) {});
    if (outcome.done != kContacts || selected != 0) state.SkipWithError("not every contact was deleted");
  }
  if (CountContacts(db) != 0) state.SkipWithError("contacts are left");
}
BENCHMARK(BM_DeleteFullBook)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace delete_bench
