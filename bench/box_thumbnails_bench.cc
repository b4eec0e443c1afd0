// The box browser's thumbnail loader on a box's top level of 400 documents
// whose pages are 200 dpi letters, served by the simulated device on
// loopback: from the box's selection (its collection fetched, the level
// prepared) to the loader's end message, every thumbnail fetched, written
// to its placeholder file and drawn into the list's image list. The browser
// runs modally on a UI thread of its own (headless); each iteration is one
// whole load. "per_item_ms" is the time per document.
//
//   build/default/bin/box_thumbnails_bench
//
// Target: the 400 items within 3 s.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_state.h"
#include "boxclient/browser/item_data.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"

namespace {

namespace fs = std::filesystem;
using browser_fixture::TestBrowser;

constexpr int kDocuments = 400;
constexpr int kBox = 1;
constexpr char kAddress[] = "127.0.0.1";

const fs::path kBoxDevice = BOXDEVICE_DIR;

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

// The browser on its UI thread with the device connected; ended at exit.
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
    char pattern[] = "/tmp/box-thumbnails-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    made->dir = pattern;
    setenv("HOME", pattern, 1);
    setenv("TMPDIR", pattern, 1);
    setenv("UI_BACKEND", "headless", 1);
    setenv("REGISTRY_ROOT", (made->dir / "registry").c_str(), 1);
    RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                           mfd::boxlib::BitmapTable());
    RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                              mfd::boxlib::ToolBarTable(), {}, {}});
    const int port = FreePort();
    made->device = StartDevice(port, WriteDevice(made->dir));
    setenv("BOX_SERVICE_PORT", std::to_string(port).c_str(), 1);
    CSHLIBException error;
    if (TheBackEnd().OpenConnection(kAddress, &error) != 1) std::abort();
    made->ui = std::thread([made] { made->browser.DoModal(); });
    auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
    if (!window.ok()) std::abort();
    made->window = *window;
    TestBrowser::Run(made->window, [](TestBrowser& browser) {
      CTreeCtrl& tree = browser.tree();
      if (browser.CreateTreeImageList() == nullptr) std::abort();
      HTREEITEM item = tree.InsertItem("001 Scans", 3, 3, tree.GetRootItem());
      tree.SetItemData(item, BoxItemData(0));
      tree.SelectItem(item);
      TheBackEnd().selection().box = kBox;
    });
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

bool Loading(HWND window) {
  bool loading = true;
  TestBrowser::Run(window, [&](TestBrowser& browser) { loading = browser.loading(); });
  return loading;
}

void BM_BoxTopLevel400(benchmark::State& state) {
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

}  // namespace

BENCHMARK(BM_BoxTopLevel400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
