/*
 * Brings COM servers into working order by probing first and registering only what the probe
 * cannot create. A probe is a real activation, so it tells whether the component works now, not
 * merely whether it has an entry in the registry. RegisterForPrinter walks a table of three
 * components against the printer's server folder; RegisterObjects renames map files and then takes
 * two of the components from this library's own folder. No registration step returns a result, so
 * a failed one shows in the next probe or activation.
 */
#include "driverhelpers/jobwatch/registration.h"

#include <fcntl.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "common/elements/elements.h"
#include "common/elements/mgmthost_idl.h"
#include "common/elements/mgtctl_idl.h"
#include "driverhelpers/jobwatch/server_folder.h"
#include "platform/com/activation.h"
#include "platform/com/scoped_init.h"
#include "platform/win32/folders.h"
#include "platform/win32/module.h"
#include "platform/win32/process.h"
#include "platform/win32/shell_execute.h"
#include "platform/win32/sync.h"
#include "platform/win32/trace.h"

namespace mfd::jobwatch {
namespace {

bool CanCreate(const CLSID& clsid, DWORD context, const IID& iid) {
  mfd::com::ScopedInit com;
  IUnknown* object = nullptr;
  const HRESULT hr = CoCreateInstance(clsid, nullptr, context, iid, reinterpret_cast<void**>(&object));
  // Released while `com` still keeps COM initialised; afterwards the pointer is only compared with
  // null.
  if (object != nullptr) object->Release();
  return SUCCEEDED(hr) && object != nullptr;
}

// Runs `program` with `arguments` (no shell: each one stays one argument)
// and waits for it to end; the exit code is not read.
void RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = mfd::win32::QuoteArgument(program);
  for (const std::string& argument : arguments) line += " " + mfd::win32::QuoteArgument(argument);
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcess may write into the command line, so it gets the string's own mutable buffer.
  if (!CreateProcess(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    Trace("jobwatch: %s could not be started (error %u)", program.c_str(),
          static_cast<unsigned>(GetLastError()));
    return;
  }
  // Without a time limit, so that a probe or activation made after this call meets a finished
  // registration.
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
}

void RegisterDiscoveryService(const std::string& folder) {
  // By full path: the current folder stays as it is.
  mfd::win32::Library library(folder + "discsvc.dll");
  auto function = library.Get<DllRegisterServerFunction>("DllRegisterServer");
  // The result of the registration is dropped; the component's next probe is what tells.
  if (function != nullptr) function();
}

void RegisterManagementServer(const std::string& folder) {
  RunAndWait(folder + "mgmthost", {"/regserver"});
}

void RegisterManagementControl(const std::string& folder) {
  // regsvr32 is taken from this library's folder even when the control lies in the printer's
  // server folder.
  RunAndWait(DeliverablesFolder() + "regsvr32", {"/s", folder + "mgtctl.dll"});
}

// Gives the map file its working name unless a file has that name already.
void RenameMapFile(const std::string& folder, const char* from, const char* to) {
  const std::string source = folder + from;
  const std::string target = folder + to;
  // The kernel checks for the target and renames in one step, so no file can appear between the
  // two. A missing source fails just as quietly, which makes a second run harmless: the sources
  // are gone by then.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    Trace("jobwatch: %s renamed to %s", from, to);
  }
}

}  // namespace

bool DiscoveryServiceRegistered() {
  return CanCreate(CLSID_MVX_DiscCl, CLSCTX_INPROC_SERVER, IID_IMVX_COLLECTION);
}

// Only IDispatch crosses into a local server, so that is what is asked for.
bool ManagementServerRegistered() {
  return CanCreate(CLSID_MvxPrinterConfigZELMARCH, CLSCTX_LOCAL_SERVER, IID_IDispatch);
}

bool ManagementControlRegistered() {
  return CanCreate(CLSID_mgt, CLSCTX_INPROC_SERVER, IID_Imgt);
}

std::string DeliverablesFolder() {
  // The function's own address identifies the module, so the answer is this library's folder and
  // not that of the program that loaded it.
  std::string path = mfd::win32::ModulePathOf(reinterpret_cast<const void*>(&DeliverablesFolder));
  // "/opt/x/jobwatch.so" gives "/opt/x/". Without a slash rfind returns npos, npos + 1 wraps to 0
  // and the result is empty.
  return path.substr(0, path.rfind('/') + 1);
}

void RegisterForPrinter(HANDLE printer) {
  const std::string folder = GetComServerFolder(printer);
  struct Step {
    const char* component;
    bool (*registered)();
    void (*register_from)(const std::string& folder);
  } const steps[] = {
      {"discovery service", DiscoveryServiceRegistered, RegisterDiscoveryService},
      {"management server", ManagementServerRegistered, RegisterManagementServer},
      {"management-interface control", ManagementControlRegistered, RegisterManagementControl},
  };
  // Each probe runs right before its own step, after the earlier registrations have ended. An
  // empty folder matters only to a component that fails its probe.
  for (const Step& step : steps) {
    if (step.registered()) {
      Trace("jobwatch: %s registered already", step.component);
    } else if (folder.empty()) {
      Trace("jobwatch: %s not registered, and the driver names no server folder", step.component);
    } else {
      Trace("jobwatch: registering %s for the first time", step.component);
      step.register_from(folder);
    }
  }
}

void RegisterObjects() {
  const std::string system = mfd::win32::SystemFolder() + "/";
  static constexpr const char* kMapFiles[][2] = {
      {"VQLHRMp1.txt", "HRMap.txt"},   {"VQLPrMF2.txt", "PrintMap.txt"},
      {"VQLJMPF3.txt", "VolqJMap.txt"}, {"VQLSMPF4.txt", "VolqMap.txt"},
      {"VQLNTMF5.txt", "VolqNMap.txt"},
  };
  for (const auto& [from, to] : kMapFiles) RenameMapFile(system, from, to);
  const std::string beside = DeliverablesFolder();
  if (!ManagementControlRegistered()) RegisterManagementControl(beside);
  if (!ManagementServerRegistered()) RegisterManagementServer(beside);
}

}  // namespace mfd::jobwatch
