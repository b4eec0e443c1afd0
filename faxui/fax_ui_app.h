// The driver library's module object: made when the library loads, gone
// when it unloads. A plain object rather than a framework application: the
// process's application object belongs to the program that loaded the
// library.
#pragma once

#include "platform/win32/types.h"

namespace mfd::faxui {

class CFaxUiApp {
 public:
  // Pins the library: the spooler and the sheets' windows call into it at
  // any time, so once loaded it stays for the life of the process.
  CFaxUiApp();
  CFaxUiApp(const CFaxUiApp&) = delete;
  CFaxUiApp& operator=(const CFaxUiApp&) = delete;

  // The library's own handle; null when the pin failed (the library then
  // unloads as its last user frees it).
  HMODULE module() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace mfd::faxui
