// The application object of boxlaunch: opens the document-box browser of
// boxlib.so in stand-alone mode and makes sure only one such browser runs.
// A second start finds the running browser (by the named mutex "FDMutex"
// and the browser's answer to WM_SHLIB_INSTANCE_PROBE, or, for a browser
// inside a TWAIN application, by its window title) and brings it to the
// front instead of opening another.
//
// The process ends with exit code 1, or 0 when boxlib cannot be loaded.
// Some failures end the process at once from InitInstance (std::_Exit), as
// the original ends it there.
#pragma once

#include "platform/ui/app.h"
#include "platform/win32/types.h"

namespace mfd::boxlaunch {

class CboxlaunchApp : public CWinApp {
 public:
  CboxlaunchApp() : CWinApp("boxlaunch") {}
  ~CboxlaunchApp() override;

  // FALSE when another browser runs or a step failed; TRUE once the browser
  // ran and was closed. Either way the program ends through ExitInstance.
  BOOL InitInstance() override;
  // Closes the mutex; always 1.
  int ExitInstance() override;

 private:
  HANDLE m_hMutex = nullptr;  // "FDMutex", held while the browser is open
};

}  // namespace mfd::boxlaunch
