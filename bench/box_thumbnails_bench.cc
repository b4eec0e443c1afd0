// The box browser's thumbnail loader on a box's top level of 400 documents
// whose pages are 200 dpi letters, served by the simulated device on
// loopback: from the box's selection (its collection fetched, the level
// prepared) to the loader's end message, every thumbnail fetched, written
// to its placeholder file and drawn into the list's image list. The browser
// runs modally on a UI thread of its own (headless); each iteration is one
// whole load. "per_item_ms" is the time per document.
//
// Side by side: top_level_400/ours is that load; top_level_400/curl is the
// device's floor, one curl process fetching the same 400 thumbnails from
// the same device into /dev/null, opening a new connection for each;
// top_level_400/curl_kept does the same on one kept connection, as the back
// end does.
//
//   build/default/bin/box_thumbnails_bench
//
// Target: the 400 items within 3 s.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/box_bench_session.h"
#include "bench/side_by_side.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"

namespace {

namespace fs = std::filesystem;
using box_bench::kBoxDevice;
using box_bench::OpenSession;
using box_bench::Session;
using box_bench::ShowBrowser;
using box_bench::TestBrowser;

constexpr int kDocuments = 400;
constexpr int kBox = 1;

// A box of 400 one-page documents, each page a 200 dpi letter.
fs::path WriteDevice(const fs::path& dir) {
  const fs::path folder = dir / "device";
  fs::create_directories(folder);
  fs::create_directory_symlink(kBoxDevice / "fixtures/office/pages", folder / "pages");
  std::ofstream json(folder / "device.json");
  json << R"({"name": "Bench device", "clock": 5000, "engine_info": true, "boxes": [)"
       << R"({"number": 1, "name": "Scans", "items": [)";
  for (int i = 1; i <= kDocuments; ++i) {
    json << (i == 1 ? "" : ",") << R"({"kind": "document", "number": )" << i
         << R"(, "name": "Scan )" << i
         << R"(", "colour_mode": 0, "attribute": 0, "pages": [{"image": "pages/letter.pbm",)"
            R"( "colour_mode": 0, "attribute": 0, "dpi": 200, "paper": 9}]})";
  }
  json << "]}]}";
  return folder;
}

// The browser on its UI thread with the device connected and the box
// selected in the tree; ended by main.
Session& TheSession() {
  return box_bench::SharedSession([] {
    std::unique_ptr<Session> made = OpenSession("/tmp/box-thumbnails-bench.XXXXXX", WriteDevice);
    ShowBrowser(made.get());
    TestBrowser::Run(made->window, [](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      if (browser.CreateTreeImageList() == nullptr) std::abort();
      HTREEITEM item = tree.InsertItem("001 Scans", 3, 3, tree.GetRootItem());
      tree.SetItemData(item, BoxItemData(0));
      tree.SelectItem(item);
      TheBackEnd().selection().box = kBox;
    });
    return made;
  });
}

bool Loading(HWND window) {
  bool loading = true;
  TestBrowser::Run(window, [&](TestBrowser& browser) { loading = browser.loader().loading(); });
  return loading;
}

void BM_BoxTopLevelOurs(benchmark::State& state) {
  Session& session = TheSession();
  int rows = 0;
  double total_ms = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    bool started = false;
    TestBrowser::Run(session.window, [&](TestBrowser& browser) {
      CSHLIBException error;
      started = browser.LoadCollection(kBox, 0, &error) && browser.LoadBoxContents(false) == 1;
    });
    if (!started) {
      state.SkipWithError("the load did not start");
      break;
    }
    while (Loading(session.window)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
    TestBrowser::Run(session.window,
                     [&](TestBrowser& browser) { rows = browser.content_list().GetItemCount(); });
  }
  state.counters["rows"] = rows;
  state.counters["per_item_ms"] =
      total_ms / (static_cast<double>(kDocuments) * static_cast<double>(state.iterations()));
}

// The 400 thumbnail fetches as curl makes them: one process, one config of
// URLs with the back end's client header, bodies to /dev/null; with
// `close`, each asks the device to close the connection after its reply.
fs::path CurlConfig(bool close) {
  const fs::path path = TheSession().dir / (close ? "closing.curl" : "kept.curl");
  if (fs::exists(path)) return path;
  std::ofstream out(path);
  out << "silent\nfail\nnoproxy = \"*\"\nheader = \"X-Box-Client: bench\"\n";
  if (close) out << "header = \"Connection: close\"\n";
  const std::string port = std::getenv("BOX_SERVICE_PORT");
  for (int document = 1; document <= kDocuments; ++document) {
    out << "url = \"http://" << box_bench::kAddress << ":" << port << "/boxes/" << kBox
        << "/documents/" << document << "/pages/1/thumbnail?folder=0\"\n"
        << "output = \"/dev/null\"\n";
  }
  return path;
}

void Curl(benchmark::State& state, bool close) {
  const std::string command = "curl --config '" + CurlConfig(close).string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("a fetch failed");
      break;
    }
  }
}

void BM_BoxTopLevelCurl(benchmark::State& state) { Curl(state, true); }
void BM_BoxTopLevelCurlKept(benchmark::State& state) { Curl(state, false); }

}  // namespace

BENCHMARK(BM_BoxTopLevelOurs)->Name("top_level_400/ours")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_BoxTopLevelCurl)->Name("top_level_400/curl")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_BoxTopLevelCurlKept)->Name("top_level_400/curl_kept")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

int main(int argc, char** argv) { return box_bench::RunAndEndSession(argc, argv); }
