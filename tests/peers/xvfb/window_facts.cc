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
  const bool ok = XGetWindowAttributes(display.get(), window, &attributes) != 0 &&
                  XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y,
                                        &child) != 0;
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

std::optional<ScreenPlace> RootPlace() {
  Connection display = Open();
  if (display == nullptr) return std::nullopt;
  return ScreenPlace{0, 0, DisplayWidth(display.get(), DefaultScreen(display.get())),
                     DisplayHeight(display.get(), DefaultScreen(display.get()))};
}

}  // namespace mfd::test
