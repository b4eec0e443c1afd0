// The process's backend: fixed the first time the framework asks for it.

#include "platform/ui/ui_backend.h"

#include <atomic>
#include <mutex>

namespace mfd::ui {
namespace {

std::mutex g_mu;
std::atomic<UiBackend*> g_current{nullptr};

// Never destroyed: threads may still wait in it while the process exits.
std::unique_ptr<UiBackend>& Slot() {
  static auto* slot = new std::unique_ptr<UiBackend>;
  return *slot;
}

}  // namespace

UiBackend& Backend() {
  if (UiBackend* current = g_current.load(std::memory_order_acquire)) return *current;
  std::lock_guard lock(g_mu);
  if (Slot() == nullptr) Slot() = CreateDefaultUiBackend();
  g_current.store(Slot().get(), std::memory_order_release);
  return *Slot();
}

UiBackend* FixedBackend() { return g_current.load(std::memory_order_acquire); }

Result<void> SetUiBackend(std::unique_ptr<UiBackend> backend) {
  if (backend == nullptr) return MakeError(ErrorKind::kInvalidArgument, "no backend given");
  std::lock_guard lock(g_mu);
  if (g_current.load(std::memory_order_acquire) != nullptr) {
    return MakeError(ErrorKind::kBusy,
                     "the UI backend is fixed once windows or message loops exist; "
                     "set it before the first window");
  }
  Slot() = std::move(backend);
  g_current.store(Slot().get(), std::memory_order_release);
  return {};
}

}  // namespace mfd::ui
