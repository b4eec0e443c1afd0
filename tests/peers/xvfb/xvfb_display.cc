/*
 * Runs an Xvfb server for a test and gives the test ways to act on the display from outside. Start
 * launches the server, learns its number from its log and sets DISPLAY, which the tools and Xlib
 * connections below then use; so it has to succeed before they are called. RunTool is the base for
 * running programs, and FindXWindow polls through it, while closing a window and reading pixels go
 * straight to Xlib.
 */
#include "tests/peers/xvfb/xvfb_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "tests/peers/xvfb/screen_failure_dump.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

// POSIX leaves this declaration to the program. RunTool passes it on, so its children see the
// DISPLAY that Start sets.
extern char** environ;

namespace mfd::test {
namespace {

using Clock = std::chrono::steady_clock;

// The display number Xvfb wrote on its own line, or empty.
std::string DisplayNumber(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // Only a line made up entirely of digits counts, so "99" is taken and "display 99" is passed
    // over.
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
  }
  return {};
}

}  // namespace

bool XvfbDisplay::Start(int width, int height) {
  // The environment changes only after the server is up; a failed start leaves DISPLAY as it was.
  if (!StartAside(width, height)) return false;
  InstallScreenFailureDump();
  ::setenv("DISPLAY", name_.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  return true;
}

bool XvfbDisplay::StartAside(int width, int height) {
  // Ends an earlier server and clears name_, so name() stays empty if this start fails.
  Stop();
  // A log of its own: each server writes its number there.
  static std::atomic<int> servers{0};
  const std::filesystem::path log = SandboxDir() / ("xvfb-" + std::to_string(++servers) + ".log");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  if (!server_.Start({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                      "-terminate"},
                     log)) {
    return false;
  }
  std::string number;
  // The predicate also stores what it finds: once the log holds "99", number is "99" and name_
  // becomes ":99".
  if (!server_.WaitUntilReady([&] { return !(number = DisplayNumber(log)).empty(); })) {
    server_.Stop();
    return false;
  }
  name_ = ":" + number;
  return true;
}

void XvfbDisplay::Stop() {
  server_.Stop();
  name_.clear();
}

ToolRun RunTool(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ToolRun run;
  if (argv.empty()) return run;
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy dup2 makes at
  // descriptor 1 lacks the flag and survives.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write end closes next. Left open, it would keep read from ever reporting end of
  // file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return run;
  }
  const auto deadline = Clock::now() + limit;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd wait{out[0], POLLIN, 0};
    // A timeout or an interrupting signal goes round again, where the time left is worked out
    // afresh.
    if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  // The child gets only what remains of the limit, since reading has used up part of it. Without a
  // status, exit_code stays -1 and the output read so far is kept.
  const std::optional<int> status =
      WaitForChildExit(pid, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  if (!status) return run;
  run.exit_code = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  return run;
}

namespace {

// xdotool matches names as extended regular expressions: a title such as
// "Browser (TWAIN)" is looked for as it stands.
std::string ExactNamePattern(const std::string& title) {
  // The anchors stop "Print" from matching "Print setup"; "Browser (TWAIN)" becomes "^Browser
  // \(TWAIN\)$".
  std::string pattern = "^";
  for (char c : title) {
    if (std::string_view(".[]{}()\\*+?|^$").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

}  // namespace

unsigned long FindXWindow(const std::string& title, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  do {
    ToolRun found = RunTool({"xdotool", "search", "--onlyvisible", "--name", ExactNamePattern(title)}, limit);
    std::istringstream ids(found.output);
    unsigned long id = 0;
    // When several windows share the title, the first id listed wins.
    if (found.exit_code == 0 && ids >> id) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return 0;
}

bool SendCloseRequest(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // For WM_PROTOCOLS, the first long names the protocol and the second carries the timestamp.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // A true result means the request was sent, not that the window has closed.
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

std::vector<std::uint32_t> ReadScreen(int x, int y, int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || width <= 0 || height <= 0) {
    if (display != nullptr) XCloseDisplay(display);
    return {};
  }
  std::vector<std::uint32_t> pixels;
  // Off the screen's edges the server refuses the whole read.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // A refused read gives a null image, so pixels stays empty.
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        // The pixel at (column, row) lands at index row * width + column: with width 10, column 3
        // of row 2 is entry 23. The mask keeps the 24 colour bits.
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return pixels;
}

}  // namespace mfd::test
