// The manager's imports into empty copies: a device exchange-file pair of
// 2,000 contacts, 200 groups and 4,000 memberships; 2,000 vCards through
// KVWAB and GetAddressBook; and the decoding of those vCards alone, beside
// python3-vobject parsing the same file (its own timing of the parse, without
// the interpreter's start).
//
//   build/default/bin/bookmgr_import_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "addressbook/manager/imports/device_book_import.h"
#include "bench/scratch_profile.h"
#include "bench/side_by_side.h"
#include "addressbook/manager/language.h"
#include "common/vcard/contact_fields.h"
#include "common/vcard/vcard_reader.h"
#include "platform/registry/registry.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"

namespace {

namespace fs = std::filesystem;

constexpr int kContacts = 2000;
constexpr int kGroups = 200;

// Deletes the books of whichever profile is current, so a benchmark must call MakeScratchProfile
// before it. A folder that does not exist yet is no error.
void ClearBooks() { fs::remove_all(fs::path(mfd::win32::ProfileFolder()) / "bookview"); }

// One line per contact, each field closed by its separator, so separators in a row stand for empty
// fields. Adding i to 1000000 keeps the numbers equally long: contact 1 gets 031000001 and contact
// 2000 gets 031002000.
std::string DeviceContacts() {
  std::string text;
  for (int i = 1; i <= kContacts; ++i) {
    std::string line = "kana/*/First" + std::to_string(i) + "/*/Last/*/Acme/*/Sales/*/03" +
                       std::to_string(1000000 + i) + "/*//*/a@example.com/*/note/*//*//*//*/" +
                       std::to_string(i) + "/*//*//*//*//*/";
    for (int k = 0; k < 13; ++k) line += "1/*/";
    line += "/*//*//*/" + std::to_string(i) + "/*/1/*/\n";
    text += line;
  }
  return text;
}

// One line per membership, with the group's name and number repeated on each. Every contact joins
// two neighbouring groups and every group gets 20 lines: m = 0 and 1 put contact 1 into groups 1
// and 2, and m = 400 comes round to group 1 again with contact 201.
std::string DeviceGroups() {
  std::string text;
  for (int m = 0; m < 2 * kContacts; ++m) {
    const int group = m % kGroups + 1;
    const int member = m / 2 + 1;
    text += "1/*/Group" + std::to_string(group) + "/*/0/*//*//*/" + std::to_string(member) +
            "/*/" + std::to_string(m % 3 == 0 ? 2 : 1) + "/*/" + std::to_string(group) + "/*/kana/*/\n";
  }
  return text;
}

// Only the last name differs between cards, from Last0 to Last1999.
std::string Vcards() {
  std::string text;
  for (int i = 0; i < kContacts; ++i) {
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Last" + std::to_string(i) +
            ";First;;;\r\nFN:First Last\r\nORG:Acme;Sales\r\nTEL;TYPE=FAX,WORK:0311112222\r\n"
            "EMAIL:a@example.com\r\nNOTE:a note that is long enough to be folded once by the "
            "writer of the exporting book\r\nEND:VCARD\r\n";
  }
  return text;
}

void BM_DeviceExchangePair(benchmark::State& state) {
  bench::MakeScratchProfile();
  const std::string contacts = DeviceContacts();
  const std::string groups = DeviceGroups();
  const fs::path folder = mfd::win32::ProfileFolder();
  const mfd::bookmgr::Language language(true);
  if (!language) std::abort();
  const std::string contact_book = language.AnsiText(150);
  const std::string group_book = language.AnsiText(151);
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass begins without books and with fresh input files, prepared while the clock is
    // paused. The unnamed streams close at the end of their statements, so both files are complete
    // before the import opens them.
    ClearBooks();
    std::ofstream(folder / "c.dat") << contacts;
    std::ofstream(folder / "g.dat") << groups;
    state.ResumeTiming();
    // The import object lives inside the loop body, so its construction and destruction are timed
    // along with the two reads.
    mfd::bookmgr::DeviceBookImport import(language, {contact_book, group_book, true, true});
    import.ReadGroups((folder / "g.dat").string());
    import.ReadContacts((folder / "c.dat").string());
    if (import.stored_contacts() != kContacts) state.SkipWithError("not every contact stored");
  }
}
BENCHMARK(BM_DeviceExchangePair)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VcardsThroughKvwab(benchmark::State& state) {
  bench::MakeScratchProfile();
  const fs::path vcf = fs::path(mfd::win32::ProfileFolder()) / "book.vcf";
  std::ofstream(vcf, std::ios::binary) << Vcards();
  // The call to GetAddressBook carries no file path, only the book's name and a number, so the
  // vCard file is named in the registry beforehand.
  mfd::registry::Key::Create(HKEY_CURRENT_USER,
                             "SOFTWARE\\Corvantis-vesk\\Address Book Viewer Utility")
      .SetString("WAB vCard File", vcf.string());
  // Has to outlive the loop, because the function pointer taken from it is valid only while the
  // library stays loaded.
  mfd::win32::Library manager("bookmgr.dll");
  const auto get = manager.Get<bool (*)(const char*, int)>("GetAddressBook");
  const mfd::bookmgr::Language language(true);
  if (get == nullptr || !language) std::abort();
  const std::string book = language.AnsiText(62);
  for (auto _ : state) {
    state.PauseTiming();
    ClearBooks();
    state.ResumeTiming();
    if (!get(book.c_str(), 0)) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_VcardsThroughKvwab)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VcardDecoding(benchmark::State& state) {
  const std::string text = Vcards();
  for (auto _ : state) {
    // Timed by hand as the peer's side is, so that both carry one name suffix.
    const auto start = std::chrono::steady_clock::now();
    int cards = 0;
    for (const auto& card : mfd::vcard::ReadCards(text)) {
      // Keeps the compiler from dropping the conversion, whose result is not used otherwise.
      benchmark::DoNotOptimize(mfd::vcard::FieldsFromCard(card));
      ++cards;
    }
    // The time is taken before the count is checked, and the card text was built before the loop,
    // so neither is part of the result.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (cards != kContacts) state.SkipWithError("cards lost");
  }
}

// The file decoded from its bytes into cards and their values; the script
// prints the number of cards and the seconds the decoding took.
constexpr char kVobjectScript[] = R"(
import sys, time, vobject
data = open(sys.argv[1], 'rb').read()
start = time.perf_counter()
cards = 0
for card in vobject.readComponents(data.decode('utf-8')):
    for lines in card.contents.values():
        for line in lines:
            line.value
    cards += 1
print(cards, time.perf_counter() - start)
)";

// The script times its own parse and prints the card count and the seconds; only those seconds are
// reported, so starting the interpreter costs nothing here.
void BM_VobjectDecoding(benchmark::State& state) {
  bench::MakeScratchProfile();
  const fs::path folder = mfd::win32::ProfileFolder();
  const fs::path vcf = folder / "decode.vcf";
  const fs::path script = folder / "decode.py";
  std::ofstream(vcf, std::ios::binary) << Vcards();
  std::ofstream(script) << kVobjectScript;
  // The system's interpreter, where the Debian package puts the module.
  const std::string command =
      "/usr/bin/python3 " + script.string() + " " + vcf.string() + " 2>/dev/null";
  for (auto _ : state) {
    FILE* output = popen(command.c_str(), "r");
    int cards = 0;
    double seconds = 0;
    // Both values must be read. If the interpreter or the module is missing, the error text goes
    // to /dev/null, nothing arrives on the pipe and the comparison is skipped.
    const bool read = output != nullptr && std::fscanf(output, "%d %lf", &cards, &seconds) == 2;
    if (output != nullptr) pclose(output);
    if (!read || cards != kContacts) {
      state.SkipWithError("python3-vobject is not installed or lost cards: no comparison");
      // SkipWithError does not leave a range-based loop by itself.
      break;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // UseManualTime makes the library take the SetIterationTime values; without it the vobject side
  // would be charged for the whole process.
  benchmark::RegisterBenchmark("vcard_decoding/ours", BM_VcardDecoding)
      ->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("vcard_decoding/vobject", BM_VobjectDecoding)
      ->Unit(benchmark::kMillisecond)->UseManualTime();
  return bench::RunSideBySide(argc, argv, 3);
}
