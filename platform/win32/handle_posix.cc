// The handle table, the shared wake-up counter, waits and tick counts.
//
// The wake-up counter is one 32-bit word in a file of the objects folder,
// mapped shared by every process. A waiter reads the counter, checks its
// objects and, when none is signalled, sleeps on the counter with
// FUTEX_WAIT until it changes or the time is up. Whoever signals anything
// increments the counter and wakes all sleepers. Reading the counter before
// checking closes the window in which a signal could be missed. A named
// mutex's owner that dies signals nothing, so a wait that includes one looks
// again every kOwnerPollMs.

#include <errno.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "platform/win32/private_file.h"
#include "platform/win32/runtime_dir.h"
#include "platform/win32/sync.h"

namespace mfd::win32::internal {
namespace {

std::mutex& HandleTableMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::uintptr_t, std::shared_ptr<KernelObject>>& HandleTable() {
  static auto* table = new std::map<std::uintptr_t, std::shared_ptr<KernelObject>>();
  return *table;
}

std::atomic<std::uint32_t>* MapCounter() {
  const std::string& folder = ObjectsFolder();
  if (!folder.empty()) {
    auto file = OpenPrivateFile(folder + "/wakeup", OpenFor::kUpdate, IfMissing::kCreate);
    auto size = file ? FileSize(*file) : Result<std::uint64_t>(file.error());
    // Every process grows it to the same size, so a race is harmless.
    if (size && (*size >= 4096 || ::ftruncate(file->get(), 4096) == 0)) {
      void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, file->get(), 0);
      if (p != MAP_FAILED) return static_cast<std::atomic<std::uint32_t>*>(p);
    }
  }
  // No shared folder: waits still work within this process.
  static std::atomic<std::uint32_t> local{0};
  return &local;
}

std::atomic<std::uint32_t>& Counter() {
  static std::atomic<std::uint32_t>* counter = MapCounter();
  return *counter;
}

// Sleeps until the counter differs from `seen` or `timeout_ms` pass (-1:
// forever). Spurious returns are fine: the caller checks again.
void SleepOnCounter(std::uint32_t seen, long timeout_ms) {
  timespec ts{};
  timespec* pts = nullptr;
  if (timeout_ms >= 0) {
    ts.tv_sec = timeout_ms / 1000;
    ts.tv_nsec = (timeout_ms % 1000) * 1000000L;
    pts = &ts;
  }
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&Counter()), FUTEX_WAIT,
            seen, pts, nullptr, 0);
}

constexpr long kOwnerPollMs = 100;

// One check of the handles: the wait's result (WAIT_OBJECT_0 + index, or
// WAIT_ABANDONED + the index of a mutex whose owner had ended), or nullopt
// when the wait must go on.
std::optional<DWORD> TryOnce(const std::vector<std::shared_ptr<KernelObject>>& objects,
                             bool wait_all) {
  if (!wait_all) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const Taken taken = objects[i]->TryAcquire();
      if (taken == Taken::kSignal) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      if (taken == Taken::kAbandoned) return WAIT_ABANDONED + static_cast<DWORD>(i);
    }
    return std::nullopt;
  }
  for (const auto& object : objects) {
    if (!object->IsSignaled()) return std::nullopt;
  }
  std::optional<DWORD> abandoned;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Taken taken = objects[i]->TryAcquire();
    if (taken == Taken::kNothing) {
      // Someone else took one meanwhile: give back and wait again.
      for (std::size_t j = 0; j < i; ++j) objects[j]->Undo();
      return std::nullopt;
    }
    if (taken == Taken::kAbandoned && !abandoned) abandoned = WAIT_ABANDONED + static_cast<DWORD>(i);
  }
  return abandoned.value_or(WAIT_OBJECT_0);
}

}  // namespace

const std::string& ObjectsFolder() {
  // Only a folder closed to other users: nobody else may plant objects. It
  // stays open for the process, and its files are reached through it.
  static const RuntimeFolder* held = [] {
    auto found = OpenPrivateRuntimeFolder("objects");
    return found ? new RuntimeFolder(std::move(*found)) : nullptr;
  }();
  static const std::string folder = held != nullptr ? held->path() : std::string();
  return folder;
}

std::uint32_t CurrentThreadId() {
  // Not cached: a forked child's thread has an id of its own.
  return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  // Small multiples of four, as Windows hands out; never reused.
  static std::uintptr_t next = 0x100;
  std::lock_guard lock(HandleTableMutex());
  std::uintptr_t value = next;
  next += 4;
  HandleTable().emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookUp(HANDLE handle) {
  std::lock_guard lock(HandleTableMutex());
  auto it = HandleTable().find(reinterpret_cast<std::uintptr_t>(handle));
  return it == HandleTable().end() ? nullptr : it->second;
}

void SignalChange() {
  Counter().fetch_add(1);
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&Counter()), FUTEX_WAKE,
            INT_MAX, nullptr, nullptr, 0);
}

}  // namespace mfd::win32::internal

using namespace mfd::win32::internal;

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  bool poll = false;
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookUp(handles[i]);
    if (!object || !object->Waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    poll = poll || object->NeedsPolling();
    objects.push_back(std::move(object));
  }
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    std::uint32_t seen = Counter().load();
    if (auto result = TryOnce(objects, wait_all != FALSE)) return *result;
    long remaining = -1;
    if (milliseconds != INFINITE) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return WAIT_TIMEOUT;
      remaining = static_cast<long>(left.count());
    }
    if (poll && (remaining < 0 || remaining > kOwnerPollMs)) remaining = kOwnerPollMs;
    SleepOnCounter(seen, remaining);
  }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    std::lock_guard lock(HandleTableMutex());
    auto it = HandleTable().find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == HandleTable().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    HandleTable().erase(it);
  }
  // The object goes (and a named one may remove its file) outside the lock.
  object.reset();
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    while (true) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
