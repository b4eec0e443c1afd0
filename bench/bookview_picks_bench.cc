// The address viewer's destination picks with 400 private contacts, on the
// viewer's own window run in this program (headless) and driven through
// automation as a user would: Select Fax Number over all 400 selected rows
// (picking and unpicking in turn), the Destinations dialog filled with 400
// picks (each round closed with Cancel, untimed), and the dialog's OK with
// 400 picks (each round a new window, picked untimed).
//
//   build/default/bin/bookview_picks_bench
//
// Targets: Select Fax Number within 300 ms, the filled dialog within 300 ms,
// its OK within 100 ms.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "addressbook/viewer/run_parameters.h"
#include "addressbook/viewer/viewer_resources.h"
#include "bench/scratch_profile.h"
#include "common/bookapi/contactdb_binding.h"
#include "common/kvlang/language_library.h"
#include "platform/ui/automation.h"
#include "platform/ui/wnd.h"
#include "platform/win32/folders.h"

namespace {

namespace fs = std::filesystem;
namespace automation = mfd::ui::automation;

constexpr int kContacts = 400;
constexpr UINT kMainTemplate = 3000, kDestinationsTemplate = 3033;
constexpr int kTree = 3000, kToolBar = 19879;
constexpr UINT kSelectFax = 32807, kSelection = 32809, kSelectAll = 32781, kExit = 32783;

template <typename T>
T Must(mfd::Result<T> result) {
  if (!result.ok()) {
    std::fprintf(stderr, "%s\n", result.error().message.c_str());
    std::abort();
  }
  if constexpr (!std::is_void_v<T>) return std::move(result.value());
}

void Scratch() {
  static const bool made = [] {
    bench::MakeScratchProfile();
    using namespace mfd::bookview;
    RegisterResourceTables(DialogTable(), MenuTable(), BitmapTable());
    RegisterResourceTables(MoreResourceTables{AcceleratorTable(), ToolBarTable(), {}, IconTable()});
    // 400 contacts with fax numbers, every second with an e-mail address.
    mfd::contactdb::ContactDbBinding db;
    auto add_contact = db.Get<AddNewContactFn>("AddNewContact");
    if (add_contact == nullptr) std::abort();
    for (int i = 1; i <= kContacts; ++i) {
      ContactEntry entry{};
      std::snprintf(entry.first_name, sizeof(entry.first_name), "First%d", i);
      std::snprintf(entry.last_name, sizeof(entry.last_name), "Last%d", (i * 7919) % kContacts);
      std::snprintf(entry.fax_number, sizeof(entry.fax_number), "0311%d", i);
      if (i % 2 == 0) std::snprintf(entry.email_address, sizeof(entry.email_address), "m%d@example.org", i);
      db.OpenWithRetry("KVConDB", 'w');
      add_contact(&entry, 0, kAddContactStore, "KVConDB");
      db.Close();
    }
    return true;
  }();
  (void)made;
}

// A picker window on a thread of its own, showing the private contacts.
class PickerWindow {
 public:
  PickerWindow() {
    Scratch();
    list_file_ = (fs::path(getenv("HOME")) / "FaxData").string();
    thread_ = std::thread([this] {
      mfd::bookview::ViewerRequest request;
      request.printer_name = "Fax";
      request.max_destinations = kContacts;
      request.destination_file = list_file_.c_str();
      request.new_entry = true;
      request.fax_allowed = 1;
      request.mail_allowed = 1;
      mfd::bookview::RunAddressViewer(request);
    });
    window_ = Must(automation::WaitForDialog(kMainTemplate, std::chrono::seconds(30)));
    // The private book's contacts folder: texts 58, 59 and 65 of KVLang.
    const mfd::kvlang::LanguageLibrary language;
    std::vector<std::string> path;
    for (UINT id : {58u, 59u, 65u}) path.push_back(language.Text(id));
    Must(automation::SelectTreeItem(window_, kTree, path));
  }
  ~PickerWindow() {
    if (IsWindow(window_)) (void)automation::ClickMenuItem(window_, kExit);
    thread_.join();
  }

  void SelectAllRows() { Must(automation::ClickMenuItem(window_, kSelectAll)); }
  void PickFax() { Must(automation::ClickToolButton(window_, kToolBar, kSelectFax)); }
  HWND OpenDestinations() {
    Must(automation::ClickToolButton(window_, kToolBar, kSelection));
    return Must(automation::WaitForDialog(kDestinationsTemplate));
  }
  const std::string& list_file() const { return list_file_; }

 private:
  std::string list_file_;
  std::thread thread_;
  HWND window_ = nullptr;
};

void BM_SelectFax400Rows(benchmark::State& state) {
  PickerWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    window.SelectAllRows();
    state.ResumeTiming();
    window.PickFax();  // picks every row, the next round drops every pick
  }
}
BENCHMARK(BM_SelectFax400Rows)->Unit(benchmark::kMillisecond);

void BM_DestinationsFilled400(benchmark::State& state) {
  PickerWindow window;
  window.SelectAllRows();
  window.PickFax();
  for (auto _ : state) {
    HWND dialog = window.OpenDestinations();
    state.PauseTiming();
    if (Must(automation::GetItems(dialog, 3015)).size() != kContacts) state.SkipWithError("lines missing");
    Must(automation::Click(dialog, IDCANCEL));
    Must(automation::WaitForWindowGone(dialog));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DestinationsFilled400)->Unit(benchmark::kMillisecond);

void BM_DestinationsOk400(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<PickerWindow>();
    window->SelectAllRows();
    window->PickFax();
    HWND dialog = window->OpenDestinations();
    state.ResumeTiming();
    Must(automation::Click(dialog, IDOK));
    state.PauseTiming();
    window.reset();
    std::error_code error;
    if (fs::file_size(fs::path(getenv("HOME")) / "FaxData", error) != 8 + 1308u * kContacts) {
      state.SkipWithError("the list file is not whole");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DestinationsOk400)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
