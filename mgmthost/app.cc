// mgmthost: the management server of the first three device families, a
// COM local server without a main window. Started by COM (-Embedding), with
// a RegServer/UnregServer switch, or by hand (it says so on standard error).
// Start-up registers the server on every start, then either runs the switch
// and ends, or serves its classes until it has been idle for five seconds
// after its last client, or until SIGINT or SIGTERM.

#include <optional>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost/server.h"
#include "mgmtshared/servermodule/server_switch.h"
#include "mgmtshared/servermodule/stop_on_signals.h"
#include "platform/com/activation.h"
#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/resource.h"
#include "platform/win32/thread.h"

namespace mfd::mgmthost {
namespace {

constexpr UINT kOleFailureText = 37;

class CmgmthostApp : public CWinApp {
 public:
  CmgmthostApp() : CWinApp("mgmthost") {}

  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  HMODULE language_ = nullptr;
  bool ole_ = false;
  bool ran_ = false;
};

BOOL CmgmthostApp::InitInstance() {
  language_ = LoadLibrary(mfd::docmon::kLanguageLibrary);
  if (language_ == nullptr) return FALSE;
  if (FAILED(OleInitialize(nullptr))) {
    char text[256] = {};
    LoadString(language_, kOleFailureText, text, sizeof text);
    MessageBox(nullptr, text, "", MB_OK | MB_TASKMODAL);
    return FALSE;
  }
  ole_ = true;
  // Sockets need no start here, and dialogs always host controls.
  mfd::mgmt::CExeModule& module = MgmthostModule();
  module.Init();
  module.RegisterServer();  // on every start; a failure is traced only
  if (module.HandleCommandLine(m_lpCmdLine)) {
    ran_ = true;
    module.Run();
  }
  FreeLibrary(language_);
  language_ = nullptr;
  return FALSE;  // the exit step always follows
}

int CmgmthostApp::ExitInstance() {
  if (ran_) MgmthostModule().RevokeClassObjects();
  if (ole_) OleUninitialize();
  return CWinApp::ExitInstance();
}

CmgmthostApp theApp;

}  // namespace
}  // namespace mfd::mgmthost

int main(int argc, char** argv) {
  if (const std::optional<int> ended = mfd::mgmt::CheckServerStart(argc, argv, "mgmthost")) {
    return *ended;
  }
  const mfd::mgmt::StopOnSignals stop_on_signals(GetCurrentThreadId());
  // Two units of the server pick a family by the language test and read its
  // job-action expiration as the process starts; nothing reads the values.
  for (int unit = 0; unit < 2; ++unit) {
    mfd::docmon::GetDocMonSetting(mfd::docmon::kSettingJobActionExpiration,
                                  mfd::docmon::ProbeLanguageDll() ? 3 : 2);
  }
  return AfxWinMain(argc, argv);
}
