// The local-server transport.
//
// Server side: CoRegisterClassObject(CLSCTX_LOCAL_SERVER) makes a Listener:
// a lock file held for the registration's life (one live server per class),
// a socket "<folder>/<clsid>.sock" and an accept thread. Each connection
// gets a reader thread that posts every request to the registering
// apartment; the request runs there, writes its reply, and the objects the
// connection created live in its table until the client releases them or
// hangs up (then they are released on the apartment too).
//
// Every request is answered, since its client waits for nothing else: a
// request the apartment refuses (it has ended) or throws away unrun (it
// ended with the request queued) is answered with RPC_E_DISCONNECTED. A
// refused request also ends the connection. The clean-up after a hang-up
// runs even when the apartment ended before it could, so no socket stays
// open.
//
// Client side: a Connection is one socket with one call at a time; the
// factory proxy and the object proxies made through it share it. A call
// whose socket ends fails with RPC_S_SERVER_UNAVAILABLE and marks the
// connection broken; later calls fail with RPC_E_DISCONNECTED.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/com/remote.h"
#include "platform/com/wire.h"
#include "platform/registry/registry.h"

namespace mfd::com {

Result<std::string> ServerSocketFolder() {
  std::string base;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') {
      base = value;
      break;
    }
  }
  // Socket paths are limited to 107 bytes; the file name adds 42.
  if (base.empty() || base.size() > 40) base = "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // FNV-1a of the registry root: separate registries get separate folders.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : registry::RegistryRoot()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof(name), "/mfdcom-%u-%016llx", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(hash));
  const std::string folder = base + name;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return MakeError(ErrorKind::kIo, "cannot create " + folder + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
    return MakeError(ErrorKind::kIo, folder + " is not a folder private to this user");
  }
  return folder;
}

namespace remote {
namespace {

enum Op : std::uint8_t {
  kCreate = 1,
  kLockServer,
  kQueryInterface,
  kGetIDsOfNames,
  kInvoke,
  kRelease,
  kGetTypeInfoCount,
};

const HRESULT kServerUnavailable = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
constexpr HRESULT CO_E_SERVER_STOPPING = MAKE_HRESULT_CODE(0x80004028);

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendFrame(int fd, const std::string& body) {
  const auto length = static_cast<std::uint32_t>(body.size());
  std::string frame(reinterpret_cast<const char*>(&length), 4);
  frame += body;
  return WriteAll(fd, frame.data(), frame.size());
}

bool ReceiveFrame(int fd, std::string* body) {
  std::uint32_t length = 0;
  if (!ReadAll(fd, reinterpret_cast<char*>(&length), 4) || length > wire::kMaxFrame) return false;
  body->resize(length);
  return ReadAll(fd, body->data(), length);
}

std::string ClassFile(const std::string& folder, const CLSID& clsid, const char* suffix) {
  return folder + "/" + GuidToString(clsid, false) + suffix;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Takes an exclusive flock, polling until `deadline`; -1 on failure.
int LockFile(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  return -1;
}

// ===================== server side =====================

struct ServedClass {
  std::mutex mutex;
  ComPtr<IClassFactory> factory;  // null once revoked
  Apartment::PostFunction post;
};

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
 public:
  ServerConnection(int fd, std::shared_ptr<ServedClass> served)
      : fd_(fd), served_(std::move(served)) {}

  void Run() {
    auto self = shared_from_this();
    std::string request;
    while (ReceiveFrame(fd_, &request)) {
      if (!Dispatch([self, request] { self->Handle(request); },
                    [self] { self->ReplyFailure(RPC_E_DISCONNECTED); })) {
        break;
      }
    }
    Dispatch([self] { self->Cleanup(); }, [self] { self->Cleanup(); });
  }

 private:
  // Runs exactly one of its two calls: Run's, or the other when it is
  // destroyed without having run.
  class Outcome {
   public:
    Outcome(std::function<void()> run, std::function<void()> dropped)
        : run_(std::move(run)), dropped_(std::move(dropped)) {}
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    ~Outcome() {
      if (dropped_) dropped_();
    }
    void Run() {
      dropped_ = nullptr;
      run_();
    }

   private:
    std::function<void()> run_;
    std::function<void()> dropped_;
  };

  // Runs `run` on the serving apartment (here, when the class has none).
  // When the apartment refuses it or ends with it still queued, `dropped`
  // runs instead, on the thread that lets it go: here when refused (then
  // false comes back), else the thread ending the apartment.
  bool Dispatch(std::function<void()> run, std::function<void()> dropped) {
    auto outcome = std::make_shared<Outcome>(std::move(run), std::move(dropped));
    if (!served_->post) {
      outcome->Run();
      return true;
    }
    return served_->post([outcome] { outcome->Run(); });
  }

  void Reply(const wire::WireWriter& reply) {
    std::lock_guard lock(write_mutex_);
    if (fd_ >= 0) SendFrame(fd_, reply.bytes());
  }
  void ReplyFailure(HRESULT hr) {
    wire::WireWriter reply;
    reply.I32(hr);
    Reply(reply);
  }

  void Cleanup() {
    std::map<std::uint32_t, ComPtr<IDispatch>> objects;
    objects.swap(objects_);
    objects.clear();  // releases what the client never released
    ComPtr<IClassFactory> factory;
    {
      std::lock_guard lock(served_->mutex);
      factory = served_->factory;
    }
    for (; locks_ > 0; --locks_) {
      if (factory) factory->LockServer(FALSE);
    }
    std::lock_guard lock(write_mutex_);
    ::close(fd_);
    fd_ = -1;
  }

  // A reference of its own: a modal loop inside the call may run the
  // connection's clean-up, which releases the table.
  ComPtr<IDispatch> Find(std::uint32_t id) {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
  }

  void Handle(const std::string& request) {
    wire::WireReader in(Bytes(request));
    wire::WireWriter out;
    std::uint8_t op = 0;
    if (!in.U8(&op)) op = 0;  // empty: answered as an unknown request
    switch (op) {
      case kCreate: HandleCreate(in, out); break;
      case kLockServer: {
        std::uint8_t lock = 0;
        ComPtr<IClassFactory> factory;
        {
          std::lock_guard guard(served_->mutex);
          factory = served_->factory;
        }
        if (!in.U8(&lock) || !factory) {
          out.I32(factory ? E_INVALIDARG : CO_E_SERVER_STOPPING);
          break;
        }
        if (!lock && locks_ == 0) {  // never below what this client took
          out.I32(S_OK);
          break;
        }
        HRESULT hr = factory->LockServer(lock ? TRUE : FALSE);
        if (SUCCEEDED(hr)) locks_ += lock ? 1 : -1;
        out.I32(hr);
        break;
      }
      case kQueryInterface: {
        std::uint32_t id = 0;
        GUID iid{};
        ComPtr<IDispatch> object;
        if (!in.U32(&id) || !in.Guid(&iid) || !(object = Find(id))) {
          out.I32(RPC_E_DISCONNECTED);
          break;
        }
        ComPtr<IUnknown> answer;
        out.I32(object->QueryInterface(iid, answer.PutVoid()));
        break;
      }
      case kGetIDsOfNames: HandleNames(in, out); break;
      case kInvoke: HandleInvoke(in, out); break;
      case kRelease: {
        std::uint32_t id = 0;
        if (in.U32(&id)) objects_.erase(id);
        out.I32(S_OK);
        break;
      }
      case kGetTypeInfoCount: {
        std::uint32_t id = 0;
        ComPtr<IDispatch> object;
        UINT count = 0;
        if (!in.U32(&id) || !(object = Find(id))) {
          out.I32(RPC_E_DISCONNECTED);
          break;
        }
        out.I32(object->GetTypeInfoCount(&count));
        out.U32(count);
        break;
      }
      default:
        out.I32(E_INVALIDARG);
        break;
    }
    Reply(out);
  }

  void HandleCreate(wire::WireReader& in, wire::WireWriter& out) {
    GUID iid{};
    ComPtr<IClassFactory> factory;
    {
      std::lock_guard lock(served_->mutex);
      factory = served_->factory;
    }
    if (!in.Guid(&iid)) {
      out.I32(E_INVALIDARG);
      return;
    }
    if (!factory) {
      out.I32(CO_E_SERVER_STOPPING);
      return;
    }
    ComPtr<IDispatch> object;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IDispatch, object.PutVoid());
    if (SUCCEEDED(hr) && iid != IID_IUnknown && iid != IID_IDispatch) {
      ComPtr<IUnknown> check;
      hr = object->QueryInterface(iid, check.PutVoid());
    }
    out.I32(hr);
    if (FAILED(hr)) return;
    const std::uint32_t id = next_id_++;
    objects_[id] = std::move(object);
    out.U32(id);
  }

  void HandleNames(wire::WireReader& in, wire::WireWriter& out) {
    std::uint32_t id = 0, count = 0;
    std::uint32_t lcid = 0;
    ComPtr<IDispatch> object;
    if (!in.U32(&id) || !in.U32(&lcid) || !in.U32(&count) || count > 256 ||
        !(object = Find(id))) {
      out.I32(RPC_E_DISCONNECTED);
      return;
    }
    std::vector<std::u16string> names(count);
    for (auto& name : names) {
      if (!in.Text(&name)) {
        out.I32(E_INVALIDARG);
        return;
      }
    }
    std::vector<LPOLESTR> pointers;
    for (auto& name : names) pointers.push_back(name.data());
    std::vector<DISPID> ids(count, DISPID_UNKNOWN);
    out.I32(object->GetIDsOfNames(IID_NULL, pointers.data(), count, lcid, ids.data()));
    out.U32(count);
    for (DISPID id_out : ids) out.I32(id_out);
  }

  void HandleInvoke(wire::WireReader& in, wire::WireWriter& out) {
    std::uint32_t id = 0, lcid = 0, count = 0, named_count = 0;
    std::int32_t dispid = 0;
    std::uint16_t flags = 0;
    std::uint8_t want_result = 0;
    ComPtr<IDispatch> object;
    if (!in.U32(&id) || !in.I32(&dispid) || !in.U32(&lcid) || !in.U16(&flags) ||
        !in.U32(&count) || count > 1024 || !(object = Find(id))) {
      out.I32(RPC_E_DISCONNECTED);
      return;
    }
    // storage[i] owns argument i; args[i] is what the object sees.
    std::vector<Variant> storage(count);
    std::vector<VARIANT> args(count);
    std::vector<VARTYPE> sent(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!in.Variant(&storage[i], &sent[i])) {
        out.I32(E_INVALIDARG);
        return;
      }
      if ((sent[i] & VT_BYREF) != 0) {
        VariantInit(&args[i]);
        args[i].vt = sent[i];
        args[i].byref = sent[i] == (VT_BYREF | VT_VARIANT)
                            ? static_cast<void*>(static_cast<VARIANT*>(&storage[i]))
                            : static_cast<void*>(&storage[i].llVal);
      } else {
        args[i] = storage[i];  // borrowed: storage frees it
      }
    }
    std::vector<DISPID> named;
    if (!in.U32(&named_count) || named_count > count) {
      out.I32(E_INVALIDARG);
      return;
    }
    named.resize(named_count);
    for (auto& n : named) {
      if (!in.I32(&n)) {
        out.I32(E_INVALIDARG);
        return;
      }
    }
    if (!in.U8(&want_result)) {
      out.I32(E_INVALIDARG);
      return;
    }
    DISPPARAMS params{args.data(), named.data(), count, named_count};
    Variant result;
    EXCEPINFO excep{};
    UINT arg_err = 0;
    const HRESULT hr = object->Invoke(dispid, IID_NULL, lcid, flags, &params,
                                      want_result ? &result : nullptr, &excep, &arg_err);
    out.I32(hr);
    if (FAILED(out.Variant(result))) {
      wire::WireWriter fallback;  // a result that cannot travel
      fallback.I32(DISP_E_BADVARTYPE);
      fallback.Variant(Variant());
      out = std::move(fallback);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if ((sent[i] & VT_BYREF) == 0) continue;
      wire::WireWriter value;
      if (SUCCEEDED(value.Variant(storage[i]))) {
        out.U32(i);
        out.I32(0);  // marker: a value follows
        out.Variant(storage[i]);
      }
    }
    out.U32(0xFFFFFFFF);  // end of out parameters
    if (hr == DISP_E_EXCEPTION) {
      if (excep.pfnDeferredFillIn != nullptr) excep.pfnDeferredFillIn(&excep);
      out.U8(1);
      out.U16(excep.wCode);
      out.I32(excep.scode);
      out.U32(excep.dwHelpContext);
      for (BSTR text : {excep.bstrSource, excep.bstrDescription, excep.bstrHelpFile}) {
        out.Text(BstrView(text));
      }
      ClearExcepInfo(&excep);
    } else {
      out.U8(0);
    }
    out.U32(arg_err);
  }

  int fd_;
  std::shared_ptr<ServedClass> served_;
  std::mutex write_mutex_;
  std::map<std::uint32_t, ComPtr<IDispatch>> objects_;  // apartment thread only
  std::uint32_t next_id_ = 1;
  int locks_ = 0;
};

class ListenerImpl : public Listener {
 public:
  ~ListenerImpl() override {
    {
      std::lock_guard lock(served_->mutex);
      served_->factory.Reset();
    }
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (accept_thread_.joinable()) accept_thread_.join();
    ::close(listen_fd_);
    ::unlink(path_.c_str());
    ::close(lock_fd_);
  }

  static HRESULT Start(const CLSID& clsid, IUnknown* factory, Apartment::PostFunction post,
                       std::unique_ptr<Listener>* out) {
    auto folder = ServerSocketFolder();
    if (!folder) return E_ACCESSDENIED;
    auto listener = std::unique_ptr<ListenerImpl>(new ListenerImpl());
    listener->served_ = std::make_shared<ServedClass>();
    HRESULT hr = factory->QueryInterface(IID_IClassFactory, listener->served_->factory.PutVoid());
    if (FAILED(hr)) return hr;
    listener->served_->post = std::move(post);
    // A server that is still shutting down holds the lock for a moment.
    listener->lock_fd_ = LockFile(ClassFile(*folder, clsid, ".lock"),
                                  std::chrono::steady_clock::now() + std::chrono::seconds(3));
    if (listener->lock_fd_ < 0) return CO_E_OBJISREG;
    listener->path_ = ClassFile(*folder, clsid, ".sock");
    sockaddr_un address;
    if (!FillAddress(listener->path_, &address)) return E_FAIL;
    listener->listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener->listen_fd_ < 0) return E_FAIL;
    ::unlink(listener->path_.c_str());  // stale: its server is gone (we hold the lock)
    if (::bind(listener->listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(listener->path_.c_str(), 0600) != 0 || ::listen(listener->listen_fd_, 16) != 0) {
      return E_FAIL;
    }
    ListenerImpl* raw = listener.get();
    raw->accept_thread_ = std::thread([raw] { raw->AcceptLoop(); });
    *out = std::move(listener);
    return S_OK;
  }

 private:
  ListenerImpl() = default;

  void AcceptLoop() {
    for (;;) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // shut down
      }
      ucred peer{};
      socklen_t size = sizeof(peer);
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        continue;
      }
      auto connection = std::make_shared<ServerConnection>(fd, served_);
      std::thread([connection] { connection->Run(); }).detach();
    }
  }

  std::shared_ptr<ServedClass> served_;
  std::string path_;
  int listen_fd_ = -1;
  int lock_fd_ = -1;
  std::thread accept_thread_;
};

// ===================== client side =====================

class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection() { ::close(fd_); }

  // Sends `request` and waits for the reply.
  HRESULT Call(const wire::WireWriter& request, std::string* reply) {
    std::lock_guard lock(mutex_);
    if (broken_) return RPC_E_DISCONNECTED;
    if (!SendFrame(fd_, request.bytes()) || !ReceiveFrame(fd_, reply)) {
      broken_ = true;
      ::shutdown(fd_, SHUT_RDWR);
      return kServerUnavailable;
    }
    return S_OK;
  }

 private:
  int fd_;
  std::mutex mutex_;
  bool broken_ = false;
};

// Reads the leading HRESULT of a reply; a reply that does not parse counts
// as a broken server.
HRESULT ReplyStatus(wire::WireReader& in) {
  std::int32_t hr = 0;
  return in.I32(&hr) ? hr : RPC_E_SERVERFAULT;
}

// A failure the server could say nothing more about (an unknown object, an
// ended apartment) comes as the bare HRESULT.
bool BareFailure(HRESULT hr, const wire::WireReader& in) { return FAILED(hr) && in.AtEnd(); }

class DispatchProxy : public Object<DispatchProxy, IDispatch> {
 public:
  void Attach(std::shared_ptr<Connection> connection, std::uint32_t id) {
    connection_ = std::move(connection);
    id_ = id;
  }
  ~DispatchProxy() override {
    if (!connection_) return;
    wire::WireWriter request;
    request.U8(kRelease);
    request.U32(id_);
    std::string reply;
    connection_->Call(request, &reply);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    wire::WireWriter request;
    request.U8(kGetTypeInfoCount);
    request.U32(id_);
    std::string reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(Bytes(reply));
    HRESULT hr = ReplyStatus(in);
    std::uint32_t n = 0;
    if (SUCCEEDED(hr) && in.U32(&n)) *count = n;
    return hr;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;  // type information does not cross processes
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    wire::WireWriter request;
    request.U8(kGetIDsOfNames);
    request.U32(id_);
    request.U32(lcid);
    request.U32(count);
    for (UINT i = 0; i < count; ++i) {
      request.Text(names[i] == nullptr ? std::u16string_view() : std::u16string_view(names[i]));
    }
    std::string reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(Bytes(reply));
    const HRESULT hr = ReplyStatus(in);
    if (BareFailure(hr, in)) return hr;
    std::uint32_t n = 0;
    if (!in.U32(&n) || n != count) return RPC_E_SERVERFAULT;
    for (UINT i = 0; i < count; ++i) {
      if (!in.I32(&ids[i])) return RPC_E_SERVERFAULT;
    }
    return hr;
  }
  HRESULT Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excep, UINT* arg_err) override {
    if (params == nullptr) return E_INVALIDARG;
    wire::WireWriter request;
    request.U8(kInvoke);
    request.U32(id_);
    request.I32(dispid);
    request.U32(lcid);
    request.U16(flags);
    request.U32(params->cArgs);
    for (UINT i = 0; i < params->cArgs; ++i) {
      if (FAILED(request.Variant(params->rgvarg[i]))) {
        if (arg_err != nullptr) *arg_err = i;
        return DISP_E_BADVARTYPE;
      }
    }
    request.U32(params->cNamedArgs);
    for (UINT i = 0; i < params->cNamedArgs; ++i) request.I32(params->rgdispidNamedArgs[i]);
    request.U8(result != nullptr);
    std::string reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;

    wire::WireReader in(Bytes(reply));
    const HRESULT hr = ReplyStatus(in);
    if (BareFailure(hr, in)) return hr;
    Variant value;
    if (!in.Variant(&value)) return RPC_E_SERVERFAULT;
    if (result != nullptr) value.Detach(result);
    for (;;) {
      std::uint32_t index = 0;
      std::int32_t marker = 0;
      if (!in.U32(&index)) return RPC_E_SERVERFAULT;
      if (index == 0xFFFFFFFF) break;
      Variant out_value;
      if (!in.I32(&marker) || index >= params->cArgs || !in.Variant(&out_value) ||
          (params->rgvarg[index].vt & VT_BYREF) == 0) {
        return RPC_E_SERVERFAULT;
      }
      wire::StoreThroughReference(&params->rgvarg[index], &out_value);
    }
    std::uint8_t has_excep = 0;
    if (!in.U8(&has_excep)) return RPC_E_SERVERFAULT;
    if (has_excep != 0) {
      EXCEPINFO info{};
      std::uint32_t help_context = 0;
      std::u16string texts[3];
      if (!in.U16(&info.wCode) || !in.I32(&info.scode) || !in.U32(&help_context) ||
          !in.Text(&texts[0]) || !in.Text(&texts[1]) || !in.Text(&texts[2])) {
        return RPC_E_SERVERFAULT;
      }
      if (excep != nullptr) {
        info.dwHelpContext = help_context;
        info.bstrSource = texts[0].empty() ? nullptr : AllocBstr(texts[0]);
        info.bstrDescription = texts[1].empty() ? nullptr : AllocBstr(texts[1]);
        info.bstrHelpFile = texts[2].empty() ? nullptr : AllocBstr(texts[2]);
        *excep = info;
      }
    }
    std::uint32_t bad = 0;
    if (in.U32(&bad) && arg_err != nullptr && FAILED(hr)) *arg_err = bad;
    return hr;
  }

 protected:
  HRESULT QueryExtra(REFIID iid, void** out) override {
    wire::WireWriter request;
    request.U8(kQueryInterface);
    request.U32(id_);
    request.Guid(iid);
    std::string reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(Bytes(reply));
    if (const HRESULT hr = ReplyStatus(in); FAILED(hr)) {
      return hr == RPC_E_DISCONNECTED ? hr : E_NOINTERFACE;
    }
    if (DualProxyFactory factory = FindDualProxy(iid); factory != nullptr) {
      return factory(this, out);
    }
    // A pure dispatch interface (events) has IDispatch's table.
    registry::Key key = registry::Key::Open(
        HKEY_CLASSES_ROOT, "Interface\\" + GuidToString(iid) + "\\ProxyStubClsid32");
    const std::optional<std::string> proxy = key ? key.GetString("") : std::nullopt;
    if (proxy && GuidFromString(*proxy).ok() &&
        *GuidFromString(*proxy) == GUID{0x00020420, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }

 private:
  std::shared_ptr<Connection> connection_;
  std::uint32_t id_ = 0;
};

class FactoryProxy : public Object<FactoryProxy, IClassFactory> {
 public:
  void Attach(std::shared_ptr<Connection> connection) { connection_ = std::move(connection); }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    wire::WireWriter request;
    request.U8(kCreate);
    request.Guid(iid);
    std::string reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(Bytes(reply));
    const HRESULT hr = ReplyStatus(in);
    std::uint32_t id = 0;
    if (FAILED(hr)) return hr;
    if (!in.U32(&id)) return RPC_E_SERVERFAULT;
    ComPtr<IDispatch> proxy;
    if (HRESULT made = DispatchProxy::Create(nullptr, IID_IDispatch, proxy.PutVoid());
        FAILED(made)) {
      return made;
    }
    static_cast<DispatchProxy*>(proxy.Get())->Attach(connection_, id);
    return proxy->QueryInterface(iid, out);
  }
  HRESULT LockServer(BOOL lock) override {
    wire::WireWriter request;
    request.U8(kLockServer);
    request.U8(lock ? 1 : 0);
    std::string reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(Bytes(reply));
    return ReplyStatus(in);
  }

 private:
  std::shared_ptr<Connection> connection_;
};

int TryConnect(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Splits a LocalServer32 value into program and arguments: a quoted
// program, or the whole value when it names a file, else the first word.
std::vector<std::string> CommandLine(const std::string& value) {
  std::vector<std::string> words;
  std::string rest;
  if (!value.empty() && value.front() == '"') {
    const std::size_t end = value.find('"', 1);
    words.push_back(value.substr(1, end == std::string::npos ? std::string::npos : end - 1));
    rest = end == std::string::npos ? "" : value.substr(end + 1);
  } else if (::access(value.c_str(), X_OK) == 0) {
    words.push_back(value);
  } else {
    const std::size_t space = value.find(' ');
    words.push_back(value.substr(0, space));
    rest = space == std::string::npos ? "" : value.substr(space);
  }
  std::size_t pos = 0;
  while ((pos = rest.find_first_not_of(' ', pos)) != std::string::npos) {
    const std::size_t end = rest.find(' ', pos);
    words.push_back(rest.substr(pos, end - pos));
    pos = end;
  }
  words.push_back("-Embedding");
  return words;
}

// Starts the server detached from this process (it outlives its client).
// False when the program could not be run.
bool StartServer(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
    }
    ::execv(argv[0], argv.data());
    const int error = errno;
    [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof(error));
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof(error))) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return n == 0;  // the pipe closed on exec
}

HRESULT Connect(const CLSID& clsid, std::shared_ptr<Connection>* out) {
  auto folder = ServerSocketFolder();
  if (!folder) return E_ACCESSDENIED;
  const std::string path = ClassFile(*folder, clsid, ".sock");
  int fd = TryConnect(path);
  if (fd < 0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerStartTimeoutMs);
    // One client at a time starts the server; the others wait and connect.
    const int lock_fd = LockFile(ClassFile(*folder, clsid, ".start"), deadline);
    if (lock_fd < 0) return CO_E_SERVER_EXEC_FAILURE;
    fd = TryConnect(path);
    if (fd < 0) {
      registry::Key key = registry::Key::Open(
          HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\LocalServer32");
      const std::optional<std::string> command = key ? key.GetString("") : std::nullopt;
      if (!command || command->empty()) {
        ::close(lock_fd);
        return REGDB_E_CLASSNOTREG;
      }
      if (!StartServer(CommandLine(*command))) {
        ::close(lock_fd);
        return CO_E_SERVER_EXEC_FAILURE;
      }
      while ((fd = TryConnect(path)) < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ::close(lock_fd);
    if (fd < 0) return CO_E_SERVER_EXEC_FAILURE;
  }
  *out = std::make_shared<Connection>(fd);
  return S_OK;
}

}  // namespace

HRESULT Listen(const CLSID& clsid, IUnknown* factory, Apartment::PostFunction post,
               std::unique_ptr<Listener>* listener) {
  return ListenerImpl::Start(clsid, factory, std::move(post), listener);
}

HRESULT GetClassObject(const CLSID& clsid, REFIID iid, void** object) {
  std::shared_ptr<Connection> connection;
  if (HRESULT hr = Connect(clsid, &connection); FAILED(hr)) return hr;
  ComPtr<IClassFactory> factory;
  if (HRESULT hr = FactoryProxy::Create(nullptr, IID_IClassFactory, factory.PutVoid());
      FAILED(hr)) {
    return hr;
  }
  static_cast<FactoryProxy*>(factory.Get())->Attach(std::move(connection));
  return factory->QueryInterface(iid, object);
}

}  // namespace remote
}  // namespace mfd::com
