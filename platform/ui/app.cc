// The application object.

#include "platform/ui/app.h"

#include <atomic>

#include "platform/ui/gdi.h"
#include "platform/ui/help.h"
#include "platform/ui/message_loop.h"

namespace {
// Holds the process's application object and takes it from start to exit. Constructing a CWinApp
// publishes it in an atomic pointer that AfxGetApp, AfxGetMainWnd and AfxWinMain read. AfxWinMain
// fills in the names and the command line before InitInstance, so that code can use them.
std::atomic<CWinApp*> g_app{nullptr};
}  // namespace

CWinApp::CWinApp(const char* app_name) {
  if (app_name != nullptr) m_pszAppName = app_name;
  g_app = this;
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  // Clears the pointer only if it still names this object, so an application constructed later
  // stays published.
  g_app.compare_exchange_strong(self, nullptr);
}

int CWinApp::Run() {
  exit_code_ = RunMessageLoop();
  return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(nullptr, id); }

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  ::WinHelp(m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr, m_pszExeName + ".hlp",
            command, data);
}

CWinApp* AfxGetApp() { return g_app.load(); }

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app == nullptr ? nullptr : app->m_pMainWnd;
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  if (argc > 0 && argv[0] != nullptr && app->m_pszExeName.empty()) {
    std::string path = argv[0];
    std::size_t slash = path.find_last_of('/');
    // "/opt/bin/prog" gives "prog"; a path without a slash is kept whole.
    app->m_pszExeName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (app->m_pszAppName.empty()) app->m_pszAppName = app->m_pszExeName;
  }
  for (int i = 1; i < argc; ++i) {
    if (i > 1) app->m_lpCmdLine += ' ';
    app->m_lpCmdLine += argv[i];
  }
  // A failed start still goes through ExitInstance, whose answer becomes the exit code.
  if (!app->InitInstance()) return app->ExitInstance();
  if (app->m_pMainWnd == nullptr) return app->ExitInstance();
  return app->Run();
}
