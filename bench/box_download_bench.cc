// The stand-alone download of a 100-page document of A4 200 dpi 1-bit
// pages from the simulated device on loopback, written once as one
// multi-page TIFF and once as a PDF by the download engine, from the
// progress window's first showing to the engine thread's end. The browser
// runs modally on a UI thread of its own (headless). "transfer_ms" is the
// same 100 pages fetched alone, one after the other, without writing;
// "engine_per_page_ms" is the download's time per page beyond that.
//
// Side by side, the transfer alone: transfer/ours fetches the 100 pages
// through the back end from the device, which keeps connections open;
// transfer/curl is one curl process fetching the same 100 resources into
// /dev/null on one kept connection. transfer_closing/ours and /curl do the
// same against a second device that closes each connection after its reply.
//
//   build/default/bin/box_download_bench
//
// Target: at most 4 s for each file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/box_bench_session.h"
#include "bench/side_by_side.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/download_dialogs.h"
#include "boxclient/browser/download_engine.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/resources/boxlib_resources.h"
#include "boxclient/selection.h"
#include "platform/ui/automation.h"
#include "platform/win32/sync.h"

namespace {

namespace fs = std::filesystem;
using box_bench::kBoxDevice;
using box_bench::OpenSession;
using box_bench::Session;
using box_bench::ShowBrowser;
using box_bench::TestBrowser;

constexpr int kPages = 100;
constexpr DWORD kBox = 1;
constexpr DWORD kDocument = 1;

// Box 1 holding one document of 100 A4 pages at 200 dpi, 1 bit deep.
fs::path WriteDevice(const fs::path& dir) {
  const fs::path folder = dir / "device";
  fs::create_directories(folder);
  std::ofstream json(folder / "device.json");
  json << R"({"name": "Bench device", "clock": 5000, "engine_info": true, "boxes": [)"
       << R"({"number": 1, "name": "Scans", "items": [{"kind": "document", "number": 1,)"
       << R"( "name": "Report", "pages": [)";
  for (int i = 1; i <= kPages; ++i) {
    json << (i == 1 ? "" : ",")
         << R"({"generate": {"kind": "bw", "width": 1654, "height": 2339}, "colour_mode": 0,)"
            R"( "attribute": 0, "dpi": 200, "paper": 9})";
  }
  json << "]}]}]}";
  return folder;
}

// The document's 100 page records as the device lists them, for the main
// thread's own fetches; the selection's copies belong to the browser.
const std::vector<BOX_PAGE_RECORD>& Pages() {
  static const std::vector<BOX_PAGE_RECORD> pages = [] {
    CSHLIBException error;
    BoxBlock<BOX_PAGE_RECORD> records;
    const int count = TheBackEnd().GetPagePropertyList(kDocument, 0, kBox, &error, &records);
    if (count != kPages) std::abort();
    return std::vector<BOX_PAGE_RECORD>(records.get(), records.get() + count);
  }();
  return pages;
}

// The browser on its UI thread with the device connected and the
// document's pages chosen; ended by main.
Session& TheSession() {
  return box_bench::SharedSession([] {
    std::unique_ptr<Session> made = OpenSession("/tmp/box-download-bench.XXXXXX", WriteDevice);
    ShowBrowser(made.get());
    TestBrowser::Run(made->window, [](TestBrowser&) {
      TheBackEnd().selection() = BoxSelection{kBox, "", 0, kDocument};
      SHLIB_PAGE_NODE* head = nullptr;
      SHLIB_PAGE_NODE** tail = &head;
      for (const BOX_PAGE_RECORD& page : Pages()) {
        *tail = NewPageNode(0, kDocument, page);
        tail = &(*tail)->next;
      }
      ReplaceSelectedPages(head);
      TheSelection().document_name = "Report";
    });
    return made;
  });
}

// The device that closes each connection after its reply, serving the same
// document; its port, started once and stopped with the session.
int ClosingPort() {
  static const int port = [] {
    const int chosen = box_bench::FreePort();
    Session& session = TheSession();
    session.devices.push_back(box_bench::StartDevice(chosen, session.dir / "device", true));
    return chosen;
  }();
  return port;
}

// Runs `run` with the back end's calls going to the device on `port`.
template <typename Run>
auto OnPort(int port, Run run) {
  const std::string kept = std::getenv("BOX_SERVICE_PORT");
  setenv("BOX_SERVICE_PORT", std::to_string(port).c_str(), 1);
  auto result = run();
  setenv("BOX_SERVICE_PORT", kept.c_str(), 1);
  return result;
}

// The 100 pages fetched one after the other, nothing written.
double TransferMs() {
  const auto begin = std::chrono::steady_clock::now();
  for (const BOX_PAGE_RECORD& record : Pages()) {
    CSHLIBException error;
    HGLOBAL page = TheBackEnd().GetPageBmp(&record, nullptr, nullptr, nullptr, &error);
    if (page == nullptr) std::abort();
    CSHLIBBackEndData::FreeGlobalBlock(&page);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
      .count();
}

// One download through a progress window of the browser; its time in ms,
// or a negative number when it did not complete.
double DownloadMs(Session& session, const char* extension, int format) {
  CSHLIBDownLoadInProgress* progress = nullptr;
  std::chrono::steady_clock::time_point begin;
  TestBrowser::Run(session.window, [&](TestBrowser& browser) {
    SHLIBBrowserState& state = TheBrowserState();
    state.download_target_path = (session.dir / "report").string();
    state.download_target_extension = extension;
    state.download_format_index = format;
    state.transfer_answer = 0;
    CSHLIBBackEndData& back_end = TheBackEnd();
    DownloadJob job = DownloadJob::FromSelection(state, TheSelection(), back_end.selection());
    begin = std::chrono::steady_clock::now();
    progress = new CSHLIBDownLoadInProgress(&browser, state, back_end, std::move(job));
    if (!progress->Create()) std::abort();
    progress->ShowWindow(SW_SHOW);
  });
  WaitForSingleObject(progress->download()->m_hThread, INFINITE);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  bool completed = false;
  TestBrowser::Run(session.window, [&](TestBrowser&) {
    delete progress;
    completed = TheBrowserState().download_state == 1;
  });
  return completed ? ms : -1;
}

void Download(benchmark::State& state, const char* extension, int format) {
  Session& session = TheSession();
  // The device makes each page once; the figures count it made.
  static const bool warm = TransferMs() > 0;
  (void)warm;
  const double transfer_ms = TransferMs();
  double total_ms = 0;
  for (auto _ : state) {
    const double ms = DownloadMs(session, extension, format);
    if (ms < 0) {
      state.SkipWithError("the download did not complete");
      break;
    }
    total_ms += ms;
  }
  const double per_run = total_ms / static_cast<double>(state.iterations());
  state.counters["transfer_ms"] = transfer_ms;
  state.counters["engine_per_page_ms"] = (per_run - transfer_ms) / kPages;
}

void BM_MultiPageTiff100(benchmark::State& state) { Download(state, "tif", 2); }
void BM_Pdf100(benchmark::State& state) { Download(state, "pdf", 3); }

// The 100 page fetches as curl makes them: one process, one config of
// URLs with the back end's headers, bodies to /dev/null.
fs::path CurlConfig() {
  static const fs::path config = [] {
    const fs::path path = TheSession().dir / "pages.curl";
    std::ofstream out(path);
    out << "silent\nfail\nnoproxy = \"*\"\nheader = \"X-Box-Client: bench\"\n";
    for (const BOX_PAGE_RECORD& page : Pages()) {
      out << "url = \"http://" << box_bench::kAddress << ":PORT/boxes/" << page.box
          << "/documents/" << page.document << "/pages/" << page.number
          << "/image?folder=" << page.folder << "\"\noutput = \"/dev/null\"\n";
    }
    return path;
  }();
  return config;
}

double CurlMs(int port) {
  // The port goes in per run: the config names it PORT.
  const std::string command = "sed s/:PORT/:" + std::to_string(port) + "/ '" +
                              CurlConfig().string() + "' | curl --config -";
  const auto begin = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
      .count();
}

// The session's device; the session names its port when it starts.
int KeptPort() {
  TheSession();
  return std::atoi(std::getenv("BOX_SERVICE_PORT"));
}

// Each iteration is the 100 fetches; a device's pages are made before the
// first timed one.
template <typename Fetch>
void Transfer(benchmark::State& state, int port, Fetch fetch) {
  TheSession();
  static std::vector<int> warmed;
  if (std::find(warmed.begin(), warmed.end(), port) == warmed.end()) {
    OnPort(port, TransferMs);
    warmed.push_back(port);
  }
  for (auto _ : state) {
    const double ms = fetch(port);
    if (ms < 0) {
      state.SkipWithError("a fetch failed");
      break;
    }
    state.SetIterationTime(ms / 1000);
  }
}

double OursMs(int port) { return OnPort(port, TransferMs); }

void BM_TransferOurs(benchmark::State& state) { Transfer(state, KeptPort(), OursMs); }
void BM_TransferCurl(benchmark::State& state) { Transfer(state, KeptPort(), CurlMs); }
void BM_TransferClosingOurs(benchmark::State& state) { Transfer(state, ClosingPort(), OursMs); }
void BM_TransferClosingCurl(benchmark::State& state) { Transfer(state, ClosingPort(), CurlMs); }

}  // namespace

BENCHMARK(BM_MultiPageTiff100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pdf100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TransferOurs)->Name("transfer/ours")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);
BENCHMARK(BM_TransferCurl)->Name("transfer/curl")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);
BENCHMARK(BM_TransferClosingOurs)->Name("transfer_closing/ours")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);
BENCHMARK(BM_TransferClosingCurl)->Name("transfer_closing/curl")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);

int main(int argc, char** argv) { return box_bench::RunAndEndSession(argc, argv); }
