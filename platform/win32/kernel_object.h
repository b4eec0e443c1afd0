// Internal: the objects behind HANDLEs, the handle table and the wake-up
// counter that waits sleep on (see sync.h for the design).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32/types.h"

namespace mfd::win32::internal {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  virtual bool Waitable() const { return true; }
  // Whether the object is signalled now, without changing it.
  virtual bool IsSignaled() = 0;
  // Takes the signal when there is one: resets an auto-reset event, takes a
  // mutex for the calling thread. False when not signalled.
  virtual bool TryAcquire() { return IsSignaled(); }
  // Gives back what TryAcquire took (for wait-all that could not take all).
  virtual void Undo() {}
};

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
