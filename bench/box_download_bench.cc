// The stand-alone download of a 100-page document of A4 200 dpi 1-bit
// pages from the simulated device on loopback, written once as one
// multi-page TIFF and once as a PDF by the download engine, from the
// progress window's first showing to the engine thread's end. The browser
// runs modally on a UI thread of its own (headless). "transfer_ms" is the
// same 100 pages fetched alone, one after the other, without writing;
// "engine_per_page_ms" is the download's time per page beyond that.
//
//   build/default/bin/box_download_bench
//
// Target: at most 4 s for each file.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
using browser_fixture::TestBrowser;

constexpr int kPages = 100;
constexpr DWORD kBox = 1;
constexpr DWORD kDocument = 1;
constexpr char kAddress[] = "127.0.0.1";

const fs::path kBoxDevice = BOXDEVICE_DIR;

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

// A TCP port of 127.0.0.1 that was free a moment ago.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool Serves(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool served = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return served;
}

// The simulated device serving `fixture` on `port`, ready within 60 s.
pid_t StartDevice(int port, const fs::path& fixture) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string script = (kBoxDevice / "boxdevice").string();
    const std::string port_text = std::to_string(port);
    const std::string device = std::string(kAddress) + "=" + fixture.string();
    execl("/usr/bin/python3", "python3", script.c_str(), "--port", port_text.c_str(), "--device",
          device.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Serves(port)) {
    if (std::chrono::steady_clock::now() > deadline) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pid;
}

// The browser on its UI thread with the device connected and the
// document's pages chosen; ended at exit.
struct Session {
  fs::path dir;
  pid_t device = 0;
  TestBrowser browser{0};
  std::thread ui;
  HWND window = nullptr;
};

Session& TheSession() {
  static Session* session = [] {
    auto* made = new Session;
    char pattern[] = "/tmp/box-download-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    made->dir = pattern;
    setenv("HOME", pattern, 1);
    setenv("TMPDIR", pattern, 1);
    setenv("UI_BACKEND", "headless", 1);
    setenv("REGISTRY_ROOT", (made->dir / "registry").c_str(), 1);
    RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                           mfd::boxlib::BitmapTable());
    RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                              mfd::boxlib::ToolBarTable(),
                                              mfd::boxlib::AnimationTable(), {}});
    const int port = FreePort();
    made->device = StartDevice(port, WriteDevice(made->dir));
    setenv("BOX_SERVICE_PORT", std::to_string(port).c_str(), 1);
    CSHLIBException error;
    if (TheBackEnd().OpenConnection(kAddress, &error) != 1) std::abort();
    TheBackEnd().selection() = BoxSelection{kBox, "", 0, kDocument};
    BoxBlock<BOX_PAGE_RECORD> records;
    const int count = TheBackEnd().GetPagePropertyList(kDocument, 0, kBox, &error, &records);
    if (count != kPages) std::abort();
    SHLIB_PAGE_NODE* head = nullptr;
    SHLIB_PAGE_NODE** tail = &head;
    for (int i = 0; i < count; ++i) {
      *tail = NewPageNode(0, kDocument, records.get()[i]);
      tail = &(*tail)->next;
    }
    ReplaceSelectedPages(head);
    TheSelection().document_name = "Report";
    made->ui = std::thread([made] { made->browser.DoModal(); });
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
    if (!window.ok()) std::abort();
    made->window = *window;
    std::atexit([] {
      Session& s = TheSession();
      TestBrowser::Run(s.window, [](TestBrowser& browser) { browser.CloseBrowser(); });
      s.ui.join();
      kill(s.device, SIGTERM);
      waitpid(s.device, nullptr, 0);
      fs::remove_all(s.dir);
    });
    return made;
  }();
  return *session;
}

// The 100 pages fetched one after the other, nothing written.
double TransferMs() {
  const auto begin = std::chrono::steady_clock::now();
  for (const SHLIB_PAGE_NODE* node = TheSelection().pages; node != nullptr; node = node->next) {
    CSHLIBException error;
    HGLOBAL page = TheBackEnd().GetPageBmp(node->page_record, nullptr, nullptr, nullptr, &error);
    if (page == nullptr) std::abort();
    CSHLIBBackEndData::FreeGlobalBlock(&page);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
      .count();
}

// One download through a progress window of the browser; its time in ms,
// or a negative number when it did not complete.
double DownloadMs(Session& session, const char* extension, int format) {
  SHLIBBrowserState& state = TheBrowserState();
  state.download_target_path = (session.dir / "report").string();
  state.download_target_extension = extension;
  state.download_format_index = format;
  state.transfer_answer = 0;
  CSHLIBDownLoadInProgress* progress = nullptr;
  const auto begin = std::chrono::steady_clock::now();
  TestBrowser::Run(session.window, [&](TestBrowser& browser) {
    progress = new CSHLIBDownLoadInProgress(&browser);
    if (!progress->Create()) std::abort();
    progress->ShowWindow(SW_SHOW);
  });
  WaitForSingleObject(progress->download()->m_hThread, INFINITE);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  TestBrowser::Run(session.window, [&](TestBrowser&) { delete progress; });
  return state.download_state == 1 ? ms : -1;
}

void Download(benchmark::State& state, const char* extension, int format) {
  Session& session = TheSession();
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

}  // namespace

BENCHMARK(BM_MultiPageTiff100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Pdf100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
