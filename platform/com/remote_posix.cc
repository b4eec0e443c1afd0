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
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/com/remote.h"
#include "platform/com/wire.h"
#include "platform/registry/registry.h"
#include "platform/win32/boundary.h"
#include "platform/win32/private_file.h"
#include "platform/win32/runtime_dir.h"
#include "platform/win32/socket_frame.h"

namespace mfd::com {

namespace {

// The server sockets' folder held open: sockets and lock files are reached
// through its descriptor, never by a path that could be swapped meanwhile.
Result<win32::RuntimeFolder> OpenServerSocketFolder() {
  // FNV-1a of the registry root: separate registries get separate folders.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : registry::RegistryRoot()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[32];
  std::snprintf(name, sizeof(name), "com-%016llx", static_cast<unsigned long long>(hash));
  return win32::OpenPrivateRuntimeFolder(name);
}

}  // namespace

Result<std::string> ServerSocketFolder() {
  auto folder = OpenServerSocketFolder();
  if (!folder) return folder.error();
  return folder->shown();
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
// How long a started server's exec may take to report a failure.
constexpr int kExecReportMs = 2000;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using win32::UniqueFd;

std::string ClassFile(const CLSID& clsid, const char* suffix) {
  return GuidToString(clsid, false) + suffix;
}

// Takes an exclusive flock, polling until `deadline`; invalid on failure.
UniqueFd LockFile(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  auto file = win32::OpenPrivateFile(path, win32::OpenFor::kUpdate, win32::IfMissing::kCreate);
  if (!file) return UniqueFd();
  for (;;) {
    if (::flock(file->get(), LOCK_EX | LOCK_NB) == 0) return std::move(*file);
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return UniqueFd();
}

// ===================== server side =====================

struct ServedClass {
  std::mutex mutex;
  ComPtr<IClassFactory> factory;  // null once revoked
  Apartment::PostFunction post;
};

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
 public:
  ServerConnection(UniqueFd socket, std::shared_ptr<ServedClass> served)
      : socket_(std::move(socket)), served_(std::move(served)) {}

  void Run() {
    auto self = shared_from_this();
    for (;;) {
      auto received = win32::ReceiveFrame(socket_, wire::kMaxFrame);
      if (!received) break;
      if (!Dispatch([self, request = std::move(*received)] { self->Handle(request); },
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
    if (socket_.valid()) (void)win32::SendFrame(socket_, Bytes(reply.bytes()));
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
    socket_.reset();
  }

  // A reference of its own: a modal loop inside the call may run the
  // connection's clean-up, which releases the table.
  ComPtr<IDispatch> Find(std::uint32_t id) {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
  }

  void Handle(const std::vector<std::uint8_t>& request) {
    wire::WireReader in(request);
    wire::WireWriter out;
    std::uint8_t op = 0;
    if (!in.U8(&op)) op = 0;  // empty: answered as an unknown request
    // An exception in a request fails that request only; the server and its
    // other clients go on.
    char where[48];
    std::snprintf(where, sizeof where, "remote request %u", static_cast<unsigned>(op));
    const HRESULT handled = GuardHresult(where, [&] {
      Serve(op, in, out);
      return S_OK;
    });
    if (FAILED(handled)) {
      out = wire::WireWriter();
      out.I32(handled);
    }
    Reply(out);
  }

  void Serve(std::uint8_t op, wire::WireReader& in, wire::WireWriter& out) {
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
    char where[48];
    std::snprintf(where, sizeof where, "remote Invoke of member %d", static_cast<int>(dispid));
    const HRESULT hr = GuardHresult(where, [&] {
      return object->Invoke(dispid, IID_NULL, lcid, flags, &params,
                            want_result ? &result : nullptr, &excep, &arg_err);
    });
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

  UniqueFd socket_;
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
    if (socket_) socket_->Stop();
    if (accept_thread_.joinable()) accept_thread_.join();
    socket_.reset();  // removes the socket file while the lock is still held
  }

  static HRESULT Start(const CLSID& clsid, IUnknown* factory, Apartment::PostFunction post,
                       std::unique_ptr<Listener>* out) {
    auto folder = OpenServerSocketFolder();
    if (!folder) return E_ACCESSDENIED;
    auto listener = std::unique_ptr<ListenerImpl>(new ListenerImpl());
    listener->served_ = std::make_shared<ServedClass>();
    HRESULT hr = factory->QueryInterface(IID_IClassFactory, listener->served_->factory.PutVoid());
    if (FAILED(hr)) return hr;
    listener->served_->post = std::move(post);
    // A server that is still shutting down holds the lock for a moment.
    listener->lock_ = LockFile(folder->path() + "/" + ClassFile(clsid, ".lock"),
                               std::chrono::steady_clock::now() + std::chrono::seconds(3));
    if (!listener->lock_.valid()) return CO_E_OBJISREG;
    // A socket file left behind is stale: its server is gone (we hold the lock).
    auto socket = win32::UnixListener::Listen(folder->path(), ClassFile(clsid, ".sock"));
    if (!socket) return E_FAIL;
    listener->folder_.emplace(std::move(*folder));
    listener->socket_.emplace(std::move(*socket));
    ListenerImpl* raw = listener.get();
    raw->accept_thread_ = std::thread([raw] { raw->AcceptLoop(); });
    *out = std::move(listener);
    return S_OK;
  }

 private:
  ListenerImpl() = default;

  void AcceptLoop() {
    for (;;) {
      auto connection = socket_->Accept();
      if (!connection) return;  // stopped
      auto served = std::make_shared<ServerConnection>(std::move(*connection), served_);
      std::thread([served] { served->Run(); }).detach();
    }
  }

  std::shared_ptr<ServedClass> served_;
  std::optional<win32::RuntimeFolder> folder_;  // the socket's path goes through it
  UniqueFd lock_;
  std::optional<win32::UnixListener> socket_;
  std::thread accept_thread_;
};

// ===================== client side =====================

class Connection {
 public:
  explicit Connection(UniqueFd socket) : socket_(std::move(socket)) {}

  // Sends `request` and waits for the reply.
  HRESULT Call(const wire::WireWriter& request, std::vector<std::uint8_t>* reply) {
    std::lock_guard lock(mutex_);
    if (broken_) return RPC_E_DISCONNECTED;
    const auto sent = win32::SendFrame(socket_, Bytes(request.bytes()));
    auto answer = sent ? win32::ReceiveFrame(socket_, wire::kMaxFrame)
                       : Result<std::vector<std::uint8_t>>(sent.error());
    if (!answer) {
      broken_ = true;
      win32::ShutdownSocket(socket_);
      return kServerUnavailable;
    }
    *reply = std::move(*answer);
    return S_OK;
  }

 private:
  UniqueFd socket_;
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
    std::vector<std::uint8_t> reply;
    connection_->Call(request, &reply);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    wire::WireWriter request;
    request.U8(kGetTypeInfoCount);
    request.U32(id_);
    std::vector<std::uint8_t> reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(reply);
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
    std::vector<std::uint8_t> reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(reply);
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
    std::vector<std::uint8_t> reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;

    wire::WireReader in(reply);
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
    std::vector<std::uint8_t> reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(reply);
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
    std::vector<std::uint8_t> reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(reply);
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
    std::vector<std::uint8_t> reply;
    if (HRESULT hr = connection_->Call(request, &reply); FAILED(hr)) return hr;
    wire::WireReader in(reply);
    return ReplyStatus(in);
  }

 private:
  std::shared_ptr<Connection> connection_;
};

UniqueFd TryConnect(const std::string& folder, const std::string& name) {
  auto socket = win32::ConnectUnixSocket(folder, name);
  return socket ? std::move(*socket) : UniqueFd();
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

// A server started for this client, watched until it offers its class. The
// server runs in a session of its own under a watcher process that waits
// for it and ends with it, so a server that ends early (one that refused its
// runtime folder does) shows here at once, not at the end of the start
// time-out. Dropping the watch ends the watcher; the server lives on,
// detached from this process (it outlives its client).
class StartedServer {
 public:
  StartedServer() = default;
  ~StartedServer() {
    if (watcher_ <= 0) return;
    ::kill(watcher_, SIGKILL);
    while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  StartedServer(const StartedServer&) = delete;
  StartedServer& operator=(const StartedServer&) = delete;

  // Starts the program of `words`; false when it could not be run.
  bool Start(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t client = ::getpid();
    watcher_ = ::fork();
    if (watcher_ < 0) {
      ::close(report[0]);
      ::close(report[1]);
      return false;
    }
    if (watcher_ == 0) Watch(argv.data(), report[1], client);
    ::close(report[1]);
    const bool started = ExecSucceeded(report[0]);
    ::close(report[0]);
    return started;
  }

  // S_OK while the server runs (or offered its class); once it has ended,
  // E_ACCESSDENIED when it ended by itself and CO_E_SERVER_EXEC_FAILURE
  // when a signal ended it.
  HRESULT Ended() {
    if (watcher_ <= 0) return ended_;
    int status = 0;
    if (::waitpid(watcher_, &status, WNOHANG) != watcher_) return S_OK;
    watcher_ = -1;
    const bool by_itself = WIFEXITED(status) && WEXITSTATUS(status) == kServerExited;
    ended_ = by_itself ? E_ACCESSDENIED : CO_E_SERVER_EXEC_FAILURE;
    return ended_;
  }

 private:
  // The watcher's exit codes.
  static constexpr int kServerExited = 0;
  static constexpr int kServerKilled = 1;
  static constexpr int kNoServer = 2;

  // The watcher: starts the server and ends when it does. Only
  // async-signal-safe calls: the client may have other threads.
  [[noreturn]] static void Watch(char* const* argv, int report, pid_t client) {
    ::setsid();
    // A client that dies while it waits takes its watcher along.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != client) ::_exit(kNoServer);
    const pid_t server = ::fork();
    if (server < 0) ::_exit(kNoServer);
    if (server == 0) {
      const int null_fd = ::open("/dev/null", O_RDWR);
      if (null_fd >= 0) {
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(null_fd, 2);
      }
      ::execv(argv[0], argv);
      const int error = errno;
      [[maybe_unused]] ssize_t n = ::write(report, &error, sizeof(error));
      ::_exit(127);
    }
    ::close(report);
    int status = 0;
    while (::waitpid(server, &status, 0) < 0) {
      if (errno != EINTR) ::_exit(kNoServer);
    }
    ::_exit(WIFEXITED(status) ? kServerExited : kServerKilled);
  }

  // Whether no exec error came through `report`. The pipe closes on exec,
  // unless a child that another thread forked meanwhile holds its write end
  // too, maybe for its whole life: after a while the start counts as done,
  // and the connection attempts decide.
  static bool ExecSucceeded(int report) {
    pollfd report_ready{report, POLLIN, 0};
    int polled;
    while ((polled = ::poll(&report_ready, 1, kExecReportMs)) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n = 0;
    if (polled > 0) {
      while ((n = ::read(report, &error, sizeof(error))) < 0 && errno == EINTR) {
      }
    }
    return n == 0;
  }

  pid_t watcher_ = -1;
  HRESULT ended_ = S_OK;
};

HRESULT Connect(const CLSID& clsid, std::shared_ptr<Connection>* out) {
  auto opened = OpenServerSocketFolder();
  if (!opened) return E_ACCESSDENIED;
  const std::string& folder = opened->path();
  const std::string name = ClassFile(clsid, ".sock");
  UniqueFd socket = TryConnect(folder, name);
  if (!socket) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerStartTimeoutMs);
    // One client at a time starts the server; the others wait and connect.
    const UniqueFd start_lock = LockFile(folder + "/" + ClassFile(clsid, ".start"), deadline);
    if (!start_lock) return CO_E_SERVER_EXEC_FAILURE;
    socket = TryConnect(folder, name);
    if (!socket) {
      registry::Key key = registry::Key::Open(
          HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\LocalServer32");
      const std::optional<std::string> command = key ? key.GetString("") : std::nullopt;
      if (!command || command->empty()) return REGDB_E_CLASSNOTREG;
      StartedServer server;
      if (!server.Start(CommandLine(*command))) return CO_E_SERVER_EXEC_FAILURE;
      while (!(socket = TryConnect(folder, name)) && std::chrono::steady_clock::now() < deadline) {
        if (const HRESULT ended = server.Ended(); FAILED(ended)) return ended;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (!socket) return CO_E_SERVER_EXEC_FAILURE;
  }
  *out = std::make_shared<Connection>(std::move(socket));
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
