// The process's backend.

#include "platform/ui/ui_backend.h"

#include <mutex>

namespace mfd::ui {
namespace {

std::once_flag g_once;
std::unique_ptr<UiBackend>& Slot() {
  static auto* slot = new std::unique_ptr<UiBackend>;
  return *slot;
}

}  // namespace

UiBackend& Backend() {
  std::call_once(g_once, [] {
    if (Slot() == nullptr) Slot() = CreateDefaultUiBackend();
  });
  return *Slot();
}

void SetUiBackend(std::unique_ptr<UiBackend> backend) {
  std::call_once(g_once, [] {});
  if (backend != nullptr) Slot() = std::move(backend);
}

}  // namespace mfd::ui
