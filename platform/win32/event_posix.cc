// Events and mutexes, local and named.
//
// A named object's state is a small record in a file of the objects folder,
// mapped shared. Each handle holds a shared flock on its own descriptor of
// the file; creating, opening and closing run under an exclusive lock of
// the folder's ".lock" file, so that "no other holder" (an exclusive flock
// that succeeds) reliably means the object is unused: a creator then starts
// it afresh, an opener treats it as gone, the last closer removes it.
//
// A named mutex also records its owner's process (id and start time, see
// kernel_object.h), written by the owner after it took the mutex and
// cleared before it lets go; an id of 0 means "being recorded", and then
// the owner counts as ended only when its thread (the mutex's word, a
// thread id that /proc also knows) is gone. A waiter that finds the
// recorded process ended takes the mutex over under the folder lock,
// checking again there, so that two waiters never both take over and a
// record being written is never mistaken for a dead one.
//
// A mutex (local or named) whose owning thread ends while its process runs
// on is given up as abandoned at the thread's end: each thread keeps the
// mutexes it owns (OwnedMutexes), and the next taker's wait reports
// WAIT_ABANDONED, as on Windows.

#include <errno.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "platform/win32/private_file.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"

namespace mfd::win32::internal {
namespace {

constexpr std::uint32_t kMagic = 0x4D464433;  // "MFD3"
enum class Kind : std::uint32_t { kEvent = 1, kMutex = 2 };

// The state of an object, local (in the process) or shared (in a file).
struct State {
  std::uint32_t magic;
  Kind kind;
  std::uint32_t manual_reset;
  std::atomic<std::uint32_t> word;  // event: signalled; mutex: owner thread
  std::uint32_t count;              // mutex: recursion depth of the owner
  // Named mutex: the owner's process; pid 0 while none is recorded.
  std::atomic<std::uint32_t> owner_pid;
  std::atomic<std::uint64_t> owner_start;
  // Mutex: its owning thread ended holding it; the next taker is told.
  std::atomic<std::uint32_t> abandoned;
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// The start time of process `pid`, or nullopt when the process is gone (no
// record, a zombie) or the record cannot be read (`*gone` tells which).
std::optional<std::uint64_t> StartTimeOf(std::uint32_t pid, bool* gone) {
  *gone = false;
  auto stat = ReadRegularFile("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) {
    *gone = stat.error().kind == ErrorKind::kNotFound;
    return std::nullopt;
  }
  // "pid (comm) state ppid ...": the name may hold spaces and brackets, so
  // fields are counted after the last ')'; the state is field 3.
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(*stat).substr(close + 1);
  int field = 2;
  std::uint64_t start = 0;
  std::size_t at = 0;
  while (field < 22) {
    at = rest.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return std::nullopt;
    ++field;
    if (field == 3 && (rest[at] == 'Z' || rest[at] == 'X')) {
      *gone = true;
      return std::nullopt;
    }
    std::size_t end = rest.find(' ', at);
    if (end == std::string_view::npos) end = rest.size();
    if (field == 22) {
      for (char c : rest.substr(at, end - at)) {
        if (c < '0' || c > '9') return std::nullopt;
        start = start * 10 + static_cast<std::uint64_t>(c - '0');
      }
    }
    at = end;
  }
  return start;
}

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

}  // namespace

ProcessStamp CurrentProcessStamp() {
  // Cached per thread and per process id, so a forked child reads its own.
  thread_local ProcessStamp stamp;
  const auto pid = static_cast<std::uint32_t>(::getpid());
  if (stamp.pid != pid) {
    bool gone = false;
    stamp = ProcessStamp{pid, StartTimeOf(pid, &gone).value_or(0)};
  }
  return stamp;
}

bool ProcessEnded(const ProcessStamp& stamp) {
  bool gone = false;
  auto start = StartTimeOf(stamp.pid, &gone);
  return gone || (start && *start != stamp.start);
}

namespace {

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
  const bool owned = kind == Kind::kMutex && initial_word != 0;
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
    state->count = owned ? 1 : 0;
    const ProcessStamp self = owned ? CurrentProcessStamp() : ProcessStamp{};
    state->owner_start.store(self.start);
    state->owner_pid.store(self.pid);
    state->abandoned.store(0);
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

class Object;

// The mutexes the calling thread owns. At the thread's end those it still
// owns are abandoned; each entry keeps its object (and a named one's
// mapping) alive until then, even when every handle to it was closed.
class OwnedMutexes {
 public:
  ~OwnedMutexes();
  static void Add(std::shared_ptr<Object> mutex) { Mine().held_.push_back(std::move(mutex)); }
  static void Remove(const Object* mutex);

 private:
  static OwnedMutexes& Mine() {
    thread_local OwnedMutexes owned;
    return owned;
  }
  std::vector<std::shared_ptr<Object>> held_;
};

class Object : public KernelObject, public std::enable_shared_from_this<Object> {
 public:
  // Local object; an initially owned mutex belongs to the calling thread
  // (call TakeInitialOwnership once the object is shared).
  Object(Kind kind, std::uint32_t manual_reset, std::uint32_t initial_word)
      : local_{kMagic, kind, manual_reset, {initial_word},
               initial_word != 0 && kind == Kind::kMutex ? 1u : 0u, {0}, {0}, {0}},
        state_(&local_) {}
  // Named object.
  explicit Object(std::unique_ptr<NamedFile> file)
      : file_(std::move(file)), state_(file_->state()) {}

  // Registers a mutex the calling thread owns from its creation.
  void TakeInitialOwnership() {
    if (kind() == Kind::kMutex && state_->word.load() == CurrentThreadId()) {
      OwnedMutexes::Add(shared_from_this());
    }
  }

  Kind kind() const { return state_->kind; }
  State* state() const { return state_; }

  bool IsSignaled() override {
    std::uint32_t word = state_->word.load();
    if (kind() == Kind::kEvent) return word != 0;
    return word == 0 || word == CurrentThreadId() || OwnerEnded(word);
  }

  Taken TryAcquire() override {
    if (kind() == Kind::kEvent) {
      if (state_->manual_reset) return SignalIf(state_->word.load() != 0);
      return SignalIf(state_->word.exchange(0) != 0);
    }
    std::uint32_t me = CurrentThreadId();
    std::uint32_t word = state_->word.load();
    if (word == me) {
      ++state_->count;
      return Taken::kSignal;
    }
    if (word != 0) return OwnerEnded(word) ? TakeOver(word) : Taken::kNothing;
    if (!state_->word.compare_exchange_strong(word, me)) return Taken::kNothing;
    state_->count = 1;
    RecordOwner();
    // Set before its ender let go: read after the take, it is current.
    return Took(state_->abandoned.exchange(0) != 0 ? Taken::kAbandoned : Taken::kSignal);
  }

  bool NeedsPolling() const override { return file_ != nullptr && kind() == Kind::kMutex; }

  void Undo() override {
    if (kind() == Kind::kEvent) {
      if (!state_->manual_reset) Set();
    } else {
      // Given back abandoned as it was taken: the next taker is told.
      Release(took_abandoned_ && state_->count == 1);
    }
  }

  void Set() {
    state_->word.store(1);
    SignalChange();
  }

  bool Release(bool abandoned = false) {
    if (state_->word.load() != CurrentThreadId()) return false;
    if (--state_->count == 0 || abandoned) LetGo(abandoned);
    return true;
  }

  // At the end of thread `thread`: abandons the mutex if it still owns it.
  void AbandonIfOwnedBy(std::uint32_t thread) {
    if (state_->word.load() == thread) LetGo(true);
  }

 private:
  static Taken SignalIf(bool signalled) { return signalled ? Taken::kSignal : Taken::kNothing; }

  // A first take by the calling thread: noted for its end and for Undo.
  Taken Took(Taken taken) {
    took_abandoned_ = taken == Taken::kAbandoned;
    OwnedMutexes::Add(shared_from_this());
    return taken;
  }

  // Gives the mutex up, wholly; `abandoned` tells the next taker.
  void LetGo(bool abandoned) {
    state_->count = 0;
    state_->owner_pid.store(0);
    state_->owner_start.store(0);
    if (abandoned) state_->abandoned.store(1);
    state_->word.store(0);
    OwnedMutexes::Remove(this);
    SignalChange();
  }

  void RecordOwner() {
    if (file_ == nullptr) return;
    const ProcessStamp self = CurrentProcessStamp();
    state_->owner_start.store(self.start);
    state_->owner_pid.store(self.pid);  // last: a pid says the record is whole
  }

  // Whether the named mutex's owner `word` belongs to a process that ended.
  bool OwnerEnded(std::uint32_t word) const {
    if (file_ == nullptr) return false;  // a local owner is this process
    const ProcessStamp owner{state_->owner_pid.load(), state_->owner_start.load()};
    if (state_->word.load() != word) return false;
    if (owner.pid == 0 || owner.start == 0) {
      // Not recorded yet (or being cleared): only a vanished thread has ended.
      bool gone = false;
      StartTimeOf(word, &gone);
      return gone;
    }
    return ProcessEnded(owner);
  }

  // Takes the mutex from the ended owner `word`, unless another waiter did
  // first or the record changed meanwhile.
  Taken TakeOver(std::uint32_t word) {
    FolderLock lock;
    if (!lock.ok() || !OwnerEnded(word)) return Taken::kNothing;
    if (!state_->word.compare_exchange_strong(word, CurrentThreadId())) return Taken::kNothing;
    state_->count = 1;
    RecordOwner();
    state_->abandoned.store(0);
    return Took(Taken::kAbandoned);
  }

  State local_{};
  std::unique_ptr<NamedFile> file_;
  State* state_;
  // Whether the owner's take was of an abandoned mutex (the owner's alone).
  bool took_abandoned_ = false;
};

OwnedMutexes::~OwnedMutexes() {
  const std::uint32_t me = CurrentThreadId();
  // LetGo removes entries: work on a copy.
  const std::vector<std::shared_ptr<Object>> held = std::move(held_);
  held_.clear();
  for (const auto& mutex : held) mutex->AbandonIfOwnedBy(me);
}

void OwnedMutexes::Remove(const Object* mutex) {
  std::vector<std::shared_ptr<Object>>& held = Mine().held_;
  std::erase_if(held, [&](const std::shared_ptr<Object>& entry) { return entry.get() == mutex; });
}

HANDLE Create(Kind kind, std::uint32_t manual_reset, std::uint32_t initial_word,
              LPCSTR name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_SUCCESS);
    auto object = std::make_shared<Object>(kind, manual_reset, initial_word);
    object->TakeInitialOwnership();
    return AddHandle(std::move(object));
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
  if (!existed) object->TakeInitialOwnership();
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
