// mgmthost3: the management server of the QV-3 family, a COM local server
// without a main window. Unlike mgmthost it starts without its language
// library (only the family test and the methods need it). Started by COM
// (-Embedding), with a RegServer/UnregServer switch, or by hand (it says so
// on standard error). Start-up registers the server on every start, then
// either runs the switch and ends, or serves its classes until it has been
// idle for five seconds after its last client, or until SIGINT or SIGTERM.

#include <optional>

#include "common/docmonsettings/docmon_settings.h"
#include "mgmthost3/language.h"
#include "mgmthost3/server.h"
#include "mgmtshared/servermodule/server_switch.h"
#include "mgmtshared/servermodule/stop_on_signals.h"
#include "platform/com/activation.h"
#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "platform/win32/thread.h"

namespace mfd::mgmthost3 {
using discoveryui::LanguageTexts;
namespace {

constexpr UINT kOleFailureText = 37;
constexpr std::size_t kMaxOleFailureText = 249;

class Cmgmthost3App : public CWinApp {
 public:
  Cmgmthost3App() : CWinApp("mgmthost3") {}

  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  bool ole_ = false;
  bool ran_ = false;
};

BOOL Cmgmthost3App::InitInstance() {
  if (FAILED(OleInitialize(nullptr))) {
    if (const std::optional<LanguageTexts> texts = LanguageTexts::Load()) {
      std::string text = (*texts)(kOleFailureText);
      if (text.size() > kMaxOleFailureText) text.resize(kMaxOleFailureText);
      AfxMessageBox(text, MB_OK);
    }
    return FALSE;
  }
  ole_ = true;
  // Sockets need no start here, and dialogs always host controls.
  mfd::mgmt::CExeModule& module = Mgmthost3Module();
  module.Init();
  module.RegisterServer();  // on every start; a failure is traced only
  if (module.HandleCommandLine(m_lpCmdLine)) {
    ran_ = true;
    module.Run();
  }
  return FALSE;  // the exit step always follows
}

int Cmgmthost3App::ExitInstance() {
  if (ran_) Mgmthost3Module().RevokeClassObjects();
  if (ole_) OleUninitialize();
  return CWinApp::ExitInstance();
}

Cmgmthost3App theApp;

}  // namespace
}  // namespace mfd::mgmthost3

int main(int argc, char** argv) {
  if (const std::optional<int> ended = mfd::mgmt::CheckServerStart(argc, argv, "mgmthost3")) {
    return *ended;
  }
  const mfd::mgmt::StopOnSignals stop_on_signals(GetCurrentThreadId());
  // Two units of the server run the family test and read its job-action
  // expiration as the process starts; nothing reads the values.
  for (int unit = 0; unit < 2; ++unit) {
    mfd::docmon::GetDocMonSetting(mfd::docmon::kSettingJobActionExpiration,
                                  mfd::mgmthost3::TestedFamily());
  }
  return AfxWinMain(argc, argv);
}
