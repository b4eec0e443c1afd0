// Which backend a process starts with. The rendering backend lives in its
// own library so that a process that never shows a window never loads the
// toolkit: it is opened with dlopen only once a display is known to be
// wanted, and never closed (its GUI thread runs to the end of the process).

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ui/ui_backend.h"
#include "platform/win32/module.h"
#include "platform/win32/trace.h"

namespace mfd::ui {
namespace {

std::string_view Env(const char* name) {
  const char* value = ::getenv(name);
  return value != nullptr ? value : "";
}

bool DisplayReachable() { return !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty(); }

// The rendering backend, or null with the reason in *why.
std::unique_ptr<UiBackend> OpenRenderingBackend(std::string* why) {
  const std::filesystem::path beside =
      std::filesystem::path(win32::ModulePathOf(reinterpret_cast<const void*>(&CreateDefaultUiBackend)))
          .parent_path() / kRenderingBackendLibrary;
  void* library = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = ::dlerror();
    *why = error != nullptr ? error : "cannot load " + beside.string();
    return nullptr;
  }
  auto create = reinterpret_cast<CreateRenderingBackendFn>(::dlsym(library, kRenderingBackendEntry));
  if (create == nullptr) {
    *why = beside.string() + " has no " + kRenderingBackendEntry;
    return nullptr;
  }
  char error[256] = {};
  std::unique_ptr<UiBackend> backend(create(error, sizeof error));
  if (backend == nullptr) *why = error[0] != '\0' ? error : "the display cannot be opened";
  return backend;
}

}  // namespace

std::unique_ptr<UiBackend> CreateDefaultUiBackend() {
  const std::string_view wanted = Env("UI_BACKEND");
  if (wanted == "headless" || !DisplayReachable()) return CreateHeadlessUiBackend();
  if (!wanted.empty() && wanted != "wx") {
    Trace("UI_BACKEND=%.*s is not a backend (headless, wx); using the display",
          static_cast<int>(wanted.size()), wanted.data());
  }
  std::string why;
  if (std::unique_ptr<UiBackend> backend = OpenRenderingBackend(&why)) return backend;
  Trace("no window can be shown (%s); dialogs run headless", why.c_str());
  return CreateHeadlessUiBackend();
}

}  // namespace mfd::ui
