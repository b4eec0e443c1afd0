// The private contact database through its exports, bound by name as the
// viewer and the manager bind them: storing 2,000 contacts into an empty book
// (Open, AddNewContact, Close per contact, the callers' pattern), and 1,000
// criteria searches over the full book (Open, FindDetailContact to the end,
// Close per search; each walks all 2,000 records).
//
//   build/default/bin/contactdb_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/bookapi/contactdb.h"
#include "platform/win32/module.h"

namespace {

constexpr int kContacts = 2000;
constexpr int kSearches = 1000;

struct Exports {
  mfd::win32::Library library{"contactdb.dll"};
  ContactDbOpenFn open = library.Get<ContactDbOpenFn>("Open");
  ContactDbCloseFn close = library.Get<ContactDbCloseFn>("Close");
  AddNewContactFn add = library.Get<AddNewContactFn>("AddNewContact");
  FindDetailContactFn find = library.Get<FindDetailContactFn>("FindDetailContact");
};

Exports& Db() {
  static Exports* exports = [] {
    char pattern[] = "/tmp/contactdb-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("HOME", pattern, 1);
    std::atexit([] { std::filesystem::remove_all(getenv("HOME")); });
    unsetenv("USERPROFILE");
    auto* loaded = new Exports;
    if (!loaded->open || !loaded->close || !loaded->add || !loaded->find) {
      std::fprintf(stderr, "contactdb: %s\n", mfd::win32::LastLoadError().c_str());
      std::abort();
    }
    return loaded;
  }();
  return *exports;
}

std::filesystem::path BookFile() {
  return std::filesystem::path(getenv("HOME")) / "bookview" / "KVConDB";
}

void StoreBook() {
  Exports& db = Db();
  for (int i = 0; i < kContacts; ++i) {
    ContactEntry entry{};
    std::snprintf(entry.first_name, sizeof(entry.first_name), "First%04d", i);
    std::snprintf(entry.last_name, sizeof(entry.last_name), "Last%04d", i);
    std::snprintf(entry.display_name, sizeof(entry.display_name), "Person %04d", i);
    std::snprintf(entry.fax_number, sizeof(entry.fax_number), "0301%06d", i);
    std::snprintf(entry.email_address, sizeof(entry.email_address), "p%04d@example.org", i);
    if (db.open("KVConDB", 'w') != 1) {
      db.close();
      db.open("KVConDB", 'w');
    }
    if (db.add(&entry, 0, kAddContactStore, "KVConDB") != 1) std::abort();
    db.close();
  }
}

void BM_Add2000Contacts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(BookFile());
    state.ResumeTiming();
    StoreBook();
  }
  state.SetItemsProcessed(state.iterations() * kContacts);
}
BENCHMARK(BM_Add2000Contacts)->Unit(benchmark::kMillisecond);

void BM_1000SearchesOverFullBook(benchmark::State& state) {
  std::filesystem::remove(BookFile());
  StoreBook();
  Exports& db = Db();
  auto result = std::make_unique<ContactSearchResult>();
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSearches; ++i) {
      SearchCriterion node{};
      std::strcpy(node.field_name, "Name");
      std::snprintf(node.value, sizeof(node.value), "person %04d", (i * 7) % kContacts);
      node.match_mode = kMatchContains;
      db.open("KVConDB", 'r');
      while (db.find(&node, 1, result.get(), "KVConDB") == 1) {
        ++hits;
        result->contact_id = 0;
      }
      db.close();
    }
  }
  if (hits != state.iterations() * kSearches) state.SkipWithError("searches missed contacts");
  state.SetItemsProcessed(state.iterations() * kSearches);
}
BENCHMARK(BM_1000SearchesOverFullBook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
