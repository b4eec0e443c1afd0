// A window manager on the virtual display (openbox), so that windows are
// placed, activated and given the keyboard focus as on a person's desktop:
// a new window takes the focus, a closed one hands it back to the window
// used before. Tests that drive dialogs as a person does run under it and
// never move the focus themselves.
//
//   XvfbDisplay display;
//   WindowManager manager;
//   ASSERT_TRUE(display.Start() && manager.Start());
#pragma once

#include "tests/peers/peer_process.h"

namespace mfd::test {

class WindowManager {
 public:
  WindowManager() = default;
  ~WindowManager() { Stop(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Starts it on the current DISPLAY; true once it manages the screen.
  bool Start();
  void Stop();

 private:
  PeerProcess manager_;
};

}  // namespace mfd::test
