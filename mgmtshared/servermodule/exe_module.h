// CExeModule: the server module of the management servers, COM local
// servers without a main window (ATL's CComModule of an EXE server with its
// idle-shutdown monitor). It is the kit's ServerModule (class table,
// registration scripts, type library; platform/com/server_module.h) with
// what a local server adds:
//
// - class objects registered for CLSCTX_LOCAL_SERVER and REGCLS_MULTIPLEUSE
//   in table order, so all clients share one process; holding them does not
//   lock the module;
// - the lock count (live objects and LockServer calls, interlocked) drives
//   an idle shutdown: when it falls to zero, Unlock sets the activity flag
//   and signals an auto-reset event. The monitor thread waits for the first
//   signal (a server started by hand stays until then), then waits in rounds
//   of the idle time-out, clearing the flag at the start of each round; a
//   signal within a round starts the next one. A round without a signal
//   posts WM_QUIT to the main thread when the flag is still clear and the
//   count is zero; otherwise (an object made meanwhile still lives) the
//   monitor waits again for the count to fall to zero. A server COM started
//   for a client ("-Embedding") waits for the first signal only for a
//   start-up grace period: when no client has locked it by then (the client
//   gave up, or another server answered it), it ends;
// - the run: message loop until WM_QUIT, revocation, a pause, the monitor
//   stopped. A server that registered none of its class objects (another
//   one serves them, the runtime folder is refused) can serve nobody and
//   ends at once;
// - the RegServer and UnregServer switches with the server's own scripts
//   (its AppID among them) and the auto-start value they clean up.
//
// Registration failures (a registry that cannot be written, a type library
// that cannot be registered) never stop the server; they are traced.
#pragma once

#include <atomic>
#include <system_error>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/com/server_module.h"
#include "platform/win32/types.h"

namespace mfd::mgmt {

struct LocalServerDescription {
  // The class table (each class with its script), the type library.
  mfd::com::ServerDescription server;
  // Scripts applied by RegServer and removed by UnregServer, in order,
  // before the class table's own registration.
  std::span<const char* const> switch_scripts;
  // Value under HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run that
  // RegServer deletes (an old auto-start entry).
  const char* run_value = nullptr;
  // Name in traces ("CmgmthostApp").
  const char* trace_name = "CExeModule";
};

class CExeModule : public mfd::com::ServerModule {
 public:
  static constexpr DWORD kIdleTimeoutMs = 5000;
  static constexpr DWORD kPauseMs = 1000;
  static constexpr DWORD kStartupGraceMs = 10000;

  explicit CExeModule(const LocalServerDescription& description,
                      DWORD idle_timeout_ms = kIdleTimeoutMs,
                      DWORD startup_grace_ms = kStartupGraceMs);
  // Stops the monitor and revokes the class objects if still registered.
  ~CExeModule() override;

  // Records the calling thread as the main thread (the one that runs the
  // message loop and receives WM_QUIT).
  void Init();

  LONG Unlock() override;

  // The class table's scripts and the type library, with %MODULE% the
  // program's path. The first failure is traced and answered.
  HRESULT RegisterServer();
  HRESULT UnregisterServer();

  // Runs the command line's switch: RegServer applies the switch scripts,
  // registers the server again and deletes the auto-start value;
  // UnregServer removes the switch scripts and unregisters the server.
  // Answers true when there was no switch (the server is to run); notes
  // whether COM started the server for a client.
  bool HandleCommandLine(std::string_view command_line);

  // Creates the shutdown event and starts the monitor thread; false (no
  // monitor: the server then never ends by itself) when either fails.
  // SERVER_IDLE_TIMEOUT_MS, when set to a number of milliseconds from 1 to
  // 3600000, replaces the idle time-out given at construction.
  bool StartMonitor();

  // In table order; stops at the first class that fails (traced).
  HRESULT RegisterClassObjects();
  void RevokeClassObjects();

  // Starts the monitor, registers the class objects, pumps messages until
  // WM_QUIT, revokes the class objects and pauses kPauseMs; stops the
  // monitor before it returns. Returns at once when no class object could
  // be registered.
  void Run();

 private:
  void MonitorShutdown();
  // Ends the monitor thread and waits for it; nothing when none runs.
  void StopMonitor();
  std::string ProgramPath() const;
  HRESULT RunSwitchScripts(bool do_register);

  LocalServerDescription description_;
  DWORD idle_timeout_ms_;
  DWORD startup_grace_ms_;
  bool for_client_ = false;
  DWORD main_thread_id_ = 0;
  std::atomic<bool> activity_{false};
  std::atomic<bool> stopping_{false};
  HANDLE shutdown_event_ = nullptr;
  std::thread monitor_;
  std::vector<DWORD> cookies_;
  std::vector<mfd::com::ComPtr<IUnknown>> class_objects_;
};

}  // namespace mfd::mgmt
