// Activation of the test library (in process) and of the test server
// (local server, in other processes).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/activation.h"
#include "platform/com/guid.h"
#include "platform/com/tests/test_widget.h"
#include "platform/registry/registry.h"
#include "platform/win32/module.h"
#include "platform/win32/socket_frame.h"
#include "tests/support/other_user.h"
#include "tests/support/test_env.h"
#include "tests/support/wait.h"

namespace {

using mfd::com::ComPtr;
using mfd::com::Variant;
using mfd::registry::Key;

constexpr CLSID kUnknownClass = {0x7A0E5D99, 0x2C4B, 0x4F8E,
                                 {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x99}};

HRESULT CallInproc(const char* name) {
  mfd::win32::Library library("com_test_inproc");
  if (!library) return E_FAIL;
  auto function = library.Get<DllRegisterServerFunction>(name);
  return function != nullptr ? function() : E_FAIL;
}

// Every key below `key`, as paths.
void CollectKeys(HKEY root, const std::string& path, std::vector<std::string>* out) {
  Key key = Key::Open(root, path);
  for (const std::string& name : key.SubKeyNames()) {
    const std::string child = path.empty() ? name : path + "\\" + name;
    out->push_back(child);
    CollectKeys(root, child, out);
  }
}

TEST(Registration, UnregisterLeavesOnlyKeysNeverRemoved) {
  ASSERT_EQ(CallInproc("DllRegisterServer"), S_OK);
  ASSERT_EQ(CallInproc("DllRegisterServer"), S_OK);  // twice: same keys
  const std::string clsid_key = "CLSID\\" + mfd::com::GuidToString(CLSID_InprocWidget);
  Key server = Key::Open(HKEY_CLASSES_ROOT, clsid_key + "\\InprocServer32");
  ASSERT_TRUE(server);
  EXPECT_EQ(server.GetString("ThreadingModel"), "Apartment");
  EXPECT_NE(server.GetString("")->find("com_test_inproc.so"), std::string::npos);
  EXPECT_TRUE(Key::Open(HKEY_CLASSES_ROOT, clsid_key + "\\Programmable"));
  Key tlb = Key::Open(HKEY_CLASSES_ROOT,
                      "TypeLib\\" + mfd::com::GuidToString(LIBID_TestWidget) + "\\1.0");
  EXPECT_EQ(tlb.GetString(""), "ComTest 1.0 Type Library");
  // A key someone else put below the class goes with it (replaced whole).
  Key::Create(HKEY_CLASSES_ROOT, clsid_key + "\\Extra\\Deeper");

  ASSERT_EQ(CallInproc("DllUnregisterServer"), S_OK);
  std::vector<std::string> left;
  CollectKeys(HKEY_CLASSES_ROOT, "", &left);
  // Only the never-removed CLSID key and the shared roots of the type
  // library keys stay.
  EXPECT_EQ(left, (std::vector<std::string>{"CLSID", "Interface", "TypeLib"}));
}

class Inproc : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CallInproc("DllRegisterServer"), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(Inproc, CreatesByClsidAndProgIdAndRefusesUnknownClasses) {
  ComPtr<ITestWidget> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_InprocWidget, CLSCTX_ALL, &widget), S_OK);
  INT pid = 0;
  widget->GetProcessId(&pid);
  EXPECT_EQ(pid, ::getpid());

  for (const char16_t* progid : {u"ComTest.InprocWidget", u"ComTest.InprocWidget.1"}) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progid, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_InprocWidget);
  }
  CLSID untouched = kUnknownClass;
  EXPECT_EQ(CLSIDFromProgID(u"ComTest.Nothing", &untouched), CO_E_CLASSSTRING);
  EXPECT_EQ(untouched, kUnknownClass);
  LPOLESTR progid = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_InprocWidget, &progid), S_OK);
  EXPECT_EQ(std::u16string(progid), u"ComTest.InprocWidget.1");
  CoTaskMemFree(progid);

  void* poison = &widget;
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &poison),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(poison, nullptr);
  IUnknown* active = &*reinterpret_cast<IUnknown*>(&poison);
  EXPECT_EQ(GetActiveObject(CLSID_InprocWidget, nullptr, &active), MK_E_UNAVAILABLE);
  EXPECT_EQ(active, nullptr);
}

TEST_F(Inproc, LibraryUnloadsAfterItsLastObjectGoes) {
  ComPtr<ITestWidget> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_InprocWidget, CLSCTX_INPROC_SERVER, &widget), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_InprocWidget, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, factory.PutVoid()),
            S_OK);
  factory->LockServer(TRUE);
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandle("com_test_inproc"), nullptr);  // object alive, server locked
  widget.Reset();
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandle("com_test_inproc"), nullptr);  // still locked
  ASSERT_EQ(CoGetClassObject(CLSID_InprocWidget, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, factory.PutVoid()),
            S_OK);
  factory->LockServer(FALSE);
  factory.Reset();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandle("com_test_inproc"), nullptr);
}

// CoFreeUnusedLibraries on one thread while others create objects: until
// its first object exists the library answers that it may go, yet it must
// stay loaded from the look-up of its class object until that object is made.
TEST_F(Inproc, LibraryStaysLoadedWhileAnotherThreadCreatesAnObject) {
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> stop{false};
    std::thread freer([&] {
      ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      while (!stop) CoFreeUnusedLibraries();
      CoUninitialize();
    });
    std::vector<ComPtr<IDispatch>> made(3);
    std::vector<std::thread> creators;
    for (ComPtr<IDispatch>& widget : made) {
      creators.emplace_back([&widget] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(mfd::com::CreateInstance(CLSID_InprocWidget, CLSCTX_INPROC_SERVER, &widget),
                  S_OK);
        CoUninitialize();
      });
    }
    for (std::thread& creator : creators) creator.join();
    stop = true;
    freer.join();
    EXPECT_NE(GetModuleHandle("com_test_inproc"), nullptr);  // objects alive
    made.clear();  // the last release runs while nobody frees libraries
  }
}

// Each kind of exception a method can throw, and the failure the caller sees.
struct ThrowCase {
  ThrowKind kind;
  HRESULT scode;
};
constexpr ThrowCase kThrowCases[] = {
    {kThrowError, E_UNEXPECTED},
    {kThrowBadAlloc, E_OUTOFMEMORY},
    {kThrowInt, E_UNEXPECTED},
};

// Calls Throw(kind) through IDispatch; the call must fail as a dispatch
// exception carrying `scode`.
testing::AssertionResult ThrowFailsTheCall(IDispatch* widget, const ThrowCase& c) {
  EXCEPINFO excep{};
  const HRESULT hr = mfd::com::InvokeHelper(widget, 9, DISPATCH_METHOD,
                                            {Variant(LONG{c.kind})}, nullptr, &excep);
  const SCODE scode = excep.scode;
  mfd::com::ClearExcepInfo(&excep);
  if (hr != DISP_E_EXCEPTION || scode != c.scode) {
    return testing::AssertionFailure() << "hr " << std::hex << hr << " scode " << scode;
  }
  return testing::AssertionSuccess();
}

// A class that cannot be made is traced by its id, so that a window whose
// control never appears says which server is missing.
TEST(ActivationTrace, AFailedActivationIsTracedWithItsClass) {
  ::setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  const std::string traced = testing::internal::GetCapturedStderr();
  ::unsetenv("TRACE");
  EXPECT_NE(traced.find(mfd::com::GuidToString(kUnknownClass)), std::string::npos) << traced;
  EXPECT_NE(traced.find("0x80040154"), std::string::npos) << traced;
}

TEST_F(Inproc, AThrowingMethodFailsItsCallWithATraceNamingIt) {
  ComPtr<IDispatch> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_InprocWidget, CLSCTX_INPROC_SERVER, &widget), S_OK);
  ::setenv("TRACE", "1", 1);
  testing::internal::CaptureStderr();
  for (const ThrowCase& c : kThrowCases) {
    SCOPED_TRACE(c.kind);
    EXPECT_TRUE(ThrowFailsTheCall(widget.Get(), c));
  }
  const std::string traced = testing::internal::GetCapturedStderr();
  ::unsetenv("TRACE");
  EXPECT_NE(traced.find("ITestWidget::Throw: exception: the widget broke"), std::string::npos)
      << traced;
  Variant count;
  EXPECT_EQ(mfd::com::InvokeHelper(widget.Get(), 7, DISPATCH_PROPERTYGET, {}, &count), S_OK);
}

struct IPlain : IUnknown {
  static constexpr IID kIid = {0x7A0E5D98, 0x2C4B, 0x4F8E,
                               {0x9A, 0x51, 0x30, 0x6B, 0x1D, 0x44, 0xC2, 0x98}};
};
class Plain : public mfd::com::Object<Plain, IPlain> {};

// Two threads register the same class at once: one registration wins.
TEST(Registration, OneOfTwoConcurrentRegistrationsOfAClassWins) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  ComPtr<IClassFactory> factory = mfd::com::ClassFactory<Plain>::Make(nullptr);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    DWORD cookies[2] = {0, 0};
    HRESULT results[2] = {E_FAIL, E_FAIL};
    std::thread other([&] {
      results[1] = CoRegisterClassObject(kUnknownClass, factory.Get(), CLSCTX_INPROC_SERVER,
                                         REGCLS_MULTIPLEUSE, &cookies[1]);
    });
    results[0] = CoRegisterClassObject(kUnknownClass, factory.Get(), CLSCTX_INPROC_SERVER,
                                       REGCLS_MULTIPLEUSE, &cookies[0]);
    other.join();
    EXPECT_EQ((results[0] == S_OK) + (results[1] == S_OK), 1);
    EXPECT_EQ((results[0] == CO_E_OBJISREG) + (results[1] == CO_E_OBJISREG), 1);
    for (int i = 0; i < 2; ++i) {
      if (results[i] == S_OK) {
        EXPECT_EQ(CoRevokeClassObject(cookies[i]), S_OK);
      }
    }
  }
  factory.Reset();
  CoUninitialize();
}

// Local server fixture: the class registered with the test server program.
class LocalServer : public testing::Test {
 protected:
  void SetUp() override {
    const std::string program = (mfd::test::ProgramDir() / "com_test_server").string();
    Key key = Key::Create(HKEY_CLASSES_ROOT,
                          "CLSID\\" + mfd::com::GuidToString(CLSID_LocalWidget) + "\\LocalServer32");
    ASSERT_EQ(key.SetString("", program), ERROR_SUCCESS);
    ::setenv("COM_TEST_IDLE_MS", "400", 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  static INT ServerPid(IDispatch* widget) {
    Variant pid;
    EXPECT_EQ(mfd::com::InvokeHelper(widget, 1, DISPATCH_METHOD, {}, &pid), S_OK);
    return pid.lVal;
  }
  static bool WaitGone(INT pid, std::chrono::milliseconds limit) {
    return mfd::test::WaitUntil([pid] { return ::kill(pid, 0) != 0; }, limit, std::chrono::milliseconds(20));
  }
};

TEST_F(LocalServer, TwoClientProcessesShareOneServerAndValuesCrossBothWays) {
  int to_parent[2], to_child[2];
  ASSERT_EQ(::pipe(to_parent), 0);
  ASSERT_EQ(::pipe(to_child), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the second client
    ComPtr<IDispatch> widget;
    INT pid = -1;
    if (SUCCEEDED(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget))) {
      Variant result;
      mfd::com::InvokeHelper(widget.Get(), 1, DISPATCH_METHOD, {}, &result);
      pid = result.lVal;
    }
    [[maybe_unused]] ssize_t n = ::write(to_parent[1], &pid, sizeof(pid));
    char done;
    n = ::read(to_child[0], &done, 1);  // hold the object until the parent has one
    ::_exit(0);
  }
  ComPtr<IDispatch> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
  const INT pid = ServerPid(widget.Get());
  INT child_pid = 0;
  ASSERT_EQ(::read(to_parent[0], &child_pid, sizeof(child_pid)), static_cast<ssize_t>(sizeof(INT)));
  EXPECT_EQ(child_pid, pid);
  EXPECT_NE(pid, ::getpid());
  ASSERT_EQ(::write(to_child[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  // BSTR in, BSTR out (in-out: the old text is replaced).
  BSTR echoed = mfd::com::AllocBstr("old");
  VARIANT out_arg;
  VariantInit(&out_arg);
  out_arg.vt = VT_BYREF | VT_BSTR;
  out_arg.pbstrVal = &echoed;
  ASSERT_EQ(mfd::com::InvokeHelper(widget.Get(), 2, DISPATCH_METHOD,
                                   {Variant("Grüße"), out_arg}),
            S_OK);
  EXPECT_EQ(mfd::com::BstrToUtf8(echoed), "echo:Grüße");
  SysFreeString(echoed);

  // VARIANT out parameter; a failure HRESULT as dispatch exception.
  Variant value;
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &value;
  ASSERT_EQ(mfd::com::InvokeHelper(widget.Get(), 5, DISPATCH_METHOD, {ref}), S_OK);
  EXPECT_EQ(mfd::com::BstrToUtf8(value.bstrVal), "filled");
  // An in-out number in a VARIANT by reference reaches the server with its value.
  Variant number(LONG{21});
  ref.pvarVal = &number;
  ASSERT_EQ(mfd::com::InvokeHelper(widget.Get(), 8, DISPATCH_METHOD, {ref}), S_OK);
  EXPECT_EQ(number.lVal, 42);
  EXCEPINFO excep{};
  EXPECT_EQ(mfd::com::InvokeHelper(widget.Get(), 4, DISPATCH_METHOD, {Variant(LONG{E_FAIL})},
                                   nullptr, &excep),
            DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_FAIL);
  mfd::com::ClearExcepInfo(&excep);

  OLECHAR name[] = u"Echo";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(widget->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 2);
  ComPtr<ITestWidget> typed;  // no typed proxy registered
  EXPECT_EQ(widget.As(&typed), E_NOINTERFACE);
  widget.Reset();
  EXPECT_TRUE(WaitGone(pid, std::chrono::seconds(10)));
}

TEST_F(LocalServer, ServerKilledDuringACallFailsTheCallWithinBoundedTime) {
  ComPtr<IDispatch> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
  const INT pid = ServerPid(widget.Get());
  auto call = std::async(std::launch::async, [&] {
    return mfd::com::InvokeHelper(widget.Get(), 3, DISPATCH_METHOD, {Variant(LONG{60000})});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_EQ(call.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(call.get(), HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
  Variant result;
  EXPECT_EQ(mfd::com::InvokeHelper(widget.Get(), 1, DISPATCH_METHOD, {}, &result),
            RPC_E_DISCONNECTED);
}

TEST_F(LocalServer, AThrowingMethodFailsItsCallAndTheServerLivesOn) {
  ComPtr<IDispatch> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
  const INT pid = ServerPid(widget.Get());
  for (const ThrowCase& c : kThrowCases) {
    SCOPED_TRACE(c.kind);
    EXPECT_TRUE(ThrowFailsTheCall(widget.Get(), c));
    EXPECT_EQ(ServerPid(widget.Get()), pid);  // the same server answers the next call
  }
  // A second client reaches the same server.
  ComPtr<IDispatch> second;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &second), S_OK);
  EXPECT_EQ(ServerPid(second.Get()), pid);
}

TEST_F(LocalServer, ServerEndsByItselfAfterLastReleasePlusIdleTime) {
  ComPtr<IDispatch> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
  const INT pid = ServerPid(widget.Get());
  std::this_thread::sleep_for(std::chrono::milliseconds(900));  // beyond the idle time
  EXPECT_EQ(::kill(pid, 0), 0);  // held: still serving
  const auto released = std::chrono::steady_clock::now();
  widget.Reset();
  ASSERT_TRUE(WaitGone(pid, std::chrono::seconds(10)));
  EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(350));

  // A new client starts a new server.
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
  EXPECT_NE(ServerPid(widget.Get()), pid);
}

// The sockets process `pid` holds open.
int OpenSockets(INT pid) {
  int count = 0;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code link_error;
    const std::string target = std::filesystem::read_symlink(entry.path(), link_error).string();
    if (target.rfind("socket:", 0) == 0) ++count;
  }
  return count;
}

// Waits for `pending` with a deadline. A call still waiting after 5 s means
// the server left it unanswered: the server is then killed, which frees the
// call, and the result is empty.
std::optional<HRESULT> AnsweredInTime(INT server_pid, std::future<HRESULT> pending) {
  if (pending.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    return pending.get();
  }
  ::kill(server_pid, SIGKILL);
  pending.wait();
  return std::nullopt;
}

// The server's apartment ends while client calls wait in its queue, and the
// server process lives on: every queued call (a release among them), every
// later call on an old connection and every call on a new one is answered
// with RPC_E_DISCONNECTED, and each connection is closed (here the
// listening socket is all the server keeps).
TEST_F(LocalServer, ApartmentEndingWithCallsQueuedAnswersEveryCall) {
  for (const char* mode : {"uninitialize", "thread-exit"}) {
    SCOPED_TRACE(mode);
    ::setenv("COM_TEST_END_APARTMENT", mode, 1);
    ComPtr<IDispatch> kept, dropped;
    ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &kept), S_OK);
    const INT pid = ServerPid(kept.Get());
    ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &dropped), S_OK);
    // Another client makes the third object, which sets the server busy,
    // and hangs up: the clean-up of its connection waits in the queue.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ComPtr<IDispatch> widget;
      ::_exit(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget) == S_OK
                  ? 0
                  : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);

    // A release and a call queue behind the clean-up; the apartment ends
    // with all three queued.
    auto release = std::async(std::launch::async, [&] {
      dropped.Reset();
      return S_OK;
    });
    auto call = std::async(std::launch::async, [&] {
      Variant result;
      return mfd::com::InvokeHelper(kept.Get(), 1, DISPATCH_METHOD, {}, &result);
    });
    std::optional<HRESULT> queued = AnsweredInTime(pid, std::move(call));
    EXPECT_TRUE(AnsweredInTime(pid, std::move(release)).has_value()) << "release left waiting";
    ASSERT_TRUE(queued.has_value()) << "queued call left unanswered";
    EXPECT_EQ(*queued, RPC_E_DISCONNECTED);
    // After the end: a release on an old connection, and a new connection's
    // activation.
    EXPECT_TRUE(AnsweredInTime(pid, std::async(std::launch::async, [&] {
                                 kept.Reset();
                                 return S_OK;
                               })).has_value())
        << "release left waiting";
    std::optional<HRESULT> created = AnsweredInTime(pid, std::async(std::launch::async, [] {
      ComPtr<IDispatch> widget;
      return mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget);
    }));
    ASSERT_TRUE(created.has_value()) << "activation left unanswered";
    EXPECT_EQ(*created, RPC_E_DISCONNECTED);

    mfd::test::WaitUntil([&] { return OpenSockets(pid) <= 1; }, std::chrono::seconds(3), std::chrono::milliseconds(20));
    EXPECT_EQ(OpenSockets(pid), 1);
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(WaitGone(pid, std::chrono::seconds(5)));
  }
}

// Requests a client of this layer never sends still get an answer, so a
// peer that sends them is not left waiting.
TEST_F(LocalServer, MalformedRequestsAreAnswered) {
  ComPtr<IDispatch> widget;
  ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
  auto folder = mfd::com::ServerSocketFolder();
  ASSERT_TRUE(folder.ok());
  auto socket = mfd::win32::ConnectUnixSocket(
      *folder, mfd::com::GuidToString(CLSID_LocalWidget, false) + ".sock");
  ASSERT_TRUE(socket) << socket.error().message;
  mfd::win32::SetSocketTimeouts(*socket, 5000);  // the deadline: unanswered fails the read
  const std::vector<std::vector<std::uint8_t>> bodies = {
      {},      // empty
      {0xEE},  // unknown request
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.size());
    ASSERT_TRUE(mfd::win32::SendFrame(*socket, body));
    auto reply = mfd::win32::ReceiveFrame(*socket, 64);
    ASSERT_TRUE(reply) << "request left unanswered";
    ASSERT_EQ(reply->size(), 4u);
    std::int32_t status = 0;
    std::memcpy(&status, reply->data(), 4);
    EXPECT_EQ(status, E_INVALIDARG);
  }
}

// Socket addresses hold 107 bytes: a runtime folder whose socket paths pass
// that still serves (base folders of 37 to 40 characters once failed).
TEST_F(LocalServer, ServesFromARuntimeFolderOfAnyDepth) {
  for (std::size_t length : {std::size_t{37}, std::size_t{40}, std::size_t{120}}) {
    SCOPED_TRACE(length);
    std::string base = mfd::test::SandboxDir().string() + "/";
    base += std::string(length - std::min(length - 1, base.size()), 'r');
    std::filesystem::create_directories(base);
    ::chmod(base.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
    ComPtr<IDispatch> widget;
    ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
    EXPECT_GT(ServerPid(widget.Get()), 0);
    EXPECT_EQ((*mfd::com::ServerSocketFolder()).rfind(base + "/mfd/", 0), 0u);
    const INT pid = ServerPid(widget.Get());
    widget.Reset();
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(WaitGone(pid, std::chrono::seconds(5)));
  }
}

TEST_F(LocalServer, UnregisteredAndUnstartableClassesAreRefused) {
  void* out = &out;
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  Key key = Key::Create(HKEY_CLASSES_ROOT,
                        "CLSID\\" + mfd::com::GuidToString(kUnknownClass) + "\\LocalServer32");
  key.SetString("", "/nonexistent/server");
  EXPECT_EQ(CoCreateInstance(kUnknownClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &out),
            CO_E_SERVER_EXEC_FAILURE);
}

// A server started where its runtime folder is one it refuses ends without
// offering its class: its client learns so at once, not after the start
// time-out of 30 s.
TEST_F(LocalServer, AServerThatRefusesItsRuntimeFolderFailsItsClientAtOnce) {
  const std::filesystem::path base = mfd::test::SandboxDir() / "server-run";
  std::filesystem::create_directories(base / "mfd");
  ASSERT_EQ(::chmod(base.c_str(), 0700), 0);
  ASSERT_EQ(::chmod((base / "mfd").c_str(), 0777), 0);  // open to others
  const std::string program = (mfd::test::ProgramDir() / "com_test_server").string();
  Key key = Key::Create(HKEY_CLASSES_ROOT,
                        "CLSID\\" + mfd::com::GuidToString(CLSID_LocalWidget) + "\\LocalServer32");
  ASSERT_EQ(key.SetString("", "/usr/bin/env XDG_RUNTIME_DIR=" + base.string() + " " + program),
            ERROR_SUCCESS);
  const auto start = std::chrono::steady_clock::now();
  void* out = &out;
  EXPECT_EQ(CoCreateInstance(CLSID_LocalWidget, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &out),
            E_ACCESSDENIED);
  EXPECT_EQ(out, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Another user keeps swapping a link at XDG_RUNTIME_DIR between this user's
// folder and his own, where his socket waits under the server's name. No
// activation talks to it: a link there is not taken, and the folder checked
// is the one used.
TEST_F(LocalServer, ARuntimeFolderLinkSwappedByAnotherUserNeverReachesHisSocket) {
  namespace fs = std::filesystem;
  auto other = mfd::test::MakeOtherUser();
  if (!other) GTEST_SKIP() << "needs root to act as a second user";
  const std::string saved_xdg = ::getenv("XDG_RUNTIME_DIR");
  const fs::path sandbox = mfd::test::SandboxDir();
  ::chmod(sandbox.c_str(), 0755);
  const fs::path mine = sandbox / "run";
  const fs::path shared = sandbox / "shared";  // his to write in
  fs::create_directories(shared);
  ASSERT_EQ(::chown(shared.c_str(), other->uid, other->gid), 0);
  const std::string sub = fs::path(*mfd::com::ServerSocketFolder()).filename().string();
  const fs::path theirs = shared / "theirs";
  const fs::path planted = theirs / "mfd" / sub / (mfd::com::GuidToString(CLSID_LocalWidget, false) + ".sock");
  const fs::path link = shared / "xdg";
  const fs::path stop = sandbox / "stop-swapping";
  ::setenv("XDG_RUNTIME_DIR", link.c_str(), 1);

  // His side runs in a child forked while this process's other threads may
  // hold the allocator's lock, so it makes system calls only, on paths
  // prepared here.
  std::vector<std::string> his_folders;
  for (fs::path p = planted.parent_path(); p != shared; p = p.parent_path()) {
    his_folders.insert(his_folders.begin(), p.string());
  }
  // His socket is bound by its name inside its folder: the whole path may be
  // longer than a socket address holds, the sandbox being deep.
  const std::string planted_dir_s = planted.parent_path().string();
  const std::string planted_name_s = planted.filename().string();
  const std::string link_s = link.string(), stop_s = stop.string();
  const std::string mine_s = mine.string(), theirs_s = theirs.string();
  const std::string to_mine = (shared / "to-mine").string(), to_theirs = (shared / "to-theirs").string();
  auto attacker = std::async(std::launch::async, [&] {
    return mfd::test::RunAsOtherUser(*other, [&] {
      for (const std::string& folder : his_folders) {
        ::mkdir(folder.c_str(), 0755);
        ::chmod(folder.c_str(), 0755);
      }
      const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, planted_name_s.c_str(), sizeof(address.sun_path) - 1);
      if (::chdir(planted_dir_s.c_str()) != 0 ||
          ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
          ::chmod(planted_name_s.c_str(), 0777) != 0 || ::listen(listener, 16) != 0) {
        return 2;
      }
      bool reached = false;
      for (bool flip = false; ::access(stop_s.c_str(), F_OK) != 0; flip = !flip) {
        const char* swap = flip ? to_mine.c_str() : to_theirs.c_str();
        ::unlink(swap);
        if (::symlink(flip ? mine_s.c_str() : theirs_s.c_str(), swap) == 0) {
          ::rename(swap, link_s.c_str());
        }
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) {
          char byte;
          timeval limit{0, 200000};
          ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
          if (::recv(connection, &byte, 1, 0) > 0) reached = true;
          ::close(connection);
        }
      }
      return reached ? 1 : 0;
    });
  });
  // Whatever ends the test, he stops swapping (the future waits for him).
  struct StopHim {
    fs::path file;
    ~StopHim() { std::ofstream(file) << ""; }
  } stop_him{stop};
  INT server = 0;
  for (int i = 0; i < 40; ++i) {
    ComPtr<IDispatch> widget;
    ASSERT_EQ(mfd::com::CreateInstance(CLSID_LocalWidget, CLSCTX_LOCAL_SERVER, &widget), S_OK);
    server = ServerPid(widget.Get());
    EXPECT_GT(server, 0);
  }
  { std::ofstream(stop) << ""; }
  ASSERT_EQ(attacker.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(attacker.get(), 0) << "1: a request reached his socket; 2: his socket failed";
  ::setenv("XDG_RUNTIME_DIR", saved_xdg.c_str(), 1);
  if (server > 0) ::kill(server, SIGKILL);
}

}  // namespace
