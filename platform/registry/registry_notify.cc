// Change notification by polling: a watcher compares the key's content (as
// REGEDIT4 text) every 50 ms with what it was when armed. Registry changes
// in this system are rare and keys watched are small, so this costs little
// and sees changes made by any process.

#include <chrono>
#include <thread>

#include "platform/registry/hive.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"
#include "platform/win32/sync.h"

namespace mfd::registry::internal {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

void Watch(HKEY watch, bool subtree, std::string before,
           std::shared_ptr<std::atomic<bool>> closed) {
  while (!closed->load()) {
    std::this_thread::sleep_for(kPollInterval);
    std::string now;
    if (WriteKeyText(watch, "", subtree, &now) != ERROR_SUCCESS || now != before) break;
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
  std::string before;
  if (LONG s = WriteKeyText(watch, "", watch_subtree != FALSE, &before)) {
    RegCloseKey(watch);
    return s;
  }
  auto closed = std::make_shared<std::atomic<bool>>(false);
  if (!AddWatch(key, closed)) {
    RegCloseKey(watch);
    return ERROR_INVALID_HANDLE;
  }
  if (!asynchronous) {
    Watch(watch, watch_subtree != FALSE, std::move(before), closed);
    return ERROR_SUCCESS;
  }
  std::thread([=, before = std::move(before)]() mutable {
    Watch(watch, watch_subtree != FALSE, std::move(before), closed);
    SetEvent(event);
  }).detach();
  return ERROR_SUCCESS;
}
