// The private contact database through its exports, bound by name as the
// viewer and the manager bind them: storing 2,000 contacts into an empty book
// (Open, AddNewContact, Close per contact, the callers' pattern), 1,000
// criteria searches over the full book (Open, FindDetailContact to the end,
// Close per search; each walks all 2,000 records), and one search that every
// contact matches (2,000 calls, one hit each) beside a full walk of the same
// book (PopulateContact to the end), the least such a search can cost.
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

#include "bench/side_by_side.h"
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
  PopulateContactFn populate = library.Get<PopulateContactFn>("PopulateContact");
};

Exports& Db() {
  static Exports* exports = [] {
    char pattern[] = "/tmp/contactdb-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("HOME", pattern, 1);
    std::atexit([] { std::filesystem::remove_all(getenv("HOME")); });
    unsetenv("USERPROFILE");
    auto* loaded = new Exports;
    if (!loaded->open || !loaded->close || !loaded->add || !loaded->find || !loaded->populate) {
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

// The full book with its (empty) group file, stored once per program.
void EnsureFullBook() {
  static const bool stored = [] {
    std::filesystem::remove(BookFile());
    StoreBook();
    Exports& db = Db();
    if (db.open("KVGrpDB", 'w') != 1) std::abort();
    db.close();
    return true;
  }();
  (void)stored;
}

void BM_1000SearchesOverFullBook(benchmark::State& state) {
  EnsureFullBook();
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

// One search that every contact matches: 2,000 calls, each delivering one.
void BM_SearchEveryContact(benchmark::State& state) {
  EnsureFullBook();
  Exports& db = Db();
  auto result = std::make_unique<ContactSearchResult>();
  for (auto _ : state) {
    SearchCriterion node{};
    std::strcpy(node.field_name, "Name");
    std::strcpy(node.value, "person");
    node.match_mode = kMatchContains;
    int hits = 0;
    db.open("KVConDB", 'r');
    while (db.find(&node, 1, result.get(), "KVConDB") == 1) {
      ++hits;
      result->contact_id = 0;
    }
    db.close();
    if (hits != kContacts) state.SkipWithError("the search missed contacts");
  }
  state.counters["contacts"] = kContacts;
}

// The same book walked once, contact by contact.
void BM_WalkEveryContact(benchmark::State& state) {
  EnsureFullBook();
  Exports& db = Db();
  auto entry = std::make_unique<ContactEntry>();
  for (auto _ : state) {
    int contacts = 0;
    db.open("KVConDB", 'r');
    while (db.populate(entry.get()) > 0) ++contacts;
    db.close();
    if (contacts != kContacts) state.SkipWithError("the walk missed contacts");
  }
  state.counters["contacts"] = kContacts;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("add2000", BM_Add2000Contacts)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("search1000", BM_1000SearchesOverFullBook)
      ->Unit(benchmark::kMillisecond);
  // Side by side: the search against the walk (walk time / search time).
  benchmark::RegisterBenchmark("every_contact/ours", BM_SearchEveryContact)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("every_contact/full_walk", BM_WalkEveryContact)
      ->Unit(benchmark::kMillisecond);
  return bench::RunSideBySide(argc, argv, 3);
}
