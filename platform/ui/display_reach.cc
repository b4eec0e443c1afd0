/*
 * Tells why this process's windows stay in memory, from the backend in use and the display
 * variables.
 */
#include "platform/ui/display_reach.h"

#include <cstdlib>
#include <string_view>

#include "platform/ui/ui_backend.h"

namespace mfd::ui {
namespace {

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> NoDisplayReason() {
  // UI_BACKEND is tested first, so Backend() is not called when windows in memory were asked for.
  if (Env("UI_BACKEND") == "headless" || Backend().Name() != "headless") return std::nullopt;
  if (!Env("DISPLAY").empty()) return "DISPLAY=" + std::string(Env("DISPLAY"));
  if (!Env("WAYLAND_DISPLAY").empty()) {
    return "WAYLAND_DISPLAY=" + std::string(Env("WAYLAND_DISPLAY"));
  }
  return std::string("DISPLAY is not set");
}

}  // namespace mfd::ui
