/*
 * Asks the X server about one window or the whole screen. Each query opens its own connection to
 * the display DISPLAY names and closes it on return, so nothing is kept between calls. The window
 * queries swap in a quiet error handler, ask, sync and restore the old one; a window that has
 * vanished gives an empty answer or 0.
 */
#include "tests/peers/xvfb/window_facts.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace mfd::test {
namespace {

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

Connection Open() { return Connection(XOpenDisplay(nullptr), &XCloseDisplay); }

// Errors (a window gone meanwhile) answer "none" instead of ending the process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<ScreenPlace> PlaceOnScreen(unsigned long window) {
  Connection display = Open();
  if (display == nullptr) return std::nullopt;
  auto* previous = XSetErrorHandler(&IgnoreError);
  XWindowAttributes attributes{};
  Window child = 0;
  int x = 0, y = 0;
  // Translates the window's own origin to root coordinates: attributes.x and y are relative to the
  // parent, which may be a window manager's frame.
  const bool ok = XGetWindowAttributes(display.get(), window, &attributes) != 0 &&
                  XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y,
                                        &child) != 0;
  // Xlib's error handler is process-wide; the sync collects outstanding errors while the quiet one
  // still stands.
  XSync(display.get(), False);
  XSetErrorHandler(previous);
  if (!ok) return std::nullopt;
  return ScreenPlace{x, y, attributes.width, attributes.height};
}

unsigned long TransientFor(unsigned long window) {
  Connection display = Open();
  if (display == nullptr) return 0;
  auto* previous = XSetErrorHandler(&IgnoreError);
  Window owner = 0;
  const bool ok = XGetTransientForHint(display.get(), window, &owner) != 0;
  XSync(display.get(), False);
  XSetErrorHandler(previous);
  return ok ? owner : 0;
}

std::optional<bool> Minimized(unsigned long window) {
  Connection display = Open();
  if (display == nullptr) return std::nullopt;
  auto* previous = XSetErrorHandler(&IgnoreError);
  const Atom wm_state = XInternAtom(display.get(), "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  // A window without the property still gives Success, but with format 0 and count 0, hence the
  // checks below.
  const bool ok = XGetWindowProperty(display.get(), window, wm_state, 0, 1, False, wm_state, &type, &format, &count,
                                     &left, &data) == Success;
  XSync(display.get(), False);
  XSetErrorHandler(previous);
  std::optional<bool> minimized;
  // A 32-bit property comes as longs.
  if (ok && data != nullptr && format == 32 && count == 1) {
    minimized = *reinterpret_cast<const long*>(data) == IconicState;
  }
  if (data != nullptr) XFree(data);
  return minimized;
}

std::optional<ScreenPlace> RootPlace() {
  Connection display = Open();
  if (display == nullptr) return std::nullopt;
  // Both sizes come from the connection's setup data, without a request that could fail.
  return ScreenPlace{0, 0, DisplayWidth(display.get(), DefaultScreen(display.get())),
                     DisplayHeight(display.get(), DefaultScreen(display.get()))};
}

}  // namespace mfd::test
