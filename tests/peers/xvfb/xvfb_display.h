// A virtual X display for one test process: Xvfb picks a free display
// number itself (-displayfd), so parallel tests never clash; the fixture
// points DISPLAY at it (and clears WAYLAND_DISPLAY) for the process and the
// tools it runs, and stops the server when it goes. The server also ends by
// itself once its last client has gone (-terminate), so a test that crashes
// leaves none behind.
//
//   XvfbDisplay display;
//   ASSERT_TRUE(display.Start());
//   ... show windows, then drive them from outside:
//   RunTool({"xdotool", "mousemove", "--sync", "40", "60", "click", "1"});
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/peers/peer_process.h"

namespace mfd::test {

class XvfbDisplay {
 public:
  XvfbDisplay() = default;
  ~XvfbDisplay() { Stop(); }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // Starts the server (one screen, 24 bits) and sets DISPLAY; false when it
  // did not come up within kPeerStartLimit.
  bool Start(int width = 1024, int height = 768);
  // As Start, but DISPLAY stays as it is: a display for a program the test
  // runs with DISPLAY=name(), away from the test's windows and from other
  // programs' (one pointer grab per display: a menu open on it keeps
  // another client's menu from showing).
  bool StartAside(int width = 1024, int height = 768);
  void Stop();
  // ":N" once started.
  const std::string& name() const { return name_; }

 private:
  PeerProcess server_;
  std::string name_;
};

struct ToolRun {
  int exit_code = -1;  // -1: did not start, did not end in time, or killed
  std::string output;  // standard output
};

// Runs a program (looked up in PATH) on the current DISPLAY and collects its
// standard output; kills it when it has not ended within `limit`.
ToolRun RunTool(const std::vector<std::string>& argv,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// The shown X window whose name is exactly `title` (xdotool search), 0 when none
// appears within `limit`.
unsigned long FindXWindow(const std::string& title,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));

// The colours (0xRRGGBB) of the screen's pixels in a rectangle, rows from
// the top; empty when it could not be read (off the screen).
std::vector<std::uint32_t> ReadScreen(int x, int y, int width, int height);

// Asks the window to close as a window manager's close box does (the
// WM_DELETE_WINDOW protocol; the virtual display has no window manager).
bool SendCloseRequest(unsigned long window);

}  // namespace mfd::test
