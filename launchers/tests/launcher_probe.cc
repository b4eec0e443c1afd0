// The launchers' start-up in a process of the tests, with every message box
// it shows written out and answered with OK:
//
//   launcher_probe boxlaunch   boxlaunch's application object, run as the
//                              program runs it
//   launcher_probe booklaunch  booklaunch's run
//   launcher_probe twain       boxlib's browser in TWAIN mode (1), run by a
//                              stand-in application window titled
//                              "Scanning Application"; once the browser
//                              shows, the application window is put in
//                              front and a window titled "TWAIN host ready"
//                              says so. Writes "front" when the browser
//                              comes to the front again within 20 s, then
//                              closes it.
//
// Each box is written as "box CAPTION: TEXT", with " (error icon)" when it
// has MB_ICONERROR, before it is answered, so that a launcher that ends its
// process at once still leaves the line. Then "exit N" when the run returns
// (a launcher that ends its process writes nothing more); the exit code is
// the run's.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "launchers/booklaunch/booklaunch_main.h"
#include "launchers/boxlaunch/boxlaunch_app.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/wnd.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"

namespace {

namespace automation = mfd::ui::automation;
using std::chrono::milliseconds;

void WriteLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Answers the message boxes of this process until `done`.
class BoxNarrator {
 public:
  BoxNarrator() : thread_([this] { Run(); }) {}
  ~BoxNarrator() {
    done_ = true;
    thread_.join();
  }

 private:
  void Run() {
    while (!done_) {
      auto box = automation::WaitForMessageBox(milliseconds(50));
      if (!box.ok()) continue;
      const bool error_icon = (box->type & MB_ICONMASK) == MB_ICONERROR;
      WriteLine("box " + box->caption + ": " + box->text + (error_icon ? " (error icon)" : ""));
      (void)automation::AnswerMessageBox(IDOK, milliseconds(5000));
    }
  }

  std::atomic<bool> done_{false};
  std::thread thread_;
};

int RunBoxLaunch(int argc, char** argv) {
  mfd::boxlaunch::CboxlaunchApp app;
  return AfxWinMain(argc, argv);
}

// The stand-in scanning application's side while its browser runs.
void WatchTwainBrowser(HWND application, const std::string& title) {
  auto browser = automation::WaitForTitle(title, milliseconds(20000));
  if (!browser.ok()) {
    WriteLine("no browser");
    return;
  }
  (void)automation::OnWindowThread(application, [](CWnd& window) { window.SetForegroundWindow(); });
  CWnd ready;
  ready.CreateEx(0, "Probe", "TWAIN host ready", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (GetForegroundWindow() != *browser && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  if (GetForegroundWindow() == *browser) WriteLine("front");
  ready.DestroyWindow();
  (void)automation::Close(*browser);
}

int RunTwainBrowser() {
  mfd::win32::Library box_library("boxlib.dll");
  auto browse = box_library.Get<int (*)(int)>("fnExportSharedLibrary");
  mfd::win32::Library language("QXLang.dll");
  if (browse == nullptr || !language) {
    WriteLine("boxlib not loaded");
    return 2;
  }
  CWnd application;
  application.CreateEx(0, "Probe", "Scanning Application", WS_POPUP, RECT{0, 0, 100, 100},
                       nullptr, 0);
  const std::string title = mfd::win32::LoadStringText(language.get(), 36).value_or("?");
  std::thread watcher([&] { WatchTwainBrowser(application.m_hWnd, title); });
  WriteLine("browser " + std::to_string(browse(1)));
  watcher.join();
  application.DestroyWindow();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  int code = 2;
  {
    BoxNarrator narrator;
    if (what == "boxlaunch") code = RunBoxLaunch(1, argv);
    if (what == "booklaunch") code = mfd::booklaunch::RunBookLaunch();
    if (what == "twain") code = RunTwainBrowser();
  }
  WriteLine("exit " + std::to_string(code));
  return code;
}
