// The address viewer's CSV files: a full-layout file of 2,000 contacts, 200
// groups and 2,000 memberships imported into the import book (through
// contactdb.so: the contact file opened once for a run of contacts, again
// for each membership, whose store closes it), that book
// exported, and the file only read into records (text-mode lines, splitter,
// columns), beside Python's csv module reading the same file into a list of
// records (its own timing of the read, without the interpreter's start).
//
//   build/default/bin/bookview_csv_bench

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addressbook/viewer/bookfiles/csv_export.h"
#include "addressbook/viewer/bookfiles/csv_import.h"
#include "addressbook/viewer/bookfiles/csv_layout.h"
#include "addressbook/viewer/bookfiles/csv_records.h"
#include "addressbook/viewer/bookfiles/csv_splitter.h"
#include "addressbook/viewer/bookfiles/csv_text_reader.h"
#include "bench/side_by_side.h"
#include "common/ansitext/ansi_text.h"
#include "platform/win32/folders.h"

namespace {

namespace fs = std::filesystem;
using namespace mfd::bookview;

constexpr int kContacts = 2000;
constexpr int kGroups = 200;
const BookFileNames kImportBook{"ImportConDB", "ImportGrpDB"};

// Runs its set-up once and points HOME at a new temporary folder, with USERPROFILE removed so that
// it cannot name another one. The exit handler can capture nothing and finds the folder through
// HOME again, so HOME must stay unchanged until the program ends.
fs::path ScratchFolder() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/bookview-csv-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    setenv("HOME", pattern, 1);
    unsetenv("USERPROFILE");
    std::atexit([] { fs::remove_all(getenv("HOME")); });
    return fs::path(pattern);
  }();
  return folder;
}

// 2,000 contacts with every column filled, then 200 groups of ten members.
std::string BookFile() {
  std::string text = std::string(kCsvFullHeader) + "\r\n";
  for (int i = 1; i <= kContacts; ++i) {
    const std::string n = std::to_string(i);
    // The leading comma leaves the first column empty, where a membership line has its group's
    // name. The quoted name holds a comma and the quoted note a line break, so one contact takes
    // two lines of the file.
    text += "," + n + ",Mr,First" + n + ",Last" + n + ",Jr,\"First" + n + ", Last\",Acme Ltd," +
            "Sales,0311" + n + ",0322" + n + ",first" + n + "@mail-host.example.com,kana," +
            n + ",\"a note\r\nover two lines\",1,0,1,0,1,0,1,0,1,0,0,1,2,1,2,pw" + n +
            ",sid,sep,sub\r\n";
  }
  for (int m = 0; m < kContacts; ++m) {
    // Ten contacts in a row share a group: m = 0 to 9 give group 1, m = 10 starts group 2 and m =
    // 1999 falls in group 200. Each contact is a member once.
    const int group = m / (kContacts / kGroups) + 1;
    text += "Group" + std::to_string(group) + "," + std::to_string(group) + "," +
            std::to_string(m + 1) + ",gkana\r\n";
  }
  return text;
}

fs::path WrittenBookFile() {
  static const fs::path file = [] {
    const fs::path path = ScratchFolder() / "book.csv";
    std::ofstream(path, std::ios::binary) << BookFile();
    return path;
  }();
  return file;
}

// Call it straight after the measured work, since whatever runs before it is counted.
void TimeSince(benchmark::State& state, std::chrono::steady_clock::time_point start) {
  state.SetIterationTime(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void BM_Import(benchmark::State& state) {
  const fs::path file = WrittenBookFile();
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const CsvImportResult result = ImportCsvFile(file, kImportBook, {}, cancel);
    TimeSince(state, start);
    // Nothing here empties the import book between passes, yet each pass must report the full
    // counts again.
    if (result.end != CsvImportEnd::kCompleted || result.contacts_stored != kContacts ||
        result.groups_created != kGroups || result.members_added != kContacts) {
      state.SkipWithError("the book was not imported whole");
      break;
    }
  }
}

void BM_Export(benchmark::State& state) {
  const std::atomic<bool> cancel{false};
  CsvImportObserver observer;
  CsvExportBook book{kImportBook, 0, {}};
  // The export needs each group's name and key, and the keys are known only once the import has
  // created the groups. The observer collects them during this one import, which runs before the
  // loop and so is not timed.
  observer.group_created = [&](const std::string& name, int key) {
    book.groups.push_back({name, key});
  };
  if (ImportCsvFile(WrittenBookFile(), kImportBook, observer, cancel).end !=
      CsvImportEnd::kCompleted) {
    state.SkipWithError("the book was not imported");
    return;
  }
  const fs::path target = ScratchFolder() / "exported.csv";
  for (auto _ : state) {
    const CsvExportResult result = ExportCsvFile(target, book, {}, cancel);
    // 2,000 contacts and 2,000 memberships make 4,000 lines; the header is not among them.
    if (result.end != CsvExportEnd::kWritten || result.lines != 2 * kContacts) {
      state.SkipWithError("the book was not exported whole");
      break;
    }
  }
}

// The file read into records: what the import does besides storing.
void BM_ReadRecords(benchmark::State& state) {
  // The bytes are loaded once, ahead of the loop, so disk access is not measured. Binary mode
  // leaves the line ends for CsvTextReader to deal with.
  std::ifstream in(WrittenBookFile(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const UINT code_page = mfd::ansitext::ProcessCodePage();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CsvTextReader reader(bytes);
    std::string piece;
    // Takes the header off first, under its own length limit, so that it is not counted as a
    // record.
    reader.ReadPiece(kCsvFirstLineLimit, piece);
    // One splitter serves the whole file, because a record with a line break in its note can go on
    // in the next piece.
    CsvSplitter splitter(CsvLayout::kFull);
    int records = 0;
    ContactEntry entry{};
    std::int32_t key = 0;
    while (reader.ReadPiece(4094, piece)) {
      (void)splitter.Split(piece, [&](const CsvRecord& record) {
        if (record.IsGroup()) {
          benchmark::DoNotOptimize(ReadCsvGroup(code_page, record));
        } else {
          ReadCsvContact(code_page, CsvLayout::kFull, record, &entry, &key);
          benchmark::DoNotOptimize(entry);
        }
        ++records;
        return true;
      });
    }
    TimeSince(state, start);
    if (records != 2 * kContacts) state.SkipWithError("records lost");
  }
}

// The file read into a list of records; the script prints the number of
// records and the seconds the read took.
constexpr char kPythonScript[] = R"(
import csv, sys, time
start = time.perf_counter()
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    rows = list(csv.reader(f))
print(len(rows) - 1, time.perf_counter() - start)
)";

void BM_PythonCsv(benchmark::State& state) {
  const fs::path script = ScratchFolder() / "read.py";
  std::ofstream(script) << kPythonScript;
  const std::string command =
      "/usr/bin/python3 " + script.string() + " " + WrittenBookFile().string() + " 2>/dev/null";
  for (auto _ : state) {
    FILE* output = popen(command.c_str(), "r");
    int records = 0;
    double seconds = 0;
    const bool read = output != nullptr && std::fscanf(output, "%d %lf", &records, &seconds) == 2;
    if (output != nullptr) pclose(output);
    // The script has already taken the header off its row count, and Python's reader keeps a
    // quoted line break inside its row, so the same 4,000 records are expected as in
    // BM_ReadRecords.
    if (!read || records != 2 * kContacts) {
      state.SkipWithError("python3 did not read the file: no comparison");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Sets HOME before any benchmark can touch a book.
  ScratchFolder();
  benchmark::RegisterBenchmark("csv_import/ours", BM_Import)
      ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  // The Python read is registered twice, once beside the import and once beside the plain read,
  // each time with the iteration count of the benchmark it is compared with.
  benchmark::RegisterBenchmark("csv_import/python_csv_read", BM_PythonCsv)
      ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  benchmark::RegisterBenchmark("csv_read/ours", BM_ReadRecords)
      ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
  benchmark::RegisterBenchmark("csv_read/python_csv_read", BM_PythonCsv)
      ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
  // Without UseManualTime the library's own clock covers the loop, as BM_Export sets no iteration
  // time.
  benchmark::RegisterBenchmark("csv_export", BM_Export)->Unit(benchmark::kMillisecond);
  return bench::RunSideBySide(argc, argv, 3);
}
