// What the box browser's benches share: a sandbox with the simulated device
// serving a fixture the bench writes, the back end connected to it, and the
// browser running modally on a UI thread of its own (headless).
//
// The browser's one-thread state (its state, the selection, the current
// collection...) belongs to the browser's thread: a bench reads and sets it
// only in jobs run there (TestBrowser::Run). The session is opened by the
// first benchmark that asks and ended by main before it returns, on the
// main thread that opened it: at exit the main thread's message queue,
// through which the browser is closed, is already gone.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/side_by_side.h"
#include "boxclient/backend_data.h"
#include "boxclient/browser/browser_thread_scope.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"

namespace box_bench {

namespace fs = std::filesystem;
using browser_fixture::TestBrowser;

inline constexpr char kAddress[] = "127.0.0.1";
inline const fs::path kBoxDevice = BOXDEVICE_DIR;

// The sandbox, its devices and the browser, ended with the object.
struct Session {
  Session() = default;
  // Closes the browser and waits for its thread, stops the devices and
  // removes the sandbox; on the thread that opened the session.
  ~Session() {
    if (ui.joinable()) {
      TestBrowser::Run(window, [](TestBrowser& browser) { browser.CloseBrowser(); });
      ui.join();
    }
    for (const pid_t device : devices) {
      kill(device, SIGTERM);
      waitpid(device, nullptr, 0);
    }
    fs::remove_all(dir);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  fs::path dir;
  std::vector<pid_t> devices;  // the session's own device first
  std::thread ui;              // runs the browser, which lives on it
  HWND window = nullptr;
};

// A TCP port of 127.0.0.1 that was free a moment ago.
inline int FreePort() {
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

inline bool Serves(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool served = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return served;
}

// The simulated device serving `fixture` on `port`, ready within 60 s; one
// that closes each connection after its reply when `close_connections`.
inline pid_t StartDevice(int port, const fs::path& fixture, bool close_connections = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string script = (kBoxDevice / "boxdevice").string();
    const std::string port_text = std::to_string(port);
    const std::string device = std::string(kAddress) + "=" + fixture.string();
    execl("/usr/bin/python3", "python3", script.c_str(), "--port", port_text.c_str(), "--device",
          device.c_str(), close_connections ? "--close-connections" : static_cast<char*>(nullptr),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Serves(port)) {
    if (std::chrono::steady_clock::now() > deadline) std::abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pid;
}

// A session in a fresh sandbox named after `pattern` ("/tmp/x.XXXXXX"):
// the library's resources registered, the device serving what
// `write_device` writes into the sandbox, the back end connected.
inline std::unique_ptr<Session> OpenSession(
    std::string pattern, const std::function<fs::path(const fs::path&)>& write_device) {
  auto made = std::make_unique<Session>();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  made->dir = pattern;
  setenv("HOME", pattern.c_str(), 1);
  setenv("TMPDIR", pattern.c_str(), 1);
  setenv("UI_BACKEND", "headless", 1);
  setenv("REGISTRY_ROOT", (made->dir / "registry").c_str(), 1);
  RegisterResourceTables(mfd::boxlib::DialogTable(), mfd::boxlib::MenuTable(),
                         mfd::boxlib::BitmapTable());
  RegisterResourceTables(MoreResourceTables{mfd::boxlib::AcceleratorTable(),
                                            mfd::boxlib::ToolBarTable(),
                                            mfd::boxlib::AnimationTable(), {}});
  const int port = FreePort();
  made->devices.push_back(StartDevice(port, write_device(made->dir)));
  setenv("BOX_SERVICE_PORT", std::to_string(port).c_str(), 1);
  CSHLIBException error;
  if (TheBackEnd().OpenConnection(kAddress, &error) != 1) std::abort();
  return made;
}

// The browser made and shown on its own UI thread, which holds the
// browser's state for the session, as the library's export does.
inline void ShowBrowser(Session* session) {
  session->ui = std::thread([] {
    const BrowserThreadScope browser_thread;
    TestBrowser browser(0);
    browser.DoModal();
  });
  auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
  if (!window.ok()) std::abort();
  session->window = *window;
}

// The program's one session: `open` makes it on the first call.
inline std::unique_ptr<Session>& SharedSessionSlot() {
  static std::unique_ptr<Session> session;
  return session;
}
inline Session& SharedSession(const std::function<std::unique_ptr<Session>()>& open) {
  std::unique_ptr<Session>& session = SharedSessionSlot();
  if (!session) session = open();
  return *session;
}

// Runs the registered benchmarks, then ends the session if one was opened,
// before main returns; main's result.
inline int RunAndEndSession(int argc, char** argv) {
  const int result = bench::RunSideBySide(argc, argv);
  SharedSessionSlot().reset();
  return result;
}

}  // namespace box_bench
