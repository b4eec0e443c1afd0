// CWinApp: the application object of a module, in place of the framework's
// CWinApp. A program or library makes one (usually static) object; a program
// calls AfxWinMain (or its own loop) which runs InitInstance, then the message
// loop when InitInstance answered TRUE and a main window exists, then
// ExitInstance. A library's object only gives AfxGetApp, the application
// name (message box captions) and the main window.
#pragma once

#include <string>

#include "platform/ui/wnd.h"

class CWinApp {
 public:
  explicit CWinApp(const char* app_name = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return exit_code_; }
  // The thread's message loop until WM_QUIT; answers its exit code.
  virtual int Run();

  // An icon of the module (or a system icon); null when there is none.
  HICON LoadIcon(UINT id) const;

  // Help calls of the module (recorded; help.h).
  void WinHelp(DWORD_PTR data, UINT command = 0);

  std::string m_pszAppName;
  std::string m_pszExeName;
  std::string m_lpCmdLine;
  CWnd* m_pMainWnd = nullptr;

 private:
  int exit_code_ = 0;
};

// The application object of the process (the last one constructed), or null.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// InitInstance, Run (when InitInstance succeeded and set a main window),
// ExitInstance. Answers the exit code (-1 without an application object).
int AfxWinMain(int argc, char** argv);
