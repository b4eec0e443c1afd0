#include "tests/peers/xvfb/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fstream>

#include "tests/support/test_env.h"

namespace mfd::test {
namespace {

// New windows take the focus; no key bindings, menus or decorations that a
// test's keys could reach instead of the window.
constexpr char kConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

// True once a window manager announces itself on the root window
// (_NET_SUPPORTING_WM_CHECK).
bool Managed(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &count, &left, &data);
  const bool found = rc == Success && count == 1 && data != nullptr;
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

bool WindowManager::Start() {
  Stop();
  // One connection for the whole wait: a server started with -terminate
  // ends when its last client leaves, which a connection per look would be.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const std::filesystem::path config = SandboxDir() / "openbox.xml";
  std::ofstream(config) << kConfig;
  bool ready = manager_.Start({"openbox", "--sm-disable", "--config-file", config.string()},
                              SandboxDir() / "openbox.log") &&
               manager_.WaitUntilReady([display] { return Managed(display); });
  XCloseDisplay(display);
  if (!ready) manager_.Stop();
  return ready;
}

void WindowManager::Stop() { manager_.Stop(); }

}  // namespace mfd::test
