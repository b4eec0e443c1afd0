// The address viewer's contact list with books at their limits: the private
// book's 2,000 contacts filled into the list in browse mode and in picker
// mode (TempSel.dat holding 400 picks, read once per fill), the 2,000 rows
// sorted by each field, and the 200 groups of ten members each listed in
// picker mode (every group's TempGrpSel.dat entry adjusted to its members).
// The list is the dialog framework's list control on a window of its own,
// the book files are contactdb.so's, bound by name as the viewer binds it.
//
//   build/default/bin/bookview_list_bench
//
// Targets: a fill within 100 ms (browse) and 200 ms (picker), a sort within
// 10 ms, the groups list within 500 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "common/bookapi/contactdb_binding.h"
#include "addressbook/viewer/contactlist/group_pictures.h"
#include "addressbook/viewer/contactlist/list_fills.h"
#include "addressbook/viewer/contactlist/selection_bookkeeping.h"
#include "addressbook/viewer/contactlist/shown_picks.h"
#include "bench/scratch_profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace {

namespace fs = std::filesystem;
using namespace mfd::bookview;
using mfd::abfiles::SelectionFile;
using mfd::abfiles::SelectionFileKind;

constexpr int kContacts = 2000;
constexpr int kGroups = 200;
constexpr int kMembersPerGroup = kContacts / kGroups;
constexpr int kPicks = 400;
constexpr char kSectionFormat[] = "Entry %d";
constexpr UINT kTemplate = 3000;
constexpr int kList = 3001;
constexpr int kStatus = 2121;

const BookFiles kPrivate{"Private Address Book", "KVConDB", "KVGrpDB"};

void Scratch() { bench::MakeScratchProfile(); }

// 2,000 contacts, each with a fax number and every second with an e-mail
// address; contact i is a member of group (i - 1) / 10 + 1.
void BuildBook(const mfd::contactdb::ContactDbBinding& db) {
  auto add_group = db.Get<AddNewGroupFn>("AddNewGroup");
  auto add_contact = db.Get<AddNewContactFn>("AddNewContact");
  if (add_group == nullptr || add_contact == nullptr) std::abort();
  const char code[8] = {};
  for (int key = 1; key <= kGroups; ++key) {
    db.OpenWithRetry(kPrivate.group_file, 'w');
    add_group(("Group " + std::to_string(key)).c_str(), key, kPrivate.group_file.c_str(), kAddGroupCreate, "",
              code);
    db.Close();
  }
  for (int i = 1; i <= kContacts; ++i) {
    ContactEntry entry{};
    const std::string n = std::to_string(i);
    std::snprintf(entry.first_name, sizeof(entry.first_name), "First%s", n.c_str());
    std::snprintf(entry.last_name, sizeof(entry.last_name), "Last%d", (i * 7919) % kContacts);
    std::snprintf(entry.fax_number, sizeof(entry.fax_number), "0311%d", (i * 104729) % 100000);
    if (i % 2 == 0) std::snprintf(entry.email_address, sizeof(entry.email_address), "m%d@example.org", i);
    std::snprintf(entry.furigana, sizeof(entry.furigana), "kana%d", (i * 31) % kContacts);
    db.OpenWithRetry(kPrivate.contact_file, 'w');
    add_contact(&entry, (i - 1) / kMembersPerGroup + 1, kAddContactStore, kPrivate.contact_file.c_str());
    db.Close();
  }
}

// TempSel.dat with 400 picks of the private book's contact list, and
// TempGrpSel.dat with a fax pick of every group.
void WriteSelectionFiles() {
  SelectionFile picks(SelectionFileKind::kContactPicks, kSectionFormat);
  for (int i = 0; i < kPicks; ++i) {
    const int id = i * (kContacts / kPicks) + 1;
    const int image = id % 2 == 0 ? 7 : 2;
    mfd::abfiles::ContactPick pick{id, kPrivate.name, image, "", 0, kPrivate.contact_file, 0};
    (void)picks.WriteContact(i, pick, mfd::abfiles::PickWriter::kViewer);
  }
  (void)picks.Save();
  SelectionFile groups(SelectionFileKind::kGroupStates, kSectionFormat);
  for (int key = 1; key <= kGroups; ++key) {
    (void)groups.WriteGroup(key - 1, mfd::abfiles::GroupState{kPrivate.name, key, 2, 1, 0});
  }
  (void)groups.Save();
}

const ControlResource kControls[] = {
    {.id = kList, .class_name = "SysListView32", .x = 165, .y = 28, .cx = 267, .cy = 228,
     .style = WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS},
    {.id = kStatus, .class_name = "msctls_statusbar32", .x = 8, .y = 258, .cx = 424, .cy = 10,
     .style = WS_VISIBLE},
};
const DialogResource kDialog{.id = kTemplate, .caption = "List", .cx = 439, .cy = 271,
                             .style = WS_POPUP | WS_CAPTION, .controls = kControls,
                             .control_count = std::size(kControls)};

// The list window with the viewer's columns, and a book to fill it from.
struct Viewer {
  Viewer() {
    Scratch();
    if (!db.loaded()) std::abort();
    BuildBook(db);
    WriteSelectionFiles();
    if (!window.CreateIndirect(&kDialog)) std::abort();
    list = dynamic_cast<CListCtrl*>(window.GetDlgItem(kList));
    status = dynamic_cast<CStatusBarCtrl*>(window.GetDlgItem(kStatus));
    if (list == nullptr || status == nullptr) std::abort();
    const int parts[] = {200, -1};
    status->SetParts(2, parts);
    list->InsertColumn(0, "Name", LVCFMT_LEFT, 153);
    list->InsertColumn(1, "Fax", LVCFMT_LEFT, 107);
    list->InsertColumn(2, "E-mail", LVCFMT_LEFT, 130);
    list->InsertColumn(3, "Furigana", LVCFMT_LEFT, 100);
  }
  ~Viewer() {
    filler().Empty();
    window.DestroyWindow();
  }
  ListFiller filler() { return ListFiller(*list, status, records, 1252, {"Contacts", "Groups", "Members"}); }

  mfd::contactdb::ContactDbBinding db;
  CDialog window{kTemplate};
  CListCtrl* list = nullptr;
  CStatusBarCtrl* status = nullptr;
  ListRecords records;
};

Viewer& TheViewer() {
  static Viewer viewer;
  return viewer;
}

void BM_FillBrowse(benchmark::State& state) {
  Viewer& v = TheViewer();
  BookWalks walks(v.db);
  for (auto _ : state) {
    ListFiller filler = v.filler();
    filler.Empty();
    if (filler.FillFromBook(walks, kPrivate.contact_file, nullptr, ListSortState{}) != kWalkOk) std::abort();
  }
  if (v.list->GetItemCount() != kContacts) state.SkipWithError("not every contact was listed");
}
BENCHMARK(BM_FillBrowse)->Unit(benchmark::kMillisecond);

void BM_FillPicker(benchmark::State& state) {
  Viewer& v = TheViewer();
  BookWalks walks(v.db);
  for (auto _ : state) {
    ListFiller filler = v.filler();
    filler.Empty();
    auto picks = SelectionFile::Load(SelectionFileKind::kContactPicks, kSectionFormat);
    if (!picks.ok()) std::abort();
    const ShownContactPicks shown = ShownContactPicks::Read(*picks, kPicks, kPrivate.contact_file);
    if (filler.FillFromBook(walks, kPrivate.contact_file, &shown, ListSortState{}) != kWalkOk) std::abort();
  }
  if (v.list->GetItemCount() != kContacts) state.SkipWithError("not every contact was listed");
}
BENCHMARK(BM_FillPicker)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
  Viewer& v = TheViewer();
  BookWalks walks(v.db);
  ListFiller filler = v.filler();
  filler.Empty();
  if (filler.FillFromBook(walks, kPrivate.contact_file, nullptr, ListSortState{}) != kWalkOk) std::abort();
  const int field = static_cast<int>(state.range(0));
  bool ascending = false;
  for (auto _ : state) {
    ascending = !ascending;  // each round reorders every row
    filler.Sort(ListSortState{field, ascending, false});
  }
}
BENCHMARK(BM_Sort)->DenseRange(kSortFieldName, kSortFieldFurigana)->Unit(benchmark::kMillisecond);

void BM_GroupsPicker(benchmark::State& state) {
  Viewer& v = TheViewer();
  BookWalks walks(v.db);
  int selected = 0, fax = 0, mail = 0, contact_sections = kPicks, group_sections = kGroups;
  const ViewerBooks books{kPrivate, {}, {}, {}, {}, {}};
  for (auto _ : state) {
    ListFiller filler = v.filler();
    filler.Empty();
    auto groups = SelectionFile::Load(SelectionFileKind::kGroupStates, kSectionFormat);
    if (!groups.ok()) std::abort();
    SelectionBookkeeping keeping(books, PickCounters{&selected, &fax, &mail, &contact_sections, &group_sections},
                                 [](int, const BookFiles&) { return 4; });
    GroupPictures pictures(walks, kPrivate, false, keeping, *groups, group_sections);
    if (filler.FillWithGroups(walks, kPrivate.group_file, std::ref(pictures), ListSortState{}) != kWalkOk) {
      std::abort();
    }
    if (pictures.changed()) (void)groups->Save();
  }
  if (v.list->GetItemCount() != kGroups) state.SkipWithError("not every group was listed");
}
BENCHMARK(BM_GroupsPicker)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
