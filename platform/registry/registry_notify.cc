// Change notification by polling: a watcher reads the key's write stamp
// (with the subtree, the latest stamp below it) every 50 ms and signals once
// it moves or the key is gone. Every set or delete moves a stamp, so a write
// that leaves the content as it was (a value rewritten, a key deleted and
// made again) counts too, and writes of any process are seen.

#include <chrono>
#include <thread>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"
#include "platform/win32/sync.h"

namespace mfd::registry::internal {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

void Watch(HKEY watch, bool subtree, std::uint64_t before,
           std::shared_ptr<std::atomic<bool>> closed) {
  while (!closed->load()) {
    std::this_thread::sleep_for(kPollInterval);
    std::uint64_t now = 0;
    if (KeyWriteStamp(watch, subtree, &now) != ERROR_SUCCESS || now != before) break;
  }
  RegCloseKey(watch);
}

}  // namespace
}  // namespace mfd::registry::internal

LONG RegNotifyChangeKeyValue(HKEY key, BOOL watch_subtree, DWORD, HANDLE event,
                             BOOL asynchronous) {
  using namespace mfd::registry::internal;
  if (asynchronous && event == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY watch;
  if (LONG s = RegOpenKeyEx(key, nullptr, 0, KEY_READ, &watch)) return s;
  const bool subtree = watch_subtree != FALSE;
  std::uint64_t before = 0;
  if (LONG s = KeyWriteStamp(watch, subtree, &before)) {
    RegCloseKey(watch);
    return s;
  }
  auto closed = std::make_shared<std::atomic<bool>>(false);
  if (!AddWatch(key, closed)) {
    RegCloseKey(watch);
    return ERROR_INVALID_HANDLE;
  }
  if (!asynchronous) {
    Watch(watch, subtree, before, closed);
    return ERROR_SUCCESS;
  }
  std::thread([=] {
    Watch(watch, subtree, before, closed);
    SetEvent(event);
  }).detach();
  return ERROR_SUCCESS;
}
