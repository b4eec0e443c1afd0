// The search dialog's book search over a private book of 2,000 contacts
// that all match, from the search to the sorted rows (the list's own
// insertion left out): FindDetailContact walked through contactdb.so, one
// row per contact, sorted by name with the dialog's compare function.
//
//   build/default/bin/bookmgr_search_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "addressbook/manager/book_search.h"
#include "addressbook/manager/language.h"
#include "addressbook/sources/contactdb/contactdb.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"

namespace {

namespace fs = std::filesystem;
using namespace mfd::bookmgr;

constexpr int kContacts = 2000;

void UseScratchProfile() {
  static const bool done = [] {
    char pattern[] = "/tmp/bookmgr-search-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("HOME", pattern, 1);
    setenv("REGISTRY_ROOT", (std::string(pattern) + "/registry").c_str(), 1);
    std::atexit([] { fs::remove_all(getenv("HOME")); });
    unsetenv("USERPROFILE");
    return true;
  }();
  (void)done;
}

// The private book with 2,000 contacts named "Person <n>" in mixed order.
bool FillBook() {
  fs::remove_all(fs::path(mfd::win32::ProfileFolder()) / "bookview");
  mfd::win32::Library db("contactdb.dll");
  auto open = db.Get<ContactDbOpenFn>("Open");
  auto close = db.Get<ContactDbCloseFn>("Close");
  auto add = db.Get<AddNewContactFn>("AddNewContact");
  if (open == nullptr || add == nullptr || close == nullptr || open("KVConDB", 'w') != 1) return false;
  for (int i = 0; i < kContacts; ++i) {
    ContactEntry entry{};
    const std::string name = "Person " + std::to_string((i * 7919) % kContacts);
    std::strncpy(entry.display_name, name.c_str(), sizeof(entry.display_name) - 1);
    std::strncpy(entry.first_name, name.c_str(), sizeof(entry.first_name) - 1);
    std::strncpy(entry.fax_number, "0301234567", sizeof(entry.fax_number) - 1);
    if (add(&entry, 0, kAddContactStore, "KVConDB") != 1) return false;
  }
  close();
  return true;
}

void BM_BookSearchEveryContact(benchmark::State& state) {
  UseScratchProfile();
  if (!FillBook()) {
    state.SkipWithError("the book could not be filled");
    return;
  }
  const Language language(true);
  const BookCriterion criteria[] = {{language.AnsiText(119), "person", 0}};
  SortOrder order;
  order.column = 1;
  for (auto _ : state) {
    SearchRows rows;
    SearchBook(language, criteria, "KVConDB", 101, &rows);
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
      return CompareSearchResults(reinterpret_cast<LPARAM>(a.get()), reinterpret_cast<LPARAM>(b.get()),
                                  reinterpret_cast<LPARAM>(&order)) < 0;
    });
    if (rows.size() != kContacts) state.SkipWithError("not every contact was found");
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = kContacts;
}
BENCHMARK(BM_BookSearchEveryContact)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
