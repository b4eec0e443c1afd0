// Internal: the objects behind HANDLEs, the handle table and the wake-up
// counter that waits sleep on (see sync.h for the design).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/types.h"

namespace mfd::win32::internal {

// What a wait took: nothing, the signal, or a mutex whose owner had ended.
enum class Taken { kNothing, kSignal, kAbandoned };

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool Waitable() const { return true; }
  // Whether the object is signalled now, without changing it.
  virtual bool IsSignaled() = 0;
  // Takes the signal when there is one: resets an auto-reset event, takes a
  // mutex for the calling thread.
  virtual Taken TryAcquire() { return IsSignaled() ? Taken::kSignal : Taken::kNothing; }
  // Gives back what TryAcquire took (for wait-all that could not take all).
  virtual void Undo() {}
  // Whether a waiter must look again now and then even without a signal:
  // an owner that dies signals nothing.
  virtual bool NeedsPolling() const { return false; }
};

// A process as a named mutex records its owner: the process id and its
// start time (field 22 of /proc/<pid>/stat, clock ticks after boot), which
// tells a reused id apart.
struct ProcessStamp {
  std::uint32_t pid = 0;
  std::uint64_t start = 0;
};
// The calling process's stamp (start 0 when /proc cannot be read).
ProcessStamp CurrentProcessStamp();
// Whether the process `stamp` names has ended: no process with that id, a
// zombie, or another process under a reused id. A record that cannot be
// read for another reason counts as alive.
bool ProcessEnded(const ProcessStamp& stamp);

// Adds `object` to the table; the returned handle keeps it alive.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object of `handle`, or null.
std::shared_ptr<KernelObject> LookUp(HANDLE handle);
template <typename T>
std::shared_ptr<T> LookUpAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookUp(handle));
}

// Wakes every waiter of every process that shares the objects folder.
void SignalChange();

// The folder of named objects ("" when there is none), created on first use.
const std::string& ObjectsFolder();

std::uint32_t CurrentThreadId();

}  // namespace mfd::win32::internal
