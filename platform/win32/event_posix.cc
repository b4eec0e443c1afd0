// Events and mutexes, local and named.
//
// A named object's state is a small record in a file of the objects folder,
// mapped shared. Each handle holds a shared flock on its own descriptor of
// the file; creating, opening and closing run under an exclusive lock of
// the folder's ".lock" file, so that "no other holder" (an exclusive flock
// that succeeds) reliably means the object is unused: a creator then starts
// it afresh, an opener treats it as gone, the last closer removes it.

#include <errno.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "platform/win32/kernel_object.h"
#include "platform/win32/private_file.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"

namespace mfd::win32::internal {
namespace {

constexpr std::uint32_t kMagic = 0x4D464431;  // "MFD1"
enum class Kind : std::uint32_t { kEvent = 1, kMutex = 2 };

// The state of an object, local (in the process) or shared (in a file).
struct State {
  std::uint32_t magic;
  Kind kind;
  std::uint32_t manual_reset;
  std::atomic<std::uint32_t> word;  // event: signalled; mutex: owner thread
  std::uint32_t count;              // mutex: recursion depth of the owner
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

class FolderLock {
 public:
  FolderLock() {
    auto file = OpenPrivateFile(ObjectsFolder() + "/.lock", OpenFor::kUpdate, IfMissing::kCreate);
    if (!file) return;
    while (::flock(file->get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    file_ = std::move(*file);
  }
  bool ok() const { return file_.valid(); }

 private:
  UniqueFd file_;
};

// "Global\Name" -> "Global%5CName": a file name that cannot leave the folder.
std::string FileNameFor(const std::string& name) {
  std::string out = "obj.";
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
        (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// One handle's hold on a named object's file.
class NamedFile {
 public:
  NamedFile(std::string path, UniqueFd file, State* state)
      : path_(std::move(path)), file_(std::move(file)), state_(state) {}
  ~NamedFile() {
    FolderLock lock;
    // Succeeds only when no other handle in any process holds the file.
    if (lock.ok() && ::flock(file_.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path_.c_str());
    ::munmap(state_, sizeof(State));
    file_.reset();  // still under the folder lock
  }
  State* state() const { return state_; }

 private:
  std::string path_;
  UniqueFd file_;
  State* state_;
};

// Creates (`create`) or opens the named object. On success `*existed` says
// whether it was there already. Returns a Windows error code.
DWORD OpenNamed(const std::string& name, Kind kind, bool create,
                std::uint32_t manual_reset, std::uint32_t initial_word,
                std::unique_ptr<NamedFile>* out, bool* existed) {
  if (ObjectsFolder().empty()) return ERROR_PATH_NOT_FOUND;
  std::string path = ObjectsFolder() + "/" + FileNameFor(name);
  FolderLock lock;
  if (!lock.ok()) return ERROR_ACCESS_DENIED;
  // A link, another kind of file or another user's file is refused.
  auto file = OpenPrivateFile(path, OpenFor::kUpdate, create ? IfMissing::kCreate : IfMissing::kFail);
  if (!file) {
    return file.error().kind == ErrorKind::kNotFound ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  }
  const int fd = file->get();
  bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (unused && !create) {
    // Left behind by a process that died: the object no longer exists.
    ::unlink(path.c_str());
    return ERROR_FILE_NOT_FOUND;
  }
  if (unused && (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, sizeof(State)) != 0)) {
    return ERROR_ACCESS_DENIED;
  }
  auto size = FileSize(*file);
  if (!size || *size < sizeof(State)) return ERROR_INVALID_HANDLE;
  void* p = ::mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return ERROR_ACCESS_DENIED;
  State* state = static_cast<State*>(p);
  if (unused) {
    state->kind = kind;
    state->manual_reset = manual_reset;
    state->word.store(initial_word);
    state->count = initial_word != 0 && kind == Kind::kMutex ? 1 : 0;
    state->magic = kMagic;
  }
  ::flock(fd, LOCK_SH);  // downgrade (or take): this handle holds the object
  if (state->magic != kMagic || state->kind != kind) {
    // Another kind of object under this name.
    ::munmap(p, sizeof(State));
    return ERROR_INVALID_HANDLE;
  }
  *existed = !unused;
  *out = std::make_unique<NamedFile>(path, std::move(*file), state);
  return ERROR_SUCCESS;
}

class Object : public KernelObject {
 public:
  // Local object.
  Object(Kind kind, std::uint32_t manual_reset, std::uint32_t initial_word)
      : local_{kMagic, kind, manual_reset, {initial_word},
               initial_word != 0 && kind == Kind::kMutex ? 1u : 0u},
        state_(&local_) {}
  // Named object.
  explicit Object(std::unique_ptr<NamedFile> file)
      : file_(std::move(file)), state_(file_->state()) {}

  Kind kind() const { return state_->kind; }
  State* state() const { return state_; }

  bool IsSignaled() override {
    std::uint32_t word = state_->word.load();
    if (kind() == Kind::kEvent) return word != 0;
    return word == 0 || word == CurrentThreadId();
  }

  bool TryAcquire() override {
    if (kind() == Kind::kEvent) {
      if (state_->manual_reset) return state_->word.load() != 0;
      return state_->word.exchange(0) != 0;
    }
    std::uint32_t me = CurrentThreadId();
    if (state_->word.load() == me) {
      ++state_->count;
      return true;
    }
    std::uint32_t expected = 0;
    if (!state_->word.compare_exchange_strong(expected, me)) return false;
    state_->count = 1;
    return true;
  }

  void Undo() override {
    if (kind() == Kind::kEvent) {
      if (!state_->manual_reset) Set();
    } else {
      Release();
    }
  }

  void Set() {
    state_->word.store(1);
    SignalChange();
  }

  bool Release() {
    if (state_->word.load() != CurrentThreadId()) return false;
    if (--state_->count == 0) {
      state_->word.store(0);
      SignalChange();
    }
    return true;
  }

 private:
  State local_{};
  std::unique_ptr<NamedFile> file_;
  State* state_;
};

HANDLE Create(Kind kind, std::uint32_t manual_reset, std::uint32_t initial_word,
              LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<Object>(kind, manual_reset, initial_word));
  }
  std::unique_ptr<NamedFile> file;
  bool existed = false;
  DWORD error = OpenNamed(name, kind, true, manual_reset, initial_word, &file, &existed);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  auto object = std::make_shared<Object>(std::move(file));
  // An existing mutex is not taken by CreateMutex's initial_owner.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return AddHandle(std::move(object));
}

HANDLE Open(Kind kind, LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_ptr<NamedFile> file;
  bool existed = false;
  DWORD error = OpenNamed(name, kind, false, 0, 0, &file, &existed);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  return AddHandle(std::make_shared<Object>(std::move(file)));
}

std::shared_ptr<Object> Find(HANDLE handle, Kind kind) {
  auto object = LookUpAs<Object>(handle);
  if (!object || object->kind() != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

std::string Narrow(LPCWSTR name) {
  return name == nullptr ? std::string() : mfd::win32::Utf16ToUtf8(name);
}

}  // namespace
}  // namespace mfd::win32::internal

using namespace mfd::win32::internal;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state,
                   LPCSTR name) {
  return Create(Kind::kEvent, manual_reset ? 1 : 0, initial_state ? 1 : 0, name);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                    BOOL initial_state, LPCSTR name) {
  return CreateEvent(attributes, manual_reset, initial_state, name);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                    BOOL initial_state, LPCWSTR name) {
  std::string narrow = Narrow(name);
  return CreateEvent(attributes, manual_reset, initial_state,
                     name ? narrow.c_str() : nullptr);
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name) { return Open(Kind::kEvent, name); }

HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenEvent(access, inherit, name);
}

HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name) {
  std::string narrow = Narrow(name);
  return OpenEvent(access, inherit, name ? narrow.c_str() : nullptr);
}

BOOL SetEvent(HANDLE event) {
  auto object = Find(event, Kind::kEvent);
  if (!object) return FALSE;
  object->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto object = Find(event, Kind::kEvent);
  if (!object) return FALSE;
  object->state()->word.store(0);
  return TRUE;
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  return Create(Kind::kMutex, 0, initial_owner ? CurrentThreadId() : 0, name);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner,
                    LPCSTR name) {
  return CreateMutex(attributes, initial_owner, name);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner,
                    LPCWSTR name) {
  std::string narrow = Narrow(name);
  return CreateMutex(attributes, initial_owner, name ? narrow.c_str() : nullptr);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto object = Find(mutex, Kind::kMutex);
  if (!object) return FALSE;
  if (!object->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
