#include "boxclient/cleanup/shlib_cleanup.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "platform/win32/ascii.h"
#include "platform/win32/boundary.h"
#include "platform/win32/folder_tree.h"
#include "platform/win32/sync.h"
#include "platform/win32/trace.h"

namespace {

constexpr DWORD kWaitSliceMs = 100;
constexpr std::string_view kFolderPrefix = "Folder";

std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::weak_ptr<CSHLIBCleanup>& Instance() {
  static std::weak_ptr<CSHLIBCleanup> instance;
  return instance;
}

// "FDMUTEX" held for a scope. Made as owner; when another process has it,
// waited for at most kFdMutexWaitMs, in slices so that a cleared
// `keep_waiting` ends the wait early. A mutex that cannot be made at all is
// done without.
class FdMutexHold {
 public:
  explicit FdMutexHold(const std::atomic<bool>* keep_waiting = nullptr)
      : mutex_(CreateMutex(nullptr, TRUE, kCleanupMutexName)) {
    if (!mutex_) {
      usable_ = true;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      owned_ = usable_ = true;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFdMutexWaitMs);
    while (keep_waiting == nullptr || keep_waiting->load()) {
      const DWORD result = WaitForSingleObject(mutex_.get(), kWaitSliceMs);
      if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        owned_ = usable_ = true;
        return;
      }
      if (result != WAIT_TIMEOUT || std::chrono::steady_clock::now() >= deadline) return;
    }
  }
  ~FdMutexHold() {
    if (owned_) ReleaseMutex(mutex_.get());
  }
  FdMutexHold(const FdMutexHold&) = delete;
  FdMutexHold& operator=(const FdMutexHold&) = delete;

  // Whether the caller may go on: the mutex is held, or there is none.
  bool usable() const { return usable_; }

 private:
  mfd::win32::ScopedHandle mutex_;
  bool owned_ = false;
  bool usable_ = false;
};

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }


}  // namespace

bool IsTempFolderName(std::string_view name) {
  constexpr std::size_t kGuidTextLength = 36;
  if (name.size() != kFolderPrefix.size() + kGuidTextLength || !name.starts_with(kFolderPrefix)) {
    return false;
  }
  const std::string_view guid = name.substr(kFolderPrefix.size());
  for (std::size_t i = 0; i < guid.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? guid[i] != '-' : !IsLowerHex(guid[i])) return false;
  }
  return true;
}

int DeleteFolderFiles(const char* path) {
  if (path == nullptr) return 0;
  auto removed = mfd::win32::RemoveFolder(path, mfd::win32::FolderContents::kFilesOnly);
  return removed || removed.error().kind == mfd::ErrorKind::kNotFound ? 1 : 0;
}

int RecordLeftover(const char* name, DWORD value) {
  if (name == nullptr) return 0;
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kCleanupTempKey, KEY_ALL_ACCESS);
  if (!key) return 0;
  // Waited for a bounded time, then written anyway: a lost record would
  // leave the folder for ever, and the write itself is atomic.
  FdMutexHold hold;
  return key.SetDword(name, value) == ERROR_SUCCESS ? 1 : 0;
}

SweepOutcome SweepLeftovers(const std::atomic<bool>& run) {
  auto key = mfd::registry::Key::Open(HKEY_CURRENT_USER, kCleanupTempKey, KEY_ALL_ACCESS);
  if (!key) return SweepOutcome::kNoKey;
  FdMutexHold hold(&run);
  if (!hold.usable()) return run.load() ? SweepOutcome::kMutexBusy : SweepOutcome::kStopped;
  auto root = mfd::win32::OpenTempRoot();
  if (!root) return SweepOutcome::kStopped;
  const std::string temp = root->path() + "/";
  DWORD index = 0;
  while (run.load()) {
    char name[260];
    DWORD name_size = sizeof name;
    DWORD type = REG_NONE;
    BYTE data[260];
    DWORD data_size = sizeof data;
    const LONG status =
        RegEnumValue(key.get(), index, name, &name_size, nullptr, &type, data, &data_size);
    if (status == ERROR_NO_MORE_ITEMS) return SweepOutcome::kDone;
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return SweepOutcome::kRegistryError;
    DWORD dword = 1;
    if (status == ERROR_SUCCESS && type == REG_DWORD && data_size == sizeof dword) {
      std::memcpy(&dword, data, sizeof dword);
    }
    // Only our own folders, directly inside the temporary folder; a value
    // whose deletion fails is passed over, or the sweep would never end.
    if (dword == 0 && IsTempFolderName(name) && DeleteFolderFiles((temp + name).c_str()) &&
        key.DeleteValue(name) == ERROR_SUCCESS) {
      index = 0;
      continue;
    }
    ++index;
  }
  return SweepOutcome::kStopped;
}

CSHLIBCleanup::CSHLIBCleanup(Made) {}

CSHLIBCleanup::~CSHLIBCleanup() {
  run_.store(false);
  if (sweep_.joinable()) sweep_.join();
}

std::shared_ptr<CSHLIBCleanup> GetCleanup() {
  std::lock_guard lock(InstanceMutex());
  if (std::shared_ptr<CSHLIBCleanup> live = Instance().lock()) return live;
  if (!mfd::registry::Key::Create(HKEY_CURRENT_USER, kCleanupTempKey, KEY_ALL_ACCESS)) {
    return nullptr;
  }
  auto cleanup = std::make_shared<CSHLIBCleanup>(CSHLIBCleanup::Made{});
  try {
    // The object joins the thread before it goes.
    cleanup->sweep_ = std::thread([cleanup = cleanup.get()] {
      mfd::Guard("CSHLIBCleanup sweep", 0, [cleanup] {
        SweepLeftovers(cleanup->run_);
        return 0;
      });
    });
  } catch (const std::system_error&) {
    // No thread to spare: the leftovers wait for the next browser.
  }
  Instance() = cleanup;
  return cleanup;
}

int CSHLIBCleanup::GetTempFolder(std::string& path) {
  path.clear();
  if (folder_) {
    path = folder_->shown();
    return 1;
  }
  auto root = mfd::win32::OpenTempRoot();
  if (!root) return 0;
  GUID guid{};
  if (FAILED(CoCreateGuid(&guid)) || guid == GUID{}) return 0;
  std::string name =
      std::string(kFolderPrefix) + mfd::win32::LowerAscii(mfd::com::GuidToString(guid, false));
  auto folder = mfd::win32::OpenOwnFolderIn(*root, name);
  if (!folder) {
    mfd::Trace("browser folder: %s", folder.error().message.c_str());
    return 0;
  }
  root_.emplace(std::move(*root));
  folder_.emplace(std::move(*folder));
  folder_name_ = std::move(name);
  path = folder_->shown();
  return 1;
}

int CSHLIBCleanup::RemoveTempFolder() {
  // None made: the temporary folder itself is never acted on.
  if (!folder_) return 1;
  // By its name in the held root: whatever was renamed above it meanwhile.
  if (DeleteFolderFiles((root_->path() + "/" + folder_name_).c_str())) return 1;
  RecordLeftover(folder_name_.c_str(), 0);
  return 0;
}
