// The search dialog's two searches.
//
// book_search: a private book of 2,000 contacts that all match, from the
// search to the sorted rows (the list's own insertion left out):
// FindDetailContact walked through contactdb.so, one row per contact,
// sorted by name as the dialog sorts them before they go into its list.
//   full_walk: the same book walked once with PopulateContact, the least a
//     search through every contact can cost.
//
// ldap10000, ldap30000: a directory of 10,000 or 30,000 people in the slapd
// peer on loopback (one server per size, started at its first use),
// searched with the simple page's filter for a name every entry holds.
//   ours: what the dialog's worker does: GetLDAPData of dirquery.so
//     (connect, bind, search, convert, write the result file), then the
//     file read back into the rows as the worker reads it (LdapResultRows)
//     and deleted.
//     dirquery.so stays loaded between searches.
//   ldapsearch: the OpenLDAP client with the same server, account, base and
//     filter, its LDIF read to the end from a pipe; a process of its own
//     each time, so its start-up is counted.
//
//   build/default/bin/bookmgr_search_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "addressbook/manager/search/book_search.h"
#include "addressbook/manager/language.h"
#include "addressbook/manager/search/ldap_filter.h"
#include "addressbook/manager/search/ldap_result_rows.h"
#include "common/bookapi/contactdb.h"
#include "common/bookapi/dirquery.h"
#include "bench/side_by_side.h"
#include "common/abfiles/ldap_result_file.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "bench/scratch_profile.h"
#include "tests/peers/ldap/slapd_server.h"

namespace {

namespace fs = std::filesystem;
using namespace mfd::bookmgr;

constexpr int kContacts = 2000;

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
  // Its group file too, as a person's book has one.
  if (open("KVGrpDB", 'w') != 1) return false;
  close();
  return true;
}

// The book, filled once per program.
bool EnsureBook() {
  bench::MakeScratchProfile();
  static const bool filled = FillBook();
  return filled;
}

void BM_BookSearchEveryContact(benchmark::State& state) {
  if (!EnsureBook()) {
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
    SortSearchRows(rows.rows, order);
    if (rows.rows.size() != kContacts) state.SkipWithError("not every contact was found");
    benchmark::DoNotOptimize(rows.rows.data());
  }
  state.counters["rows"] = kContacts;
}

void BM_BookWalkEveryContact(benchmark::State& state) {
  if (!EnsureBook()) {
    state.SkipWithError("the book could not be filled");
    return;
  }
  const mfd::win32::Library db("contactdb.dll");
  const auto open = db.Get<ContactDbOpenFn>("Open");
  const auto close = db.Get<ContactDbCloseFn>("Close");
  const auto populate = db.Get<PopulateContactFn>("PopulateContact");
  if (open == nullptr || close == nullptr || populate == nullptr) {
    state.SkipWithError("contactdb.so is missing");
    return;
  }
  ContactEntry entry{};
  for (auto _ : state) {
    int contacts = 0;
    open("KVConDB", 'r');
    while (populate(&entry) > 0) ++contacts;
    close();
    if (contacts != kContacts) state.SkipWithError("the walk missed contacts");
  }
  state.counters["rows"] = kContacts;
}

constexpr char kServer[] = "127.0.0.1";

// `people` people under ou=people, each with the fields the rows show.
std::string People(int people) {
  std::string ldif = "dn: ou=people,dc=example,dc=com\nobjectClass: organizationalUnit\nou: people\n";
  for (int i = 0; i < people; ++i) {
    const std::string n = std::to_string(i);
    ldif += "\ndn: cn=Person " + n + ",ou=people,dc=example,dc=com\nobjectClass: inetOrgPerson\n" +
            "cn: Person " + n + "\ngivenName: Person\nsn: Number " + n + "\no: Example Trading\n" +
            "ou: Sales\nmail: person" + n + "@example.com\nfacsimileTelephoneNumber: +81 3 5555 " + n +
            "\n";
  }
  return ldif;
}

// The peer holding `people` people, started at its first use and stopped
// at exit.
template <int people>
const mfd::test::SlapdServer& Directory() {
  static const mfd::test::SlapdServer server(People(people), /*with_tls=*/false);
  return server;
}

// The filter the simple page builds for the name "Person".
const std::string& PeopleFilter() {
  static const std::string filter = SimpleSearchFilter("Person", "", "");
  return filter;
}

// Reads the result file as the worker does: every entry's row.
int ReadResultFile(const Language& language, int count) {
  const std::string path = mfd::abfiles::LdapResultFilePath(kServer);
  const auto text = LdapResultRows::Load(path);
  fs::remove(path);
  if (!text.ok()) return -1;
  int read = 0;
  LdapResultRows(language).Read(*text, count, [&](std::unique_ptr<SearchResultRow> row) {
    if (row->displayName[0] != '\0' && row->faxNumber[0] != '\0') ++read;
  });
  return read;
}

template <int kPeople>
void BM_DirectorySearchOurs(benchmark::State& state) {
  bench::MakeScratchProfile();
  const mfd::test::SlapdServer& server = Directory<kPeople>();
  const Language language(true);
  const mfd::win32::Library dirquery("dirquery.dll");
  const auto get = dirquery.Get<GetLDAPDataFn>("GetLDAPData");
  if (!server.running() || !language || get == nullptr) {
    state.SkipWithError("slapd, the language library or dirquery.so is missing");
    return;
  }
  for (auto _ : state) {
    const int found = get(kServer, mfd::test::SlapdServer::kRootDn, mfd::test::SlapdServer::kRootPassword,
                          mfd::test::SlapdServer::kSuffix, PeopleFilter().c_str(), server.port(), 0, 1,
                          2 * kPeople, 0, "UTF-8");
    if (found != kPeople || ReadResultFile(language, found) != kPeople) {
      state.SkipWithError(("not every entry was found: " + std::to_string(found)).c_str());
      break;
    }
  }
  state.counters["entries"] = kPeople;
}

template <int kPeople>
void BM_DirectorySearchLdapsearch(benchmark::State& state) {
  const mfd::test::SlapdServer& server = Directory<kPeople>();
  if (!server.running()) {
    state.SkipWithError("slapd is missing");
    return;
  }
  const std::string command = std::string("ldapsearch -x -LLL -z 0 -H ldap://") + kServer + ":" +
                              std::to_string(server.port()) + " -D '" + mfd::test::SlapdServer::kRootDn +
                              "' -w '" + mfd::test::SlapdServer::kRootPassword + "' -b '" +
                              mfd::test::SlapdServer::kSuffix + "' '" + PeopleFilter() + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* output = popen(command.c_str(), "r");
    int entries = 0;
    char line[512];
    while (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
      if (std::strncmp(line, "dn: ", 4) == 0) ++entries;
    }
    const int status = output != nullptr ? pclose(output) : -1;
    if (status != 0 || entries != kPeople) {
      state.SkipWithError("ldapsearch is not installed or lost entries: no comparison");
      break;
    }
  }
  state.counters["entries"] = kPeople;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("book_search/ours", BM_BookSearchEveryContact)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("book_search/full_walk", BM_BookWalkEveryContact)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ldap10000/ours", BM_DirectorySearchOurs<10000>)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("ldap10000/ldapsearch", BM_DirectorySearchLdapsearch<10000>)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("ldap30000/ours", BM_DirectorySearchOurs<30000>)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("ldap30000/ldapsearch", BM_DirectorySearchLdapsearch<30000>)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  return bench::RunSideBySide(argc, argv, 3);
}
