/*
 * Carries a COM local server from its command line to its end: it handles the registration
 * switches, offers the class objects, pumps messages and quits once idle. Init has to run first,
 * on the thread that will call Run, since the monitor posts WM_QUIT there. HandleCommandLine comes
 * next, because it notes whether COM started the server, which decides the monitor's first wait.
 * The main and monitor threads share the lock count, two atomic flags and one event; Unlock sets
 * the activity flag and signals the event when the count reaches zero.
 */
#include "mgmtshared/servermodule/exe_module.h"

#include <cerrno>
#include <cstdlib>

#include "mgmtshared/servermodule/server_switch.h"
#include "platform/com/activation.h"
#include "platform/registry/registry.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/module.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/trace.h"

namespace mfd::mgmt {
namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The idle time-out SERVER_IDLE_TIMEOUT_MS names (1 ms to an hour), else
// `fallback`; a bad value is traced.
DWORD IdleTimeoutSetting(DWORD fallback, const char* trace_name) {
  const char* text = std::getenv("SERVER_IDLE_TIMEOUT_MS");
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  // strtoul reports overflow through errno but does not reset it on success, so an older ERANGE
  // would otherwise reject a good value.
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  // strtoul itself accepts leading blanks and a sign, and would turn "-1" into a huge number, so
  // the first character must be a digit. "5000ms" fails because parsing stops at the "m". The
  // upper bound also keeps the cast to DWORD lossless.
  if (*text < '0' || *text > '9' || *end != '\0' || errno == ERANGE || value < 1 || value > 3600000) {
    mfd::Trace("%s: SERVER_IDLE_TIMEOUT_MS=\"%s\" is not a number from 1 to 3600000; %u ms used",
               trace_name, text, static_cast<unsigned>(fallback));
    return fallback;
  }
  return static_cast<DWORD>(value);
}

}  // namespace

// description_ is a copy, but its script span and text pointers still refer to the caller's data,
// which must outlive the module.
CExeModule::CExeModule(const LocalServerDescription& description, DWORD idle_timeout_ms,
                       DWORD startup_grace_ms)
    : ServerModule(description.server),
      description_(description),
      idle_timeout_ms_(idle_timeout_ms),
      startup_grace_ms_(startup_grace_ms) {}

// The monitor waits on the event, so it is joined before the handle is closed. The join is also
// needed because destroying a joinable std::thread ends the process. After a normal Run the first
// two calls find nothing left to do.
CExeModule::~CExeModule() {
  RevokeClassObjects();
  StopMonitor();
  if (shutdown_event_ != nullptr) CloseHandle(shutdown_event_);
}

void CExeModule::Init() { main_thread_id_ = GetCurrentThreadId(); }

LONG CExeModule::Unlock() {
  const LONG left = ServerModule::Unlock();
  if (left == 0) {
    activity_ = true;  // before the signal: the monitor reads it after waking
    // The event is null until StartMonitor has created it; the count works the same without it.
    if (shutdown_event_ != nullptr) SetEvent(shutdown_event_);
  }
  return left;
}

std::string CExeModule::ProgramPath() const {
  // This module is linked into the server's program.
  return mfd::win32::ModulePathOf(reinterpret_cast<const void*>(&ScanServerSwitches));
}

HRESULT CExeModule::RegisterServer() {
  const HRESULT hr =
      ServerModule::RegisterServer(reinterpret_cast<const void*>(&ScanServerSwitches));
  if (FAILED(hr)) {
    mfd::Trace("%s: registration failed (0x%08X)", description_.trace_name,
               static_cast<unsigned>(hr));
  }
  return hr;
}

HRESULT CExeModule::UnregisterServer() {
  const HRESULT hr =
      ServerModule::UnregisterServer(reinterpret_cast<const void*>(&ScanServerSwitches));
  if (FAILED(hr)) {
    mfd::Trace("%s: unregistration failed (0x%08X)", description_.trace_name,
               static_cast<unsigned>(hr));
  }
  return hr;
}

// A failing script does not stop the rest, so as much as possible is applied or removed. If
// scripts 1 and 2 of three fail, both are traced and the code of script 1 is returned. The program
// path is escaped before it goes into the script text.
HRESULT CExeModule::RunSwitchScripts(bool do_register) {
  const std::string path = ProgramPath();
  const mfd::com::Replacements replacements = {{"MODULE", mfd::com::EscapeScriptText(path)}};
  HRESULT first_failure = S_OK;
  for (std::size_t n = 0; n < description_.switch_scripts.size(); ++n) {
    const HRESULT hr = mfd::com::UpdateRegistryFromScript(description_.switch_scripts[n],
                                                         do_register, replacements);
    if (FAILED(hr)) {
      mfd::Trace("%s: %s of script %zu failed (0x%08X)", description_.trace_name,
                 do_register ? "registration" : "removal", n, static_cast<unsigned>(hr));
      if (SUCCEEDED(first_failure)) first_failure = hr;
    }
  }
  return first_failure;
}

bool CExeModule::HandleCommandLine(std::string_view command_line) {
  for_client_ = StartedForClient(command_line);
  switch (ScanServerSwitches(command_line)) {
    case ServerSwitch::kUnregServer:
      // Failures are traced inside these calls and their results dropped, so a switch ends the
      // program in the same way whether or not it succeeded.
      RunSwitchScripts(false);
      UnregisterServer();
      return false;
    case ServerSwitch::kRegServer: {
      RunSwitchScripts(true);
      RegisterServer();
      mfd::registry::Key run =
          mfd::registry::Key::Open(HKEY_CURRENT_USER, kRunKey, KEY_ALL_ACCESS);
      if (run && description_.run_value != nullptr) run.DeleteValue(description_.run_value);
      return false;
    }
    case ServerSwitch::kNone:
      break;
  }
  return true;
}

bool CExeModule::StartMonitor() {
  idle_timeout_ms_ = IdleTimeoutSetting(idle_timeout_ms_, description_.trace_name);
  // Auto-reset and not signalled at first: each wake uses up one signal, and a signal set while
  // the monitor is not waiting is kept for its next wait.
  shutdown_event_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  if (shutdown_event_ == nullptr) {
    mfd::Trace("%s: no shutdown event; the server will not end by itself",
               description_.trace_name);
    return false;
  }
  // The main thread's queue must exist before the monitor posts to it.
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  try {
    monitor_ = std::thread(&CExeModule::MonitorShutdown, this);
  } catch (const std::system_error& error) {
    mfd::Trace("%s: no monitor thread: %s", description_.trace_name, error.what());
    return false;
  }
  return true;
}

// The flag is set before the signal so that the woken monitor sees it after either of its waits. A
// monitor that has already ended is still joinable, and the join then returns at once.
void CExeModule::StopMonitor() {
  if (!monitor_.joinable()) return;
  stopping_ = true;
  SetEvent(shutdown_event_);
  monitor_.join();
}

// With the default times, a last release at 0 s starts a 5 s round. Another release at 3 s starts
// a new one, and if nothing is locked the server ends at 8 s.
void CExeModule::MonitorShutdown() {
  DWORD first_wait = for_client_ ? startup_grace_ms_ : INFINITE;
  for (;;) {
    const DWORD woken = WaitForSingleObject(shutdown_event_, first_wait);
    // The grace period applies to the first wait alone; later waits last until a signal comes.
    first_wait = INFINITE;
    if (stopping_) return;
    if (woken == WAIT_TIMEOUT) {
      if (GetLockCount() == 0) {
        mfd::Trace("%s: no client came; ending", description_.trace_name);
        break;
      }
      continue;  // a client holds it: wait for its last release
    }
    DWORD wait = WAIT_OBJECT_0;
    do {
      activity_ = false;
      wait = WaitForSingleObject(shutdown_event_, idle_timeout_ms_);
      if (stopping_) return;
    } while (wait == WAIT_OBJECT_0);
    // An Unlock that comes just after the time-out has set the flag and left its signal in the
    // event, so the outer wait returns at once and a new round begins. If the count is not zero,
    // the outer wait lasts until the final release.
    if (!activity_ && GetLockCount() == 0) break;
  }
  PostThreadMessage(main_thread_id_, WM_QUIT, 0, 0);
}

HRESULT CExeModule::RegisterClassObjects() {
  for (const mfd::com::ServerClass& entry : description_.server.classes) {
    mfd::com::ComPtr<IUnknown> factory;
    HRESULT hr = GetLocalClassObject(*entry.clsid, IID_IClassFactory, factory.PutVoid());
    DWORD cookie = 0;
    if (SUCCEEDED(hr)) {
      hr = CoRegisterClassObject(*entry.clsid, factory.Get(), CLSCTX_LOCAL_SERVER,
                                 REGCLS_MULTIPLEUSE, &cookie);
    }
    if (FAILED(hr)) {
      mfd::Trace("%s: class object of %s not registered (0x%08X)", description_.trace_name,
                 entry.description, static_cast<unsigned>(hr));
      return hr;
    }
    // Cookie and factory are stored only after success, so the two lists stay in step. Classes
    // registered before a failure stay registered.
    cookies_.push_back(cookie);
    class_objects_.push_back(std::move(factory));
  }
  return S_OK;
}

// Clearing the lists makes a second call harmless, as when the destructor runs after Run.
void CExeModule::RevokeClassObjects() {
  for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  cookies_.clear();
  class_objects_.clear();
}

void CExeModule::Run() {
  StartMonitor();
  RegisterClassObjects();
  // The cookies are tested rather than the result above, so a server that registered some of its
  // classes still runs.
  if (cookies_.empty()) {
    mfd::Trace("%s: no class object registered; ending", description_.trace_name);
  } else {
    // The loop also ends when GetMessage answers -1 for an error, not just on WM_QUIT, which gives
    // 0.
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    RevokeClassObjects();
    Sleep(kPauseMs);
  }
  // The monitor waits on the process's event machinery, which the end of
  // the process tears down before this (static) module goes.
  StopMonitor();
}

}  // namespace mfd::mgmt
