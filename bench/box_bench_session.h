// What the box browser's benches share: a sandbox with the simulated device
// serving a fixture the bench writes, the back end connected to it, and the
// browser running modally on a UI thread of its own (headless).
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
#include <string>
#include <thread>

#include "boxclient/backend_data.h"
#include "boxclient/browser/tests/browser_job.h"
#include "boxclient/resources/boxlib_resources.h"
#include "platform/ui/automation.h"

namespace box_bench {

namespace fs = std::filesystem;
using browser_fixture::TestBrowser;

inline constexpr char kAddress[] = "127.0.0.1";
inline const fs::path kBoxDevice = BOXDEVICE_DIR;

struct Session {
  fs::path dir;
  pid_t device = 0;
  TestBrowser browser{0};
  std::thread ui;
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
inline Session* OpenSession(std::string pattern,
                            const std::function<fs::path(const fs::path&)>& write_device) {
  auto* made = new Session;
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
  made->device = StartDevice(port, write_device(made->dir));
  setenv("BOX_SERVICE_PORT", std::to_string(port).c_str(), 1);
  CSHLIBException error;
  if (TheBackEnd().OpenConnection(kAddress, &error) != 1) std::abort();
  return made;
}

// The browser shown on its own UI thread.
inline void ShowBrowser(Session* session) {
  session->ui = std::thread([session] { session->browser.DoModal(); });
  auto window = mfd::ui::automation::WaitForDialog(mfd::boxlib::kBrowserTemplate);
  if (!window.ok()) std::abort();
  session->window = *window;
}

// Closes the browser, stops the device and removes the sandbox (at exit).
inline void EndSession(Session& s) {
  TestBrowser::Run(s.window, [](TestBrowser& browser) { browser.CloseBrowser(); });
  s.ui.join();
  kill(s.device, SIGTERM);
  waitpid(s.device, nullptr, 0);
  fs::remove_all(s.dir);
}

}  // namespace box_bench
